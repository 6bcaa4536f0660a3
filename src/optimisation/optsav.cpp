// OPTSAV and OPTSV1 stand-ins until the observation recording lands: the output times serve as the
// observation times, so an optimisation pass integrates as an ordinary calculation does.
#include <algorithm>
#include <limits>

#include "input/routine.hpp"
#include "optimisation/optimisation.hpp"
#include "model/records.hpp"

namespace kivo {

void OPTSAV() { KIVO_ROUTINE("OPTSAV"); }

void OPTSV1() {
    KIVO_ROUTINE("OPTSV1");
    const RunControl& rc = state().run;
    float& next = state().model.TPRINT;
    next = std::min(rc.T + rc.DPR, rc.TEND);
    // A time beyond TEND ends the run's integration: after a failure, at TEND, or when the
    // interval no longer advances the time.
    if (rc.ABORT || rc.T >= rc.TEND || next <= rc.T) next = std::numeric_limits<float>::max();
}

}  // namespace kivo
