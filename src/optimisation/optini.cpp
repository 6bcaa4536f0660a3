// OPTINI and OPTEND stand-ins until the optimisation section lands.
#include "input/channels.hpp"
#include "input/routine.hpp"
#include "model/channel_roles.hpp"
#include "optimisation/optimisation.hpp"

namespace kivo {

void OPTINI() { KIVO_ROUTINE("OPTINI"); }

// Until the fit lands there are no fitted parameters to report: the plain success line.
void OPTEND() {
    KIVO_ROUTINE("OPTEND");
    io::text(chan::STATUSFILE).writeFree("INT OK");
}

}  // namespace kivo
