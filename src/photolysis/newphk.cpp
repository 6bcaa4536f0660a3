// NEWPHK stand-in until the time-of-day light lands: the photolysis coefficients keep their values.
#include "input/routine.hpp"
#include "photolysis/photolysis.hpp"

namespace kivo {

void NEWPHK(float t) {
    KIVO_ROUTINE("NEWPHK");
    static_cast<void>(t);
}

}  // namespace kivo
