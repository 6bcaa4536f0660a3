// Fuzz target of KRT's calc data loader: GETCAL for each calc source of a fixed specification
// (by number, relative to CALC.PRM, by run name through the default and a named calc list), on
// fuzzed files. The input is cut at its first three NUL bytes into the text files CALC.PRM, the
// calc list (CALCS.EXT and LIST.EXT) and MODELING.PRM (not written when empty, so that the loader
// creates it); the rest is a 16-bit little-endian length, that many bytes of CALC0001.CDT, and the
// collection file (CALCS.CDL and LIST.CDL).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_support.hpp"
#include "input/parse.hpp"
#include "plotter/channel_roles.hpp"
#include "plotter/plotter.hpp"
#include "plotter/records.hpp"

namespace {

constexpr const char* SPECIFICATION =
    "CALC SOURCES\r\n"
    "%C1 CALC #1\r\n"
    "%C2 CALC #0\r\n"
    "%C3 CALC #-1\r\n"
    "%C4 CALC RUN1\r\n"
    "%C5 CALC RUN2;LIST\r\n"
    "* S\r\n"
    "A %C1 O3\r\n"
    "B %C1 NO2 0.5\r\n"
    "C %C2 O3\r\n"
    "D %C3 O3\r\n"
    "E %C4 O3\r\n"
    "F %C4 NO\r\n"
    "G %C5 O3\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace krt;
    namespace fz = kivo::fuzzing;
    const auto p = fz::parts(data, size, 4);
    std::string_view binary = p[3];
    std::size_t calcBytes = 0;
    if (binary.size() >= 2) {
        calcBytes = static_cast<unsigned char>(binary[0]) | static_cast<std::size_t>(static_cast<unsigned char>(binary[1])) << 8;
        binary.remove_prefix(2);
    }
    calcBytes = std::min(calcBytes, binary.size());
    const fz::InScratch here;
    fz::writeFile("T.KRT", SPECIFICATION);
    fz::writeFile("CALC.PRM", p[0]);
    for (const char* f : {"CALCS.EXT", "LIST.EXT"}) fz::writeFile(f, p[1]);
    if (!p[2].empty()) fz::writeFile("MODELING.PRM", p[2]);
    fz::writeFile("CALC0001.CDT", binary.substr(0, calcBytes));
    for (const char* f : {"CALCS.CDL", "LIST.CDL"}) fz::writeFile(f, binary.substr(calcBytes));
    resetPlotState();
    resetGetcal();
    kivo::resetTokenizer();
    bool read = false;
    fz::guarded([&read] {
        if (!kivo::io::openText(chan::SPECIFICATION, "T.KRT", kivo::io::TextOpen::ReadExisting)) return;
        readSpecification();
        read = true;
    });
    if (!read) std::abort();  // the fixed specification must read
    const PlotState& s = state();
    for (int j = 1; j <= s.sources.NSRC; ++j) {
        if (!s.sources.SRCUSED(j) || s.sources.SRCTYPE(j) != 1) continue;
        fz::guarded([&] { GETCAL(j, s.sources.SRCFILE(j), s.reader.WARN, s.reader.XFAC, s.reader.YFAC); });
    }
    return 0;
}
