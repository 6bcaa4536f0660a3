// The optimisation routines' own states, reset together by resetOptimiser.
#pragma once

namespace kivo::optdetail {

void resetRecording();  // OPTSAV and OPTSV1
void resetFit();        // INTOPT

}  // namespace kivo::optdetail
