// Fuzz target of KRT's plot-specification reader: a fuzzed .KRT file read on channel 1 as the main
// routine opens it (title, header keywords, data sources, sets, TEXT items, channel lines and
// their inline data blocks, the last set closed), and the Y function it names applied to the
// points read. The input: the specification file.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "input/parse.hpp"
#include "plotter/channel_roles.hpp"
#include "plotter/plotter.hpp"
#include "plotter/records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace krt;
    const kivo::fuzzing::InScratch here;
    kivo::fuzzing::writeFile("T.KRT", std::string_view(reinterpret_cast<const char*>(data), size));
    resetPlotState();
    kivo::resetTokenizer();
    kivo::fuzzing::guarded([] {
        if (!kivo::io::openText(chan::SPECIFICATION, "T.KRT", kivo::io::TextOpen::ReadExisting)) return;
        readSpecification();
        applyYFunction();
    });
    return 0;
}
