// INTEND stand-in until the end-of-run steps land: closes input and listing, writes STATUS.TMP.
#include "driver/driver.hpp"
#include "input/channels.hpp"
#include "input/inbuf.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/records.hpp"

namespace kivo {

void INTEND() {
    KIVO_ROUTINE("INTEND");
    const RunControl& rc = state().run;
    INITIN(0);
    io::close(4);
    if (!io::openText(4, "STATUS.TMP", io::TextOpen::CreateOrReplace)) fileFault("cannot create the status file", 4, "STATUS.TMP", 0, 0);
    if (rc.NERRT != 0) {
        io::text(4).writeFree("INT INPUT ERROR");
    } else if (rc.ABORT) {
        io::text(4).writeFree("ABORTED -- SOLVER PROBLEM (?)");
    } else {
        io::text(4).writeFree("INT OK");
    }
    io::close(4);
}

}  // namespace kivo
