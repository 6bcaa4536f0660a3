// INT stand-in until the integration of one calculation lands: the calculation ends at once.
#include "driver/driver.hpp"
#include "input/routine.hpp"
#include "model/records.hpp"

namespace kivo {

void INT() {
    KIVO_ROUTINE("INT");
    RunControl& rc = state().run;
    rc.ABORT = false;
    rc.T = rc.TEND;
}

}  // namespace kivo
