// LENSTR: where the text of a field ends.
#include "input/helpers.hpp"
#include "input/routine.hpp"

namespace kivo {

std::int16_t LENSTR(std::string_view text, std::int16_t n) {
    KIVO_ROUTINE("LENSTR");
    int i = n;
    // Columns past the caller's text are blank, as in any short line.
    if (i > 0 && static_cast<std::size_t>(i) > text.size()) i = static_cast<int>(text.size());
    while (i > 0 && text[static_cast<std::size_t>(i - 1)] == ' ') --i;
    return static_cast<std::int16_t>(i > 0 ? i : 0);
}

}  // namespace kivo
