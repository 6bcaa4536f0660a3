// Fuzz target of the spectral distributions: a ".SDR" file or the inline data after ".SD-" read
// by SDREAD, and on success the constant-light rates of the alltypes test model's photolysis set
// computed from the new spectrum. The input: a byte of options (inline data, echo), then the file
// or the run input lines.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "loaded_model.hpp"
#include "photolysis/photolysis.hpp"

using namespace kivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool inlineData = (data[0] & 1) != 0;
    const bool echo = (data[0] & 2) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (inlineData && fuzzing::reachesOutside(text)) return 0;
    const fuzzing::LoadedModel& m = fuzzing::loadedModel(KIVO_FUZZ_MODEL, "ALLTYPES", "SPECTRA\r\n.\r\n");
    const fuzzing::InScratch here;
    fuzzing::guarded([&] {
        fuzzing::startFromLoaded(m);
        RunControl& rc = state().run;
        rc.ECHO = echo;
        if (inlineData) {
            fuzzing::runInput(text);
            state().names.SDFILE = "";
        } else {
            fuzzing::writeFile("S.SDR", text);
            state().names.SDFILE = "S";
        }
        SDREAD();
        if (rc.IERR == 0) PHOTKS(1);
    });
    return 0;
}
