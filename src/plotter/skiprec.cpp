// SKIPREC: passes over the records of a text channel up to a target line.
#include <string>

#include "input/channels.hpp"
#include "input/routine.hpp"
#include "plotter/plotter.hpp"

namespace krt {

void SKIPREC(int channel, char target, std::int16_t& status) {
    KIVO_ROUTINE("SKIPREC");
    std::string record;
    for (;;) {
        if (kivo::io::text(channel).readRecord(record) != kivo::fmt::ReadStatus::Ok) {
            status = -1;
            return;
        }
        const char c = record.empty() ? ' ' : record.front();
        if (target == ' ' ? (c == '.' || c == '#') : c == target) {
            status = 0;
            return;
        }
    }
}

}  // namespace krt
