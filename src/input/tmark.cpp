// TMARK: the date-time stamp of calculation titles and logs.
#include "input/helpers.hpp"
#include "input/routine.hpp"
#include "platform/platform.hpp"

namespace kivo {

namespace {

// The double remainder keeps v within 0..99, so a year of 2031 gives 31 and -7 would give 93.
void twoDigits(Text<16>& s, int at, int v) {
    const int d = (v % 100 + 100) % 100;
    s.at(at) = static_cast<char>('0' + d / 10);
    s.at(at + 1) = static_cast<char>('0' + d % 10);
}

}  // namespace

void TMARK(Text<16>& stamp) {
    KIVO_ROUTINE("TMARK");
    const platform::Date d = platform::today();
    const platform::TimeOfDay t = platform::timeOfDay();
    // The template sets all 16 characters; the digit pairs then fill the blanks beside its
    // separators, and column 9 stays blank.
    stamp.assign("  /  /   (  :  )");
    twoDigits(stamp, 1, d.month);
    twoDigits(stamp, 4, d.day);
    twoDigits(stamp, 7, d.year);
    twoDigits(stamp, 11, t.hours);
    twoDigits(stamp, 14, t.minutes);
}

}  // namespace kivo
