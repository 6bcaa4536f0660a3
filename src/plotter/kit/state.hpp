// The pen state machine's state, shared by the kit's own source files only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "plotter/kit/layer.hpp"

namespace krt::kit {

struct KitState {
    Backend* out = nullptr;  // the open device's back end; nullptr between pen 999 and PLOTS
    Point origin;            // of the current coordinates, page inches
    Point pos;               // the pen, page inches
    Stroke line;             // the polyline being drawn, sent on at the next pen-up, colour or pen change
    int colour = 0;
    int thickness = 1;
    bool duplex = false;
    float dash = 10.0F, gap = 0.0F;
    double phase = 0.0;      // how far into the dash pattern the pen is
    std::string runName = "KRT";
    std::string plotName = "KRT";
    std::shared_ptr<Backend> route;
    std::map<std::string, std::unique_ptr<Backend>> outputs;  // the run's back ends by kind
};

KitState& kitState();

// Sends the polyline being drawn to the back end.
void flushLine();
// Sends a finished stroke in the current colour and thickness.
void emitStroke(std::vector<Point> points);
// The open device's back end; drawing before PLOTS is a fault of the program.
Backend& output();
// The kit operation as text, to the back end that records it. An operation that does not continue
// the polyline being drawn sends it on first.
void note(const std::string& text, bool continuesLine = false);
std::string num(double v);

}  // namespace krt::kit
