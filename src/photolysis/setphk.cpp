// SETPHK: a block's constant-light photolysis rates made current: computed after a new spectrum,
// renormalised after a "P(" line, otherwise left as they are.
#include "input/channels.hpp"
#include "input/routine.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "photolysis/photolysis.hpp"

namespace kivo {

void SETPHK() {
    KIVO_ROUTINE("SETPHK");
    RunControl& rc = state().run;
    io::TextChannel& listing = io::text(chan::LISTING);
    if (rc.ECHO) listing.writeFree("+");
    if (rc.PHKNEW) {
        rc.PHKNEW = false;
        PHOTKS(1);
        if (rc.PHKSET) {
            // The rate the block set directly has just been overwritten.
            listing.writeFree("ERROR.  PREVIOUSLY MODIFIED PHOT. K RE-CALCULATED");
            countInputErrors(rc.NERR);
            rc.PHKSET = false;
        }
        if (rc.IERR == 2) countInputErrors(rc.NERR);
        return;
    }
    if (rc.NORMPHK != 0) {
        PHOTKS(2);
        if (rc.IERR == 2) {
            countInputErrors(rc.NERR);
            return;
        }
        if (rc.PHKSET) {
            listing.writeFree("ERROR.  PREVIOUSLY MODIFIED PHOT. K RE-NORMALIZED");
            countInputErrors(rc.NERR);
            rc.PHKSET = false;
        }
    }
}

}  // namespace kivo
