// RDPHK: the photolysis sets of the model file for constant light, written in interval form to ABSQY.TMP.
//
// Also the one reader of a set's records, which the model loader uses with varying light.
#include <string>

#include "input/channels.hpp"
#include "input/helpers.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "photolysis/photolysis.hpp"

namespace kivo {
namespace {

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
    // Equal wavelengths write a step; a falling one would make the interval form and the bin
    // averages meaningless.
    for (int j = 2; j <= nwl; ++j) {
        if (pts.wl(j) < pts.wl(j - 1))
            stopProgram(0, std::string(who) + ": WAVELENGTHS OF PHOTOLYSIS SET " +
                               std::string(state().names.PHKNAM(i).trimmed()) + " DESCEND AT POINT " +
                               std::to_string(j) + ".");
    }
    return nwl;
}

void RDPHK() {
    KIVO_ROUTINE("RDPHK");
    ProgramState& ps = state();
    ps.run.IERR = 0;
    Text<60> name;
    std::int16_t length = 0;
    FILNAM(length, name, ps.files.TMPDIR.view(), "ABSQY.TMP", "");
    // No copy of an earlier model may survive.
    io::removeFile(name.view());
    if (!io::openRecord(chan::ABSQY, name.view(), io::RecordOpen::WriteFromStart))
        fileFault("cannot create the scratch file", chan::ABSQY, name.trimmed(), 0, 0);
    for (int i = 1; i <= ps.model.NPHOTK; ++i) {
        const std::int16_t nwl = readPhotolysisSet(i, "RDPHK", work_);
        ps.defaults.DEFPHK(i) = 0.0F;
        fmt::OutList rec(nwl);
        for (int j = 1; j <= nwl; ++j) {
            float a = 0.0F;
            float b = 0.0F;
            if (j < nwl) {
                const float d = work_.wl(j + 1) - work_.wl(j);
                // A step (two equal wavelengths) is an interval that adds nothing.
                if (d != 0.0F) {
                    b = (work_.aq(j + 1) - work_.aq(j)) / d;
                    a = work_.aq(j) - b * work_.wl(j);
                }
            }
            rec.add(work_.wl(j));
            rec.add(a);
            rec.add(b);
        }
        io::record(chan::ABSQY).write(rec);
    }
    io::close(chan::ABSQY);
}

}  // namespace kivo
