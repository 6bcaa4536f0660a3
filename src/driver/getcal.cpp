// GETCAL stand-in until loading a stored calculation lands: every ".GET" is refused with a reason.
#include "driver/driver.hpp"
#include "input/channels.hpp"
#include "input/routine.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"

namespace kivo {

void GETCAL(std::int16_t calcNo, float time) {
    KIVO_ROUTINE("GETCAL");
    static_cast<void>(calcNo);
    static_cast<void>(time);
    io::text(chan::LISTING).writeFree(" ** .GET (INITIAL VALUES FROM A STORED CALC) IS NOT AVAILABLE IN THIS VERSION **");
    state().run.IERR = 2;
}

}  // namespace kivo
