// Fuzz target of the calculation-block language on the vary test model (time-varying tables and
// aloft values): up to eight blocks read by RDCKC, each ".VARYCO" text converted by RDVCO after
// its block as the main loop does, ".GET" and ".GETALO" reading calc 1 of the scratch directory.
// The input is cut at its first NUL byte into the run input and CALC0001.CDT.
#include <cstddef>
#include <cstdint>

#include "driver/driver.hpp"
#include "fuzz_support.hpp"
#include "loaded_model.hpp"
#include "model/records.hpp"

using namespace kivo;

namespace {

constexpr int MAX_BLOCKS = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto p = fuzzing::parts(data, size, 2);
    if (fuzzing::reachesOutside(p[0])) return 0;
    const fuzzing::LoadedModel& m = fuzzing::loadedModel(KIVO_FUZZ_MODEL, "VARY", "BLOCKS\r\nNOPRINTT\r\n.\r\n");
    const fuzzing::InScratch here;
    fuzzing::guarded([&] {
        fuzzing::startFromLoaded(m);
        fuzzing::writeFile("CALC0001.CDT", p[1]);
        fuzzing::runInput(p[0]);
        RunControl& rc = state().run;
        for (int b = 0; b < MAX_BLOCKS; ++b) {
            RDCKC();
            if (rc.ENDSET || rc.ENDINP) break;
            if (rc.NEWVCO) {
                RDVCO();
                rc.NEWVCO = false;
            }
            rc.NERR = 0;
        }
    });
    return 0;
}
