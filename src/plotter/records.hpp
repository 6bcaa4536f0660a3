// The shared records of the plotting program, all owned by one PlotState.
//
// The plotting program has its own namespace: several of its limits and routine names (MXCHAN,
// MAXTXT, GETCAL, PLOT) mean other things in the integration program. Every record is zeroed at
// program start (texts blank) unless its field says otherwise; resetPlotState() gives a test that
// state again.
#pragma once

#include <cstdint>

#include "input/array.hpp"
#include "input/text.hpp"

namespace krt {

struct PlotState {
};

PlotState& state();
void resetPlotState();

}  // namespace krt
