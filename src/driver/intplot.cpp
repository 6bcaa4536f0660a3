// PLOT stand-in until the plot specification of fits lands: does nothing yet.
#include "driver/driver.hpp"
#include "input/routine.hpp"

namespace kivo {

void PLOT() { KIVO_ROUTINE("PLOT"); }

}  // namespace kivo
