// OPTINI and OPTEND stand-ins until the optimisation section lands.
#include "driver/driver.hpp"
#include "input/channels.hpp"
#include "input/routine.hpp"

namespace kivo {

void OPTINI() { KIVO_ROUTINE("OPTINI"); }

// Until the fit lands there are no fitted parameters to report: the plain success line.
void OPTEND() {
    KIVO_ROUTINE("OPTEND");
    io::text(4).writeFree("INT OK");
}

}  // namespace kivo
