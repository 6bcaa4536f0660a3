// STOREC stand-in until the stored-calculation files land: does nothing yet.
#include "driver/driver.hpp"
#include "input/routine.hpp"

namespace kivo {

void STOREC() { KIVO_ROUTINE("STOREC"); }

}  // namespace kivo
