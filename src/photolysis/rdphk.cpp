// RDPHK stand-in until the absorption data land: reads the photolysis-set records past, filling the set table.
#include <string>

#include "input/array.hpp"
#include "input/channels.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "photolysis/photolysis.hpp"

namespace kivo {
namespace {

constexpr int MAXNWL = 1000;

// One set's wavelengths and values; only read past until the scratch file is written.
struct SetData {
    Arr1<float, MAXNWL, "WL"> wl;
    Arr1<float, MAXNWL, "AQ"> aq;
};
SetData work_;

}  // namespace

void RDPHK() {
    KIVO_ROUTINE("RDPHK");
    ModelData& m = state().model;
    io::TextChannel& in = io::text(chan::MODFILE);
    for (int i = 1; i <= m.NPHOTK; ++i) {
        in.readOrFault("(I5,2X,A8)", m.IPHK(i), state().names.PHKNAM(i));
        std::int16_t nwl = 0;
        in.readOrFault("(I5)", nwl);
        if (nwl > MAXNWL) {
            io::console().writeFree("RDPHK:MAXNWL EXCEEDED. NWL=", nwl);
            stopProgram(0, {}, StopText::None);
        }
        // A negative count would read as none; the model file means nothing sensible by it.
        if (nwl < 0)
            stopProgram(0, "RDPHK: MODEL FILE NWL OF PHOTOLYSIS SET " + std::to_string(i) + " = " +
                               std::to_string(nwl) + " OUTSIDE 0 TO " + std::to_string(MAXNWL) + ".");
        fmt::InList pairs;
        for (int j = 1; j <= nwl; ++j) {
            pairs.add(work_.wl(j));
            pairs.add(work_.aq(j));
        }
        in.checked(fmt::read("(1P,6E13.6)", [&in](std::string& l) { return in.readRecord(l); }, pairs));
        state().defaults.DEFPHK(i) = 0.0F;
    }
}

}  // namespace kivo
