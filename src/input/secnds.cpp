// SECNDS: the seconds clock of run and calculation timings.
#include "input/helpers.hpp"
#include "input/routine.hpp"
#include "platform/platform.hpp"

namespace kivo {

// No correction for midnight: a timing across it comes out negative.
float SECNDS(float t0) {
    KIVO_ROUTINE("SECNDS");
    const float seconds = static_cast<float>(platform::clockHundredths()) * 0.01F;
    return seconds - t0;
}

}  // namespace kivo
