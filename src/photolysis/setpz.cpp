// SETPZ stand-in until the zenith-angle fits land: the phot(Z) file is not read yet.
#include "input/routine.hpp"
#include "photolysis/photolysis.hpp"

namespace kivo {

void SETPZ(const Text<60>& name) {
    KIVO_ROUTINE("SETPZ");
    static_cast<void>(name);
}

}  // namespace kivo
