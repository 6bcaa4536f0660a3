// Fuzz target of the parameter files: the start-up reads MODELING.PRM and, when the input's
// second part is not empty, the second parameter file P2.PRM named on the command line. The
// input is cut at its first NUL byte into the two files.
#include <cstddef>
#include <cstdint>

#include "driver/driver.hpp"
#include "fuzz_support.hpp"
#include "input/parse.hpp"
#include "model/records.hpp"

using namespace kivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzing::InScratch here;
    const auto p = fuzzing::parts(data, size, 2);
    fuzzing::writeFile("RUN.INT", "HEADER\r\n.\r\n");
    fuzzing::writeFile("MODELING.PRM", p[0]);
    const bool second = !p[1].empty();
    if (second) fuzzing::writeFile("P2.PRM", p[1]);
    resetProgramState();
    resetTokenizer();
    state().files.MODNAM = "KIVO77";
    char program[] = "KIVO77";
    char run[] = "RUN";
    char prm[] = "P2";
    char* argv[] = {program, run, prm};
    platform::setCommandTail(second ? 3 : 2, argv);
    fuzzing::guarded([] { INTINI(); });
    return 0;
}
