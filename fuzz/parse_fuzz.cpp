// Fuzz target of the tokeniser and the value converters: a delimiter set, a scan in any mode
// and length, then every accessor on every token, and the fixed-width converters.
#include <cstddef>
#include <cstdint>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.hpp"
#include "input/parse.hpp"

using namespace kivo;

// Integers are drawn from the end of the data and strings from its front, so reordering the draws
// changes what saved inputs mean. Once the data runs out, a range yields its minimum.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    resetTokenizer();
    fuzzing::guarded([&] {
        const std::string delimiters = in.ConsumeRandomLengthString(12);
        std::int16_t dlen = static_cast<std::int16_t>(delimiters.size());
        PARSE0(in.PickValueInArray<std::int16_t>({-1, -2, -3}), delimiters, dlen);
        const std::int16_t mode = in.ConsumeIntegralInRange<std::int16_t>(-3, 30);
        // The length is drawn independently of the text, so it may be negative, or 300 for a text
        // of 10 characters.
        std::int16_t length = in.ConsumeIntegralInRange<std::int16_t>(-5, 300);
        const std::string text = in.ConsumeRandomLengthString(400);
        PARSE0(mode, text, length);
        // Token numbers run past both ends of the table, from -1 to MAXTOK + 1.
        for (std::int16_t k = -1; k <= MAXTOK + 1; ++k) {
            Text<80> word;
            std::int16_t n = 0;
            // The limit stays within the 80 characters that word holds.
            const auto max = in.ConsumeIntegralInRange<std::int16_t>(0, 80);
            PARSE1(k, word, n, max, text);
            PARSE2(k, word, n, max, text);
            bool error = false;
            std::int16_t i16 = 0;
            std::int32_t i32 = 0;
            float r = 0.0F;
            PARSEI(k, i16, error, text);
            PARSI4(k, i32, error, text);
            PARSER(k, r, error, text);
            PARSI2(k, i16, 7, error, text);
            PARSR2(k, r, 1.5F, error, text);
        }
        // The width is also independent of the text, which may be shorter or empty.
        const int n = in.ConsumeIntegralInRange<int>(0, 17);
        bool error = false;
        static_cast<void>(INTV(text, n, error));
        static_cast<void>(REALV(text, n, error));
        std::int32_t v = 0;
        INTV4(v, text, n, error);
    });
    return 0;
}
