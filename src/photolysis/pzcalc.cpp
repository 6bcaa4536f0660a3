// PZCALC stand-in until the zenith-angle fits land: the rates are 0, and the listing says why once.
#include "input/channels.hpp"
#include "input/routine.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "photolysis/photolysis.hpp"
#include "photolysis/photolysis_private.hpp"

namespace kivo {
namespace {

bool reported_ = false;

}  // namespace

void phot::resetZenithFits() { reported_ = false; }

void PZCALC() {
    KIVO_ROUTINE("PZCALC");
    ModelData& md = state().model;
    for (int i = 1; i <= md.NPHOTK; ++i) md.COEF(md.IPHK(i)) = 0.0F;
    if (!reported_) {
        io::text(chan::LISTING).writeFree(" ** PHOT(Z) FITS ARE NOT AVAILABLE IN THIS VERSION: PHOTOLYSIS RATES SET TO 0 **");
        reported_ = true;
    }
}

}  // namespace kivo
