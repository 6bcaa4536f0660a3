// Fuzz target of the layout reader: lines of text read through the layouts with which the
// programs read their files (first byte: which one, and how many values), and any text given
// as a layout to the layout parser.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "input/layout.hpp"

using namespace kivo;

namespace {

// A layout and the variables it reads, one letter each, repeated for the values asked for:
// i 16-bit and j 32-bit integer, f real, d double, l flag, c 8 and s 16 characters.
struct ReadLayout {
    const char* layout;
    const char* vars;
};

// The model file's, the photolysis data's and the converters' layouts, and forms a data file
// could be read with.
const ReadLayout LAYOUTS[] = {
    {"(16I5)", "i"},       {"(1P,6E13.6)", "f"},  {"(I16)", "i"},         {"(A80)", "s"},
    {"(A8)", "c"},         {"(A)", "s"},          {"(5A16)", "s"},        {"(12I6)", "i"},
    {"(11I6)", "j"},       {"(I5)", "i"},         {"(I1)", "i"},          {"(F16.0)", "f"},
    {"(2X,I1)", "i"},      {"(G15.6)", "d"},      {"(L2)", "l"},          {"(2F10.3,3I6)", "ffiii"},
    {"(A4,E14.6,I5,2X,L1)", "cfil"}, {"(2X,I5,2X,L1)", "il"}, {"(I5,2X,A8)", "ic"},
    {"(T5,F7.2,/,3(1X,I3),:,A8)", "fiiic"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const ReadLayout& l = LAYOUTS[data[0] % std::size(LAYOUTS)];
    const std::size_t repeats = 1 + (data[0] >> 5) * 2;  // 1 to 15 times the layout's variables
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> lines;
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t nl = std::min(text.find('\n', from), text.size());
        lines.emplace_back(text.substr(from, nl - from));
        from = nl + 1;
    }
    std::size_t next = 0;
    const fmt::LineSource source = [&](std::string& line) {
        if (next == lines.size()) return fmt::ReadStatus::End;
        line = lines[next++];
        return fmt::ReadStatus::Ok;
    };
    const std::string pattern(l.vars);
    const std::size_t count = repeats * pattern.size();
    std::vector<std::int16_t> i16(count);
    std::vector<std::int32_t> i32(count);
    std::vector<float> r4(count);
    std::vector<double> r8(count);
    std::unique_ptr<bool[]> flags(new bool[count]());
    std::vector<Text<8>> c8(count);
    std::vector<Text<16>> c16(count);
    fuzzing::guarded([&] {
        fmt::InList vars;
        for (std::size_t k = 0; k < count; ++k) {
            switch (pattern[k % pattern.size()]) {
                case 'i': vars.add(i16[k]); break;
                case 'j': vars.add(i32[k]); break;
                case 'f': vars.add(r4[k]); break;
                case 'd': vars.add(r8[k]); break;
                case 'l': vars.add(flags[k]); break;
                case 'c': vars.add(c8[k]); break;
                default: vars.add(c16[k]); break;
            }
        }
        static_cast<void>(fmt::read(l.layout, source, vars));
    });
    fuzzing::guarded([&] {
        std::string error;
        static_cast<void>(fmt::parseLayout(text.substr(0, 200), &error));
    });
    return 0;
}
