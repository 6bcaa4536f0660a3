// Fuzz target of the ".SOLPARM" block: the 35 lines of new solar-model coefficients read by
// NEWPHK(-1) from the run input, and on success the time-of-day rates of the alltypes test model,
// loaded for the built-in sun, at a few times of day from the new coefficients. The input: the
// run input lines after ".SOLPARM".
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "loaded_model.hpp"
#include "photolysis/photolysis.hpp"

using namespace kivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (fuzzing::reachesOutside(text)) return 0;
    const fuzzing::LoadedModel& m =
        fuzzing::loadedModel(KIVO_FUZZ_MODEL, "ALLTYPES", "SOLAR MODEL\r\nSUN\r\nLAT 34.0\r\nDEC 23.5\r\n.\r\n");
    const fuzzing::InScratch here;
    fuzzing::guarded([&] {
        fuzzing::startFromLoaded(m);
        fuzzing::runInput(text);
        RunControl& rc = state().run;
        const std::int16_t errors = rc.NERR;
        NEWPHK(-1.0F);
        if (rc.NERR != errors) return;
        // The sun of 34 N at the June solstice: sunrise near 5 am.
        rc.SINLD = 0.2231F;
        rc.COSLD = 0.7564F;
        rc.SUNRISE = 300.0F;
        rc.CZMIN = 0.01F;
        rc.TSTART = 0.0F;
        rc.TODLAST = -1.6E38F;
        for (const float t : {200.0F, 330.0F, 480.0F, 720.0F}) NEWPHK(t);
    });
    return 0;
}
