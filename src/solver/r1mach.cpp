// R1MACH: the unit roundoff of single precision, found by halving until 1 + U rounds to 1.
#include "input/routine.hpp"
#include "solver/solver.hpp"

namespace kivo {

float R1MACH(int /*I*/) {
    KIVO_ROUTINE("R1MACH");
    // Volatile, so that every sum is rounded to a stored float and no wider register takes part.
    volatile float u = 1.0f;
    volatile float comp = 0.0f;
    do {
        u = u * 0.5f;
        comp = 1.0f + u;
    } while (comp != 1.0f);
    return 2.0f * u;
}

}  // namespace kivo
