// OPTINI stand-in until the optimisation section lands: does nothing yet.
#include "driver/driver.hpp"
#include "input/routine.hpp"

namespace kivo {

void OPTINI() { KIVO_ROUTINE("OPTINI"); }

}  // namespace kivo
