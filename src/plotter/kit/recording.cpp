// The recording back end: a text log of the kit's operations and of the strokes they make.
//
// One line per entry: the operation as called ("PLOT 1 1 -3"), "stroke C W: x,y x,y ..." with the
// colour, the width and the points in page inches, "end page", "end plot" and "finish".
#include <string>

#include "plotter/kit/layer.hpp"
#include "plotter/kit/state.hpp"

namespace krt::kit {
namespace {

class Recording : public Backend {
public:
    explicit Recording(std::string& log) : log_(log) {}
    void call(std::string_view text) override { line(std::string(text)); }
    void stroke(const Stroke& s) override {
        std::string l = "stroke " + std::to_string(s.colour) + " " + num(s.width) + ":";
        for (const Point& p : s.points) l += " " + num(p.x) + "," + num(p.y);
        line(l);
    }
    void endPage() override { line("end page"); }
    void endPlot() override { line("end plot"); }
    void finish() override { line("finish"); }

private:
    void line(const std::string& l) { log_ += l + "\n"; }
    std::string& log_;
};

}  // namespace

std::unique_ptr<Backend> makeRecording(std::string& log) { return std::make_unique<Recording>(log); }

}  // namespace krt::kit
