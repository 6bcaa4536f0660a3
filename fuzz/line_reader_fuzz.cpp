// Fuzz target of the line reader: a run input with two include files and keyboard lines, read
// through INBUF to the end of the input. The input is cut at NUL bytes into RUN.INT, A.INC,
// B.INC and the keyboard's lines, and begins with the nesting limit.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "fuzz_support.hpp"
#include "input/inbuf.hpp"
#include "input/parse.hpp"

using namespace kivo;

namespace {

constexpr int MAX_CALLS = 4000;  // the reader ends every input; this only bounds a keyboard that never does

std::deque<std::string> keys;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    if (size < 1 || fuzzing::reachesOutside(all)) return 0;
    const fuzzing::InScratch here;
    const auto p = fuzzing::parts(data + 1, size - 1, 4);
    fuzzing::writeFile("RUN.INT", p[0]);
    fuzzing::writeFile("A.INC", p[1]);
    fuzzing::writeFile("B.INC", p[2]);
    io::setKeyboardSource([](std::string& line) {
        if (keys.empty()) return fmt::ReadStatus::End;
        line = keys.front();
        keys.pop_front();
        return fmt::ReadStatus::Ok;
    });
    keys.clear();
    for (std::size_t from = 0; from < p[3].size();) {
        const std::size_t nl = std::min(p[3].find('\n', from), p[3].size());
        keys.emplace_back(p[3].substr(from, nl - from));
        from = nl + 1;
    }
    resetLineReader();
    resetTokenizer();
    fuzzing::guarded([&] {
        INITIN(static_cast<std::int16_t>(data[0] % 8) - 1);
        inputLine().LINE = "RUN.INT";
        FILEIN();
        if (inputReader().ISTAT != 0) return;
        for (int n = 0; n < MAX_CALLS; ++n) {
            INBUF("RDCKC: ", 7);
            if (inputReader().ISTAT == 2 && keys.empty()) break;
        }
    });
    return 0;
}
