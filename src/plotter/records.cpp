// The one instance of the plotting program's shared records, and its reset.
#include "plotter/records.hpp"

namespace krt {

namespace {

PlotState state_;

}  // namespace

PlotState& state() { return state_; }

void resetPlotState() { state_ = PlotState{}; }

}  // namespace krt
