// Fuzz target of the phot(Z) files: SETPZ on a fuzzed file for the alltypes test model loaded for
// time-of-day light, then the rates of the fitted forms at a few zenith angles. The input: a byte
// of options (echo), then the file.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "loaded_model.hpp"
#include "photolysis/photolysis.hpp"

using namespace kivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool echo = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const fuzzing::LoadedModel& m =
        fuzzing::loadedModel(KIVO_FUZZ_MODEL, "ALLTYPES", "ZENITH FITS\r\nSUN\r\nLAT 34.0\r\nDEC 23.5\r\n.\r\n");
    const fuzzing::InScratch here;
    fuzzing::guarded([&] {
        fuzzing::startFromLoaded(m);
        fuzzing::writeFile("PZ.FZS", text);
        RunControl& rc = state().run;
        rc.ECHO = echo;
        rc.SOLAR = false;
        SETPZ(Text<60>("PZ.FZS"));
        for (const float cosz : {1.0F, 0.5F, 0.1F, 0.01F}) {
            rc.COSZ = cosz;
            PZCALC();
        }
    });
    return 0;
}
