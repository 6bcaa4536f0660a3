// RDCKC stand-in until the calculation-block reader lands: reads a block's lines up to its end.
#include "driver/driver.hpp"
#include "input/inbuf.hpp"
#include "input/routine.hpp"
#include "model/records.hpp"

namespace kivo {

void RDCKC() {
    KIVO_ROUTINE("RDCKC");
    RunControl& rc = state().run;
    const InputReaderState& r = inputReader();
    const Text<160>& LINE = inputLine().LINE;
    rc.ENDSET = false;
    rc.ENDINP = false;
    INBUF("NEW RDCKC: ", 11);
    for (;;) {
        if (r.ISTAT == 2) {
            rc.ENDINP = true;
            return;
        }
        if (LINE.startsWith(".END")) {
            rc.ENDSET = true;
            return;
        }
        if (LINE.startsWith(".INT")) return;
        INBUF("RDCKC: ", 7);
    }
}

}  // namespace kivo
