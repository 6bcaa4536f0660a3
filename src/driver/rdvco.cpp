// RDVCO stand-in until the time-varying coefficient tables land: does nothing yet.
#include "driver/driver.hpp"
#include "input/routine.hpp"

namespace kivo {

void RDVCO() { KIVO_ROUTINE("RDVCO"); }

}  // namespace kivo
