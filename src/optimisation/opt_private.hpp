// The optimisation routines' own states, reset by resetOptimiser.
#pragma once

namespace kivo::optdetail {

void resetRecording();  // OPTSAV and OPTSV1

}  // namespace kivo::optdetail
