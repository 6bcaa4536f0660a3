// INTPRP stand-in until the listing output lands: does nothing yet.
#include "driver/driver.hpp"
#include "input/routine.hpp"

namespace kivo {

void INTPRP() { KIVO_ROUTINE("INTPRP"); }

}  // namespace kivo
