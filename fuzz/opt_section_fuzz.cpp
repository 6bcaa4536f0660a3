// Fuzz target of the optimisation section: OPTINI on the lines that follow the header section of
// a fit run of the alltypes test model (options and parameters, then runs with their channels,
// points and calculation-block lines, up to "*END"). The input: the run input after the header.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "loaded_model.hpp"
#include "optimisation/optimisation.hpp"

using namespace kivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (fuzzing::reachesOutside(text)) return 0;
    const fuzzing::LoadedModel& m = fuzzing::loadedModel(KIVO_FUZZ_MODEL, "ALLTYPES", "FIT\r\nNOPRINTT\r\n.\r\n");
    const fuzzing::InScratch here;
    fuzzing::guarded([&] {
        fuzzing::startFromLoaded(m);
        fuzzing::runInput(text);
        state().run.OPTIMIZE = true;
        OPTINI();
    });
    return 0;
}
