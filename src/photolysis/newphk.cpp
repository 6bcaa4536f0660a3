// NEWPHK: time-of-day photolysis rates: the time of day, the sun's zenith angle, the night.
#include <cmath>

#include "input/routine.hpp"
#include "model/records.hpp"
#include "photolysis/photolysis.hpp"
#include "photolysis/photolysis_private.hpp"

namespace kivo {
namespace {

constexpr float MIN_PER_DAY = 1440.0F;
constexpr float NOON = 720.0F;
constexpr float RAD_PER_MIN = 0.0043633231F;  // pi / 720: the hour angle per minute from midnight

void setRates(float value) {
    ModelData& md = state().model;
    for (int i = 1; i <= md.NPHOTK; ++i) md.COEF(md.IPHK(i)) = value;
}

void dayRates() {
    if (state().run.SOLAR) {
        NWSDST();
    } else {
        PZCALC();
    }
}

}  // namespace

void resetPhotolysisState() {
    phot::resetSolarModel();
    phot::resetSpectrum();
    phot::resetZenithFits();
}

void NEWPHK(float t) {
    KIVO_ROUTINE("NEWPHK");
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    // A ".SOLPARM" block; its lines are coefficients whether or not the chemistry is on.
    if (t < 0.0F) {
        NEWSOL();
        return;
    }
    if (rc.NOCHEM) {
        setRates(0.0F);
        return;
    }
    // Minutes from midnight, folded about noon: the morning time with the same sun position. A
    // start before midnight (negative TSTART) belongs to the day before.
    float tod = t + rc.TSTART;
    if (tod >= MIN_PER_DAY || tod < 0.0F) tod -= MIN_PER_DAY * std::floor(tod / MIN_PER_DAY);
    if (tod > NOON) tod = MIN_PER_DAY - tod;
    if (tod == rc.TODLAST) return;
    rc.TODLAST = tod;
    if (tod <= rc.SUNRISE) {
        rc.COSZ = rc.CZMIN;
    } else {
        rc.COSZ = rc.SINLD - rc.COSLD * std::cos(tod * RAD_PER_MIN);
        // Rounding can carry the noon sun a hair past the zenith.
        if (rc.COSZ > 1.0F) rc.COSZ = 1.0F;
        if (rc.COSZ < rc.CZMIN) rc.COSZ = rc.CZMIN;
    }
    if (rc.COSZ == rc.CZMIN) {
        if (rc.NIGHT1) {
            dayRates();
            for (int i = 1; i <= md.NPHOTK; ++i) ps.rates.NIGHTK(i) = md.COEF(md.IPHK(i));
            rc.NIGHT1 = false;
        } else {
            for (int i = 1; i <= md.NPHOTK; ++i) md.COEF(md.IPHK(i)) = ps.rates.NIGHTK(i);
        }
        return;
    }
    dayRates();
}

}  // namespace kivo
