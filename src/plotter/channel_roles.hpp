// The plotting program's numbered channels that its reader and loaders use.
#pragma once

namespace krt::chan {

constexpr int SPECIFICATION = 1;  // the plot specification, open while it is read
constexpr int LOADFILE = 3;       // the one file a loader reads at a time

}  // namespace krt::chan
