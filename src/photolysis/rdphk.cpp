// RDPHK stand-in until the absorption data land: reads the photolysis-set records past, filling the set table.
//
// Also the one reader of a set's records, which the model loader uses with varying light.
#include <string>

#include "input/channels.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "photolysis/photolysis.hpp"

namespace kivo {
namespace {

// One set's points; only read past until the scratch file is written.
PhotolysisSetPoints work_;

}  // namespace

std::int16_t readPhotolysisSet(int i, const char* who, PhotolysisSetPoints& pts) {
    io::TextChannel& in = io::text(chan::MODFILE);
    in.readOrFault("(I5,2X,A8)", state().model.IPHK(i), state().names.PHKNAM(i));
    std::int16_t nwl = 0;
    in.readOrFault("(I5)", nwl);
    if (nwl > MAXNWL) {
        io::console().writeFree(std::string(who) + ":MAXNWL EXCEEDED. NWL=", nwl);
        stopProgram(0, {}, StopText::None);
    }
    // A negative count would read as none; the model file means nothing sensible by it.
    if (nwl < 0)
        stopProgram(0, std::string(who) + ": MODEL FILE NWL OF PHOTOLYSIS SET " + std::to_string(i) + " = " +
                           std::to_string(nwl) + " OUTSIDE 0 TO " + std::to_string(MAXNWL) + ".");
    fmt::InList pairs;
    for (int j = 1; j <= nwl; ++j) {
        pairs.add(pts.wl(j));
        pairs.add(pts.aq(j));
    }
    in.checked(fmt::read("(1P,6E13.6)", [&in](std::string& l) { return in.readRecord(l); }, pairs));
    return nwl;
}

void RDPHK() {
    KIVO_ROUTINE("RDPHK");
    for (int i = 1; i <= state().model.NPHOTK; ++i) {
        readPhotolysisSet(i, "RDPHK", work_);
        state().defaults.DEFPHK(i) = 0.0F;
    }
}

}  // namespace kivo
