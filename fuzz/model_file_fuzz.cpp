// Fuzz target of the model file: a header section loads the input as the model file of the
// test mechanism that has every rate type and a photolysis set (tests/mechanisms/alltypes), and
// prints its model summary; the seed is the model file the generator writes for it.
#include <cstddef>
#include <cstdint>

#include "driver/driver.hpp"
#include "driver/rate_integrals.hpp"
#include "fuzz_support.hpp"
#include "input/inbuf.hpp"
#include "input/parse.hpp"
#include "model/channel_roles.hpp"
#include "model/model.hpp"
#include "model/records.hpp"

using namespace kivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzing::InScratch here;
    fuzzing::writeFile("ALLTYPES.MOD", std::string_view(reinterpret_cast<const char*>(data), size));
    fuzzing::writeFile("RUN.INT", "MODEL FILE\r\n.\r\n");
    resetProgramState();
    resetTokenizer();
    resetRateIntegrals();
    ProgramState& ps = state();
    ps.files.MODNAM = "ALLTYPES";
    ps.files.INFILE = "RUN";
    fuzzing::guarded([] {
        if (!io::openText(chan::LISTING, "RUN.OUT", io::TextOpen::CreateOrReplace)) return;
        INITIN(3);
        inputLine().LINE = "RUN.INT";
        FILEIN();
        MODL();
    });
    return 0;
}
