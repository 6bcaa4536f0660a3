// PZCALC: photolysis rates from the fitted functions of the cosine of the zenith angle c:
//   AB (2):   P1 exp(-P2 / c)
//   ABE (3):  P1 exp(-P2 sqrt((1 + P3) / (c^2 + P3)))
//   ABEF (4): ABE for c >= P5; below, ABE at P5 times (c / P5)^P4.
// A set without a fit (0) or with an unknown method gets 0, reported once per run.
#include <cmath>
#include <cstdint>

#include "input/channels.hpp"
#include "input/routine.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "photolysis/photolysis.hpp"
#include "photolysis/photolysis_private.hpp"

namespace kivo {
namespace {

constexpr std::int16_t AB = 2;
constexpr std::int16_t ABE = 3;
constexpr std::int16_t ABEF = 4;
constexpr float ZENITH_SLACK = 1.0E-6F;  // rounding can carry the noon sun a hair past cos Z = 1

bool reportOn_ = true;  // undefined and unknown methods, and a bad cos Z, are reported once per run

float abe(float p1, float p2, float p3, float c) {
    const float c2 = c * c;
    return p1 * std::exp(-p2 * std::sqrt((1.0F + p3) / (c2 + p3)));
}

// A report line to the listing and to the console.
template <class... A>
void report(const A&... a) {
    io::text(chan::LISTING).writeFree(a...);
    io::console().writeFree(a...);
}

}  // namespace

void phot::resetZenithFits() { reportOn_ = true; }

void PZCALC() {
    KIVO_ROUTINE("PZCALC");
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    if (md.NPHOTK == 0) return;
    float c = rc.COSZ;
    if (c > 1.0F && c <= 1.0F + ZENITH_SLACK) c = 1.0F;
    if (!(c > 0.0F && c <= 1.0F)) {
        for (int i = 1; i <= md.NPHOTK; ++i) md.COEF(md.IPHK(i)) = 0.0F;
        if (rc.COSZ != 0.0F && reportOn_) {
            io::text(chan::LISTING).writeFree("**BAD COSZ ON CALL TO PZCALC: ", rc.COSZ);
            countInputErrors(rc.NERR);
            reportOn_ = false;
        }
        return;
    }
    bool reported = false;
    for (int i = 1; i <= md.NPHOTK; ++i) {
        const auto p = [&ps, i](int k) { return ps.rates.AQB(k, i); };
        const std::int16_t method = md.PZMETH(i);
        float rate = 0.0F;
        if (method == AB) {
            rate = p(1) * std::exp(-p(2) / c);
        } else if (method == ABE || (method == ABEF && c >= p(5))) {
            rate = abe(p(1), p(2), p(3), c);
        } else if (method == ABEF) {
            rate = abe(p(1), p(2), p(3), p(5)) * std::pow(c / p(5), p(4));
        } else if (reportOn_) {
            const std::string_view name = ps.names.PHKNAM(i).trimmed();
            if (method == 0) {
                report("** PHOTK(", name, ") UNDEFINED.  SET TO ZERO.");
            } else {
                report("** PHOTK(", name, ") HAS UNRECOGNIZED OPT METHOD = ", method);
            }
            reported = true;
        }
        md.COEF(md.IPHK(i)) = rate;
    }
    if (reported) reportOn_ = false;
}

}  // namespace kivo
