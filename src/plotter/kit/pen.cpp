// PLOT, PLOTD, STDASH, NEWPEN, COLOR and PLOTS: pen moves, origins, dashes, colour and thickness.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "input/stop.hpp"
#include "plotter/kit/kit.hpp"
#include "plotter/kit/state.hpp"

namespace krt::kit {
namespace {

// Keeps the pen in one shared KitState and turns pen calls into strokes for the open device's back
// end. PLOTS picks the back end; PLOT and PLOTD then gather points in a pending line, which
// flushLine passes through emitStroke. The stroke takes the colour and thickness in force at that
// moment, so NEWPEN and COLOR flush before they change either. Coordinates count from the origin,
// which pen -3 moves and a new plot sets back to zero.
constexpr float kInchPerThickness = 0.01F;

// The device each port code stands for, and the run's back end for it.
Backend& deviceFor(std::int32_t port) {
    KitState& k = kitState();
    // A route overrides the port code altogether, so even an unknown code raises no fault here.
    if (k.route) return *k.route;
    std::string kind;
    switch (port) {
        case 91:
        case 97: kind = "screen"; break;
        case 0: kind = "pdf"; break;
        case 9600: kind = "plotter"; break;
        case 10: kind = "hpgl"; break;
        default: kivo::internalFault("PLOTS with the port code " + std::to_string(port) + ", which the kit does not know");
    }
    auto& slot = k.outputs[kind];
    // One back end is kept for each kind and reused by later PLOTS calls; ports 91 and 97 share
    // the "screen" entry. The reference lets the branches below fill the map in place.
    if (!slot) {
        if (kind == "screen") {
            slot = makeWindow();
            // makeWindow returns null when no X display opens, and PNG files then take its place.
            if (!slot) slot = makePngFiles();
        } else if (kind == "pdf") {
            slot = makePdfFile(k.runName + ".pdf");
        } else if (kind == "plotter") {
            slot = makeHpglFile(k.runName + ".hgl");
        } else {
            slot = makeHpglChannel(kHpglChannel);
        }
    }
    return *slot;
}

Point page(float x, float y) {
    const KitState& k = kitState();
    return {k.origin.x + x, k.origin.y + y};
}

void penUpTo(Point p) {
    KitState& k = kitState();
    // Without the flush the old polyline would run straight on to the next point drawn, because
    // lineTo adds the pen's position only to an empty line.
    flushLine();
    k.pos = p;
    k.phase = 0.0;
}

void lineTo(Point p) {
    KitState& k = kitState();
    output();  // the fault shows where the program draws, not at the next pen-up
    if (k.line.points.empty()) k.line.points.push_back(k.pos);
    k.line.points.push_back(p);
    k.pos = p;
}

void newPlot() {
    KitState& k = kitState();
    // Colour, thickness and dash lengths carry over into the next plot; only origin, position and
    // dash phase start afresh.
    k.origin = {};
    k.pos = {};
    k.phase = 0.0;
}

}  // namespace

KitState& kitState() {
    static KitState k;
    return k;
}

std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}

void note(const std::string& text, bool continuesLine) {
    KitState& k = kitState();
    // Strokes then follow the operation that made them in a recording.
    if (!continuesLine && k.out != nullptr) flushLine();
    if (k.route) {
        k.route->call(text);
    } else if (k.out != nullptr) {
        k.out->call(text);
    }
}

Backend& output() {
    KitState& k = kitState();
    if (k.out == nullptr) kivo::internalFault("the graphics kit draws while no device is open (PLOTS first)");
    return *k.out;
}

void emitStroke(std::vector<Point> points) {
    const KitState& k = kitState();
    Stroke s;
    s.colour = k.colour;
    s.width = kInchPerThickness * static_cast<float>(k.thickness);
    s.points = std::move(points);
    output().stroke(s);
}

void flushLine() {
    KitState& k = kitState();
    if (k.line.points.empty()) return;
    std::vector<Point> pts;
    // The pending line is emptied before it is sent, so a back end that throws does not get the
    // same points again at the next flush.
    pts.swap(k.line.points);
    emitStroke(std::move(pts));
}

void PLOTS(std::int32_t buffer, std::int32_t port, std::int32_t model) {
    KitState& k = kitState();
    note("PLOTS " + std::to_string(buffer) + " " + std::to_string(port) + " " + std::to_string(model));
    // A device opened again without pen 999 ends the plot it was drawing.
    if (k.out != nullptr) PLOT(0.0F, 0.0F, 999);
    k.out = &deviceFor(port);
    newPlot();
}

void LJ0ESC(std::int32_t setting) { note("LJ0ESC " + std::to_string(setting)); }

void PLOT(float x, float y, std::int32_t pen) {
    KitState& k = kitState();
    // Pen 2 extends the pending line, so its note must not flush it; otherwise each segment would
    // become a stroke of its own.
    note("PLOT " + num(x) + " " + num(y) + " " + std::to_string(pen), pen == 2);
    switch (pen) {
        case 3: penUpTo(page(x, y)); break;
        case -3:
            penUpTo(page(x, y));
            // The move is still measured from the old origin: with the origin at (1, 1), PLOT 2 0
            // -3 puts the new one at (3, 1).
            k.origin = k.pos;
            break;
        case 2: lineTo(page(x, y)); break;
        case -999:
            flushLine();
            // The device stays open after pen -999, so drawing can go on without another PLOTS.
            output().endPage();
            newPlot();
            break;
        case 999:
            if (k.out == nullptr) break;  // no device open: nothing to end
            flushLine();
            {
                Backend* out = k.out;
                // The device counts as closed before endPlot runs, so a fault thrown there leaves
                // no open device behind.
                k.out = nullptr;
                newPlot();
                out->endPlot();
            }
            break;
        default: break;  // no other pen code means anything to the kit
    }
}

void STDASH(float dash, float gap) {
    KitState& k = kitState();
    note("STDASH " + num(dash) + " " + num(gap));
    k.dash = dash;
    k.gap = gap;
    k.phase = 0.0;
}

void PLOTD(float x, float y, std::int32_t pen) {
    KitState& k = kitState();
    note("PLOTD " + num(x) + " " + num(y) + " " + std::to_string(pen), pen == 2);
    const Point to = page(x, y);
    // Unlike in PLOT, every code but 2 is a plain pen-up move here, -3 and 999 included.
    if (pen != 2) {
        penUpTo(to);
        return;
    }
    // Called for its check alone: a move that starts in a gap or has no length would otherwise
    // raise no fault without a device.
    output();
    // No gap means a solid line. It also keeps the period above zero for the loop below.
    if (k.gap <= 0.0F) {
        lineTo(to);
        return;
    }
    const Point from = k.pos;
    const double dx = static_cast<double>(to.x) - from.x;
    const double dy = static_cast<double>(to.y) - from.y;
    const double len = std::hypot(dx, dy);
    const double dash = std::max(0.0F, k.dash);
    const double period = dash + k.gap;
    const auto at = [&](double t) {
        // The division by len happens only inside the loop, which a move of zero length never
        // enters.
        return Point{static_cast<float>(from.x + dx * t / len), static_cast<float>(from.y + dy * t / len)};
    };
    double t = 0.0;
    while (t < len) {
        const bool inDash = k.phase < dash;
        // Each step ends at the pattern's next change or at the end of the move. With dash 0.2,
        // gap 0.1 and phase 0, a move of 0.5 draws 0 to 0.2, skips to 0.3 and draws to 0.5,
        // leaving phase 0.2, so the next PLOTD starts with the gap.
        const double step = std::min((inDash ? dash : period) - k.phase, len - t);
        if (inDash) {
            // A dash cut short by the end of a move stays pending, so it bends round the corner as
            // one stroke.
            if (k.line.points.empty()) k.line.points.push_back(at(t));
            k.line.points.push_back(at(t + step));
        } else {
            flushLine();
        }
        t += step;
        k.phase += step;
        if (k.phase >= period) k.phase -= period;
    }
    k.pos = to;
}

void NEWPEN(std::int32_t thickness) {
    KitState& k = kitState();
    note("NEWPEN " + std::to_string(thickness));
    flushLine();
    // Thickness is held to 1 or 2: 0 becomes 1 and 5 becomes 2.
    k.thickness = std::clamp<std::int32_t>(thickness, 1, 2);
}

void COLOR(std::int32_t colour, std::int32_t& error) {
    KitState& k = kitState();
    error = colour >= 0 && colour < kColours ? 0 : 1;
    note("COLOR " + std::to_string(colour) + " -> " + std::to_string(error));
    // A colour out of range is reported through error and leaves the current colour in force.
    if (error != 0) return;
    flushLine();
    k.colour = colour;
}

Rgb paletteColour(int colour) {
    // Dark and saturated enough to read on white paper; the curve styles use 0, 10, 11, 12, 9, 5, 6, 7.
    static constexpr Rgb table[kColours] = {
        {0.00, 0.00, 0.00}, {0.00, 0.00, 0.55}, {0.00, 0.45, 0.00}, {0.00, 0.45, 0.45},
        {0.55, 0.00, 0.00}, {0.55, 0.00, 0.55}, {0.55, 0.35, 0.05}, {0.40, 0.40, 0.40},
        {0.25, 0.25, 0.25}, {0.00, 0.30, 1.00}, {0.00, 0.65, 0.00}, {0.00, 0.60, 0.80},
        {0.90, 0.00, 0.00}, {0.85, 0.00, 0.85}, {0.95, 0.50, 0.00}, {0.35, 0.35, 0.00},
    };
    return table[std::clamp(colour, 0, kColours - 1)];
}

}  // namespace krt::kit
