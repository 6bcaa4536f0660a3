// Fuzz target of a stored calc data file as the integration program reads it back: the start
// values of ".GET" (GETCAL) at a time, and the aloft values of ".GETALO" merged by RDVCO with a
// table of its own, both from calc 1 for the vary test model. The input: a byte whose value
// times 10 is the time asked of GETCAL (0: the last record), then CALC0001.CDT.
#include <cstddef>
#include <cstdint>

#include "driver/calc_files.hpp"
#include "driver/driver.hpp"
#include "fuzz_support.hpp"
#include "loaded_model.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"

using namespace kivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const float time = 10.0F * static_cast<float>(data[0]);
    const std::string_view calc(reinterpret_cast<const char*>(data + 1), size - 1);
    const fuzzing::LoadedModel& m = fuzzing::loadedModel(KIVO_FUZZ_MODEL, "VARY", "STORED\r\nNOPRINTT\r\n.\r\n");
    const fuzzing::InScratch here;
    fuzzing::writeFile("CALC0001.CDT", calc);
    fuzzing::guarded([&] {
        fuzzing::startFromLoaded(m);
        GETCAL(1, time);
    });
    fuzzing::guarded([&] {
        fuzzing::startFromLoaded(m);
        ProgramState& ps = state();
        ps.run.ECHO = true;
        ps.run.T0 = 0.0F;
        ps.model.ALOFTCALC = 1;
        // The text of a ".VARYCO" block as the block reader leaves it: VCO.TMP open on its channel.
        const std::string name = coefSegmentFileName();
        if (!io::openText(chan::SEGMENTS, name, io::TextOpen::CreateOrReplace)) return;
        for (const char* line : {"L#KD", "0 0.01", "300 0.02", "C#H", "0 100", "120 400"})
            io::text(chan::SEGMENTS).writeRecord(line);
        RDVCO();
    });
    return 0;
}
