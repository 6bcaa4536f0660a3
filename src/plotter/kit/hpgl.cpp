// The HP-GL back end: plain HP-GL/1 (IN, SP, PU, PD) at 1016 plotter units per inch.
//
// Text and dashes arrive as strokes already, so the stream needs no more than pen moves. A colour
// selects one of eight pens; the line thickness has no HP-GL/1 form and is left to the plotter's pens.
#include <cmath>
#include <cstdio>
#include <string>

#include "input/channels.hpp"
#include "input/stop.hpp"
#include "plotter/kit/layer.hpp"

namespace krt::kit {
namespace {

constexpr double kUnitsPerInch = 1016.0;

std::string units(const Point& p) {
    return std::to_string(std::lround(p.x * kUnitsPerInch)) + "," + std::to_string(std::lround(p.y * kUnitsPerInch));
}

class Hpgl : public Backend {
public:
    void stroke(const Stroke& s) override {
        if (s.points.empty()) return;
        if (!inPlot_) {
            put("IN;");
            inPlot_ = true;
            pen_ = 0;
        }
        const int pen = s.colour % 8 + 1;
        std::string cmd;
        if (pen != pen_) cmd += "SP" + std::to_string(pen) + ";";
        pen_ = pen;
        cmd += "PU" + units(s.points.front()) + ";PD";
        // A single point still puts the pen down once, so a dot shows.
        for (std::size_t i = s.points.size() == 1 ? 0 : 1; i < s.points.size(); ++i)
            cmd += (i > 1 ? "," : "") + units(s.points[i]);
        put(cmd + ";\n");
    }
    void endPage() override { endPlot(); }
    void endPlot() override {
        if (!inPlot_) return;
        put("PU;SP0;\n");
        inPlot_ = false;
        flushOut();
    }
    void finish() override { endPlot(); }

protected:
    virtual void put(const std::string& bytes) = 0;
    virtual void flushOut() {}

private:
    bool inPlot_ = false;
    int pen_ = 0;
};

// The run's own HP-GL file, created at the first stroke and kept open for every later plot.
class HpglFile : public Hpgl {
public:
    explicit HpglFile(std::string name) : name_(std::move(name)) {}
    ~HpglFile() override {
        if (f_ != nullptr) std::fclose(f_);
    }
    void finish() override {
        Hpgl::finish();
        if (f_ == nullptr) return;
        const bool ok = std::fclose(f_) == 0;
        f_ = nullptr;
        if (!ok) fileFailure("write error on closing the plot file", name_);
    }

protected:
    void put(const std::string& bytes) override {
        if (f_ == nullptr) {
            f_ = std::fopen(pathOf(name_).c_str(), "wb");
            if (f_ == nullptr) fileFailure("cannot create the plot file", name_);
            announce("HP-GL", name_);
        }
        if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size())
            kivo::fileFault("write error", 0, name_, 0, std::ftell(f_));
    }
    void flushOut() override {
        if (f_ != nullptr && std::fflush(f_) != 0) kivo::fileFault("write error", 0, name_, 0, std::ftell(f_));
    }

private:
    std::string name_;
    std::FILE* f_ = nullptr;
};

// The byte stream that the program opened on its plot-file channel.
class HpglChannel : public Hpgl {
public:
    explicit HpglChannel(int channel) : channel_(channel) {}

protected:
    void put(const std::string& bytes) override {
        if (!kivo::io::isOpen(channel_))
            kivo::internalFault("HP-GL output on channel " + std::to_string(channel_) + ", which is not open");
        kivo::io::stream(channel_).write(bytes);
    }

private:
    int channel_;
};

}  // namespace

std::unique_ptr<Backend> makeHpglFile(std::string fileName) { return std::make_unique<HpglFile>(std::move(fileName)); }
std::unique_ptr<Backend> makeHpglChannel(int channel) { return std::make_unique<HpglChannel>(channel); }

}  // namespace krt::kit
