// ALIN16: a free-form line of numbers laid out as fixed 16-column fields for a fixed-layout read.
#include <string_view>

#include "input/helpers.hpp"
#include "input/routine.hpp"

namespace kivo {

namespace {

constexpr int kWidth = 16;
constexpr int kMaxFields = 5;

bool isSpace(char c) { return c == ' ' || c == '\t'; }
bool endsValue(char c) { return c == ' ' || c == ',' || c == '=' || c == '\t'; }

}  // namespace

void ALIN16(std::int16_t& n, std::span<char, 80> line) {
    KIVO_ROUTINE("ALIN16");
    if (n <= 0 || n > kMaxFields) n = kMaxFields;
    const int columns = kWidth * n;
    const int last = LENSTR(std::string_view(line.data(), line.size()), static_cast<std::int16_t>(columns));
    auto col = [&line](int i) { return line[static_cast<std::size_t>(i - 1)]; };

    Text<kWidth * kMaxFields> work;
    // Columns from..to of the line, right-justified in work field k.
    auto put = [&work, &col](int k, int from, int to) {
        const int m = to - from + 1;
        for (int j = 0; j < m; ++j) work.at(k * kWidth - m + j + 1) = col(from + j);
    };

    int i = 0;  // the last column looked at
    for (int k = 1; k <= n; ++k) {
        ++i;
        while (i <= last && isSpace(col(i))) ++i;
        if (i > last || col(i) == '!') break;
        const int start = i;
        bool stop = false;
        while (true) {
            const char c = col(i);
            if (c == '!') {
                stop = true;
                break;
            }
            if (endsValue(c)) {
                // The separator is used up; an empty value leaves its field blank.
                put(k, start, i - 1);
                break;
            }
            if (i - start + 1 == kWidth || i == last) {
                // A longer value goes on in the next field.
                put(k, start, i);
                break;
            }
            ++i;
        }
        if (stop) break;
    }
    for (int j = 1; j <= columns; ++j) line[static_cast<std::size_t>(j - 1)] = work.at(j);
}

}  // namespace kivo
