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

// Which end of a segment an edge moved.
enum class Moved { None, Start, End };

// Moves the end of the segment that lies at or below the low edge onto it. The coordinates are
// given along the axis of the edge (a) and across it (b), so that one routine serves X and Y.
Moved toLowEdge(float& a1, float& b1, float& a2, float& b2, float edge) {
    if (a1 <= edge && edge < a2) {
        b1 += (edge - a1) * (b2 - b1) / (a2 - a1);
        a1 = edge;
        return Moved::Start;
    }
    if (a2 < edge && edge <= a1) {
        b2 = b1 + (edge - a1) * (b2 - b1) / (a2 - a1);
        a2 = edge;
        return Moved::End;
    }
    return Moved::None;
}

// The same for the end that lies beyond the high edge.
Moved toHighEdge(float& a1, float& b1, float& a2, float& b2, float edge) {
    if (a1 < edge && edge < a2) {
        b2 = b1 + (edge - a1) * (b2 - b1) / (a2 - a1);
        a2 = edge;
        return Moved::End;
    }
    if (a2 < edge && edge <= a1) {
        b1 += (edge - a1) * (b2 - b1) / (a2 - a1);
        a1 = edge;
        return Moved::Start;
    }
    return Moved::None;
}

// Clips the segment to the box edge by edge, in the order left, right, bottom, top; a start moved
// onto an edge begins a new piece of line. False when what is left lies outside: a segment that
// passes outside a corner meets one edge within the box's extent along the other axis only after
// an earlier edge moved its end.
bool clip(Segment& s, GraphState& g) {
    if (toLowEdge(s.x1, s.y1, s.x2, s.y2, g.CXLO) == Moved::Start) g.PENDN = false;
    if (outside(s, g)) return false;
    if (toHighEdge(s.x1, s.y1, s.x2, s.y2, g.CXHI) == Moved::Start) g.PENDN = false;
    if (outside(s, g)) return false;
    if (toLowEdge(s.y1, s.x1, s.y2, s.x2, g.CYLO) == Moved::Start) kit::PLOT(s.x1, s.y1, 3);
    if (outside(s, g)) return false;
    if (toHighEdge(s.y1, s.x1, s.y2, s.x2, g.CYHI) == Moved::Start) g.PENDN = false;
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
