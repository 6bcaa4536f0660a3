// INTOPT stand-in until the fit iteration lands: the fit ends after its first pass.
#include "input/routine.hpp"
#include "optimisation/optimisation.hpp"
#include "model/records.hpp"

namespace kivo {

void INTOPT() {
    KIVO_ROUTINE("INTOPT");
    state().opt.INDOPT = -3;
}

}  // namespace kivo
