// DASH88: a polyline in data units, dashed by its style and clipped to the plot area.
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "plotter/kit/kit.hpp"
#include "plotter/plotter.hpp"

namespace krt {
namespace {

struct Segment {
    float x1, y1, x2, y2;
};

// Wholly outside one edge of the box: the low edges count as outside, the high ones as inside.
bool outside(const Segment& s, const GraphState& g) {
    return (s.x1 <= g.CXLO && s.x2 <= g.CXLO) || (s.x1 > g.CXHI && s.x2 > g.CXHI) || (s.y1 <= g.CYLO && s.y2 <= g.CYLO) ||
           (s.y1 > g.CYHI && s.y2 > g.CYHI);
}

float yAt(const Segment& s, float x) { return s.y1 + (x - s.x1) * (s.y2 - s.y1) / (s.x2 - s.x1); }
float xAt(const Segment& s, float y) { return s.x1 + (y - s.y1) * (s.x2 - s.x1) / (s.y2 - s.y1); }

// Clips the segment to the box edge by edge, in the order left, right, bottom, top. False when
// what is left of it lies outside: a segment that passes outside a corner meets one edge within
// the box's extent along the other axis only after an earlier edge moved its end.
bool clip(Segment& s, GraphState& g) {
    if (s.x1 <= g.CXLO && g.CXLO < s.x2) {
        s.y1 = yAt(s, g.CXLO);
        s.x1 = g.CXLO;
        g.PENDN = false;
    } else if (s.x2 < g.CXLO && g.CXLO <= s.x1) {
        s.y2 = yAt(s, g.CXLO);
        s.x2 = g.CXLO;
    }
    if (outside(s, g)) return false;
    if (s.x1 < g.CXHI && g.CXHI < s.x2) {
        s.y2 = yAt(s, g.CXHI);
        s.x2 = g.CXHI;
    } else if (s.x2 < g.CXHI && g.CXHI <= s.x1) {
        s.y1 = yAt(s, g.CXHI);
        s.x1 = g.CXHI;
        g.PENDN = false;
    }
    if (outside(s, g)) return false;
    if (s.y1 <= g.CYLO && g.CYLO < s.y2) {
        s.x1 = xAt(s, g.CYLO);
        s.y1 = g.CYLO;
        kit::PLOT(s.x1, s.y1, 3);
    } else if (s.y2 < g.CYLO && g.CYLO <= s.y1) {
        s.x2 = xAt(s, g.CYLO);
        s.y2 = g.CYLO;
    }
    if (outside(s, g)) return false;
    if (s.y1 < g.CYHI && g.CYHI < s.y2) {
        s.x2 = xAt(s, g.CYHI);
        s.y2 = g.CYHI;
    } else if (s.y2 < g.CYHI && g.CYHI <= s.y1) {
        s.x1 = xAt(s, g.CYHI);
        s.y1 = g.CYHI;
        g.PENDN = false;
    }
    return !outside(s, g);
}

}  // namespace

void DASH88(std::span<const float> X, std::span<const float> Y, int N, int ISTYLE) {
    KIVO_ROUTINE("DASH88");
    const auto need = static_cast<std::size_t>(N) + 2;
    if (N < 0 || X.size() < need || Y.size() < need) kivo::boundsFault("X", N + 2, static_cast<long>(X.size()));
    if (ISTYLE < 1 || ISTYLE > GraphState::NSTYLE) kivo::boundsFault("DASH", ISTYLE, GraphState::NSTYLE);
    const PlotFrame& f = state().frame;
    GraphState& g = state().graph;
    const auto n = static_cast<std::size_t>(N);
    const float x0 = X[n], xu = X[n + 1], y0 = Y[n], yu = Y[n + 1];
    g.CXLO = (f.XLO - x0) / xu;
    g.CXHI = (f.XHI - x0) / xu;
    g.CYLO = (f.YLO - y0) / yu;
    g.CYHI = (f.YHI - y0) / yu;
    g.PENDN = false;
    kit::STDASH(GraphState::DASH[static_cast<std::size_t>(ISTYLE - 1)], GraphState::GAP[static_cast<std::size_t>(ISTYLE - 1)]);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const bool down = g.PENDN;
        Segment s{(X[i] - x0) / xu, (Y[i] - y0) / yu, (X[i + 1] - x0) / xu, (Y[i + 1] - y0) / yu};
        if (outside(s, g)) continue;
        if (!clip(s, g)) {
            // Nothing of it is drawn: as a segment skipped at once.
            g.PENDN = down;
            continue;
        }
        if (!g.PENDN) {
            g.PENDN = true;
            kit::PLOT(s.x1, s.y1, 3);
        }
        kit::PLOTD(s.x2, s.y2, 2);
    }
}

}  // namespace krt
