// Fuzz target of the stored calc files as the integration program reads them: CALC.PRM, and a
// calc data (or text) file with its rate file that a calculation appends to. A first calculation
// of the loaded test model takes its number from CALC.PRM (past the calc files that exist), then
// a second one is appended to calc 1, whose files are the input, and gets one data record.
// The input: a byte of options (text file, rate file), CALC.PRM's line, then the calc file.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "driver/driver.hpp"
#include "fuzz_support.hpp"
#include "loaded_model.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"

using namespace kivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool text = (data[0] & 1) != 0;
    const bool rates = (data[0] & 2) != 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t nl = std::min(rest.find('\n'), rest.size());
    const fuzzing::LoadedModel& m = fuzzing::loadedModel(KIVO_FUZZ_MODEL, "ALLTYPES", "CALC FILES\r\nNOPRINTT\r\n.\r\n");
    const fuzzing::InScratch here;
    fuzzing::guarded([&] {
        fuzzing::startFromLoaded(m);
        fuzzing::writeFile("CALC.PRM", rest.substr(0, nl));
        const std::string_view calc = nl < rest.size() ? rest.substr(nl + 1) : std::string_view();
        fuzzing::writeFile(text ? "CALC0001.CDA" : "CALC0001.CDT", calc);
        if (rates) fuzzing::writeFile("CALC0001.RDT", calc);
        RunControl& rc = state().run;
        rc.STOREFLAG = true;
        rc.ASC = text;
        rc.RDTFILE = rates;
        STOREC();
        PRNTC();
        io::close(chan::CALCFILE);
        io::close(chan::RATEFILE);
        rc.APPEND = true;
        rc.CALCNO = 1;
        STOREC();
        PRNTC();
    });
    return 0;
}
