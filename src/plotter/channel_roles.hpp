// The plotting program's numbered channels and their roles.
#pragma once

#include "plotter/kit/layer.hpp"

namespace krt::chan {

constexpr int SPECIFICATION = 1;  // the plot specification, open while it is read
constexpr int DUMP = 2;           // the data dump file
constexpr int LOADFILE = 3;       // the one file a loader reads at a time
constexpr int PLOTFILE = kit::kHpglChannel;  // the HP-GL file of the plot being drawn, the kit's channel

}  // namespace krt::chan
