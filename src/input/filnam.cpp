// FILNAM: a file name built from a directory prefix and name pieces.
#include "input/helpers.hpp"
#include "input/routine.hpp"

namespace kivo {

void FILNAM(std::int16_t& length, std::span<char> name, std::string_view a, std::string_view b,
            std::string_view c) {
    KIVO_ROUTINE("FILNAM");
    std::size_t n = 0;
    for (const std::string_view piece : {a, b, c}) {
        for (const char ch : piece) {
            if (ch == ' ') break;
            // A name too long for its field is cut, never written past it; the open then fails
            // on the cut name rather than memory being overwritten.
            if (n == name.size()) break;
            name[n++] = ch;
        }
    }
    length = static_cast<std::int16_t>(n);
}

}  // namespace kivo
