// The first item of free-format input from a text channel, read as a 16-bit integer.
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "input/channels.hpp"
#include "input/stop.hpp"

namespace kivo::io {

// Skips blank lines, isolates the first item and converts it strictly, setting value only on
// success.
bool readFirstInteger(int ch, std::int16_t& value) {
    TextChannel& in = text(ch);
    std::string line;
    for (;;) {
        const fmt::ReadStatus st = in.readRecord(line);
        if (st == fmt::ReadStatus::End) return false;
        if (st == fmt::ReadStatus::Error) ioFault("read error", ch);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        // "12,7" gives "12"; a leading comma gives an empty item, which faults.
        const std::size_t end = line.find_first_of(" \t,/", first);
        const std::string_view item = std::string_view(line).substr(first, end - first);
        const bool plus = item.starts_with('+');
        // from_chars accepts no plus sign, so it is removed here; "+-5" is refused below.
        const std::string_view digits = plus ? item.substr(1) : item;
        const char* stop = digits.data() + digits.size();
        std::int16_t v = 0;
        const auto [at, ec] = std::from_chars(digits.data(), stop, v);
        // Catches trailing characters as in "12X", and values beyond 16 bits such as 40000.
        if (ec != std::errc() || at != stop || (plus && digits.starts_with('-'))) ioFault("bad integer in list input", ch);
        value = v;
        return true;
    }
}

}  // namespace kivo::io
