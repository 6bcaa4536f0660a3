// Behind the kit's operations: strokes in page inches, the back ends that draw them, and the
// layer's own settings (file names, the end of the run).
//
// The pen state machine turns every operation into strokes once (moves, origins, dashes, stroke
// text, markers), so every back end draws the same lines. PLOTS picks the back end by port code:
//   91, 97 (screens)  an X window when a display can be opened, each plot waiting for a key or the
//                     window's close; without a display each plot goes to <plot name>.png
//   0 (printers)      one PDF per run, <run name>.pdf, a page per plot
//   9600 (plotter)    the run's HP-GL stream, <run name>.hgl
//   10 (disk file)    HP-GL into the byte stream the program opened on channel 90
// Files and pages open at the first stroke, so a plot in which nothing was drawn writes nothing;
// outputs that last for the run continue after a PLOTS that follows pen 999. Each file the kit
// creates is named on the console.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace krt::kit {

constexpr int kHpglChannel = 90;
constexpr float kPageWidth = 11.0F;  // inches: letter, landscape
constexpr float kPageHeight = 8.5F;

struct Point {
    float x = 0.0F, y = 0.0F;  // inches from the page's lower left corner
};

struct Stroke {
    int colour = 0;
    float width = 0.01F;  // inches
    std::vector<Point> points;  // a polyline; two equal points make a dot
};

struct Rgb {
    double r, g, b;
};
constexpr int kColours = 16;
Rgb paletteColour(int colour);  // 0..kColours-1

class Backend {
public:
    virtual ~Backend() = default;
    virtual void call(std::string_view) {}       // each kit operation as text, for the recording
    virtual void stroke(const Stroke& s) = 0;
    virtual void endPage() = 0;                  // pen -999
    virtual void endPlot() = 0;                  // pen 999; a screen waits for the user here
    virtual void finish() = 0;                   // the end of the run: completes every file, never waits
};

// A text log of the kit's operations and the strokes they make, one line each.
std::unique_ptr<Backend> makeRecording(std::string& log);
// Cairo back ends: one PNG or SVG file per plot (named after the plot), a PDF with a page per plot.
std::unique_ptr<Backend> makePngFiles();
std::unique_ptr<Backend> makeSvgFiles();
std::unique_ptr<Backend> makePdfFile(std::string fileName);
// An X window on the display (nullptr when none can be opened), a plot at a time.
std::unique_ptr<Backend> makeWindow();
// HP-GL/1 into a file of its own, or into the byte stream open on a channel.
std::unique_ptr<Backend> makeHpglFile(std::string fileName);
std::unique_ptr<Backend> makeHpglChannel(int channel);

// The files of the file back ends: the console line that names a file the kit wrote, the path a
// file name stands for under the file-name rules (a name they refuse is a fault), and the fault
// report of a file that fails.
void announce(const char* kind, const std::string& name);
std::string pathOf(const std::string& name);
[[noreturn]] void fileFailure(const char* text, const std::string& name);

// Names: <run>.pdf and <run>.hgl, <plot>.png and <plot>.svg.
void setRunName(std::string_view name);
void setPlotName(std::string_view name);
const std::string& runName();
const std::string& plotName();

// Sends every plot into this back end, whatever device PLOTS asks for (tests, the demonstration);
// nullptr goes back to the devices.
void routeTo(std::shared_ptr<Backend> backend);

// The end of the run: finishes the open plot and every file, so none is left half-written. A file
// that cannot be completed raises the fault report; finishQuietly keeps every failure to itself,
// for ends that are already failing.
void finish();
void finishQuietly() noexcept;
// Back to the state before the first call (tests).
void resetKit();

}  // namespace krt::kit
