// Fuzz target of the measured-run loader: the input is a TELMUSK run file, loaded for a fixed plot
// specification whose requests take channels by name, by instrument, by side and TEND, and then
// written out by the data dump, which walks every channel the loader left.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.hpp"
#include "input/parse.hpp"
#include "plotter/channel_roles.hpp"
#include "plotter/plotter.hpp"
#include "plotter/records.hpp"

using namespace kivo;

namespace {

constexpr std::string_view kSpecification =
    "RUN FILE\r\n%R TELM RUN\r\n* requests\r\nA %R O3;0 any instrument\r\nB %R O3;49 one instrument\r\n"
    "C %R NO2;42;1 one side\r\nD %R NO;0;2 #REL relative\r\n2 %R TEND;0 end of the run\r\n"
    "E %R O3;0 #FAC 2 twice\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzing::InScratch here;
    fuzzing::writeFile("RUN.TLM", std::string_view(reinterpret_cast<const char*>(data), size));
    fuzzing::writeFile("RUN.KRT", kSpecification);
    krt::resetPlotState();
    krt::resetGettlm();
    resetTokenizer();
    fuzzing::guarded([] {
        if (!io::openText(krt::chan::SPECIFICATION, "RUN.KRT", io::TextOpen::ReadExisting)) return;
        krt::readSpecification();
        krt::PlotState& s = krt::state();
        s.cmd.SPEC = "RUN";
        s.cmd.LSPEC = 3;
        krt::GETTLM(1, s.sources.SRCFILE(1), true, 1.0F, 1.0F);
        krt::dumpData();
    });
    return 0;
}
