// MODL stand-in until the header section reader lands: header line, then option lines up to ".".
#include "input/inbuf.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/model.hpp"
#include "model/records.hpp"

namespace kivo {
namespace {

void readOrEnd(const char* prompt, std::int16_t length) {
    INBUF(prompt, length);
    if (inputReader().ISTAT == 2) stopProgram(2, {}, StopText::None);
}

}  // namespace

void MODL() {
    KIVO_ROUTINE("MODL");
    RunControl& rc = state().run;
    const Text<160>& LINE = inputLine().LINE;
    rc.OPTIMIZE = false;
    readOrEnd("HEADER: ", 8);
    rc.OPTIMIZE = LINE.startsWith("OPT");
    setRunDefaults(rc);
    // Only the options that steer the main loop are obeyed here.
    for (;;) {
        readOrEnd("PARM: ", 5);
        if (LINE.at(1) == '.') return;
        if (LINE.startsWith("ERROK")) rc.STOPONERR = false;
        if (LINE.startsWith("NOSHOWT")) rc.SHOWT = false;
        if (LINE.startsWith("SHOWT")) rc.SHOWT = true;
        if (LINE.startsWith("WRITCO")) rc.WRITCO = true;
    }
}

}  // namespace kivo
