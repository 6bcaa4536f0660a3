// NEWRK: the temperature-dependent rate constants and the temperature-varying coefficients.
#include <cmath>

#include "input/routine.hpp"
#include "model/model.hpp"
#include "model/records.hpp"

namespace kivo {
namespace {

constexpr float RGAS = 0.0019872F;  // gas constant, kcal/(mol K)
constexpr float LOGE = 0.43429F;    // ln -> log10, kept at the precision the constants were fitted with

// Rate-constant types that NEWRK evaluates.
constexpr std::int16_t ARRHENIUS = 4;
constexpr std::int16_t FALLOFF = 5;
constexpr std::int16_t TEMPTABLE = 6;

struct Conditions {
    float temp;   // K
    float tref;   // K
    float rt;     // TEMP * R
};

// k = (T/Tref)^B * A * exp(-EA/RT), evaluated as e, then f, then f*A*e.
// B = 0 gives A*exp(-EA/RT); EA = 0 and B = 0 give A.
float arrhenius(float A, float EA, float B, const Conditions& c) {
    const float e = std::exp(-(EA / c.rt));
    const float f = std::pow(c.temp / c.tref, B);
    return f * A * e;
}

// Falloff between a low-pressure constant k0 (times [M]) and a high-pressure constant kinf:
// k = k0M / (1 + r) * F^(1 / (1 + (log10(r) / N)^2)), r = k0M / kinf, with the parameters
// A0, EA0, B0, Ainf, EAinf, Binf, F, N at p. Without a third body (IM = 0) k0M = k0; with
// [M] = 0 the constant is 0 and no logarithm is taken.
float falloff(const Arr1<float, MAXRPM, "RPARM">& P, int p, const ModelData& m, const Conditions& c) {
    const float k0 = arrhenius(P(p), P(p + 1), P(p + 2), c);
    float k0M = k0;
    if (m.IM > 0) {
        if (m.X(m.IM) == 0.0F) return 0.0F;
        k0M = k0 * m.X(m.IM);
    }
    const float kinf = arrhenius(P(p + 3), P(p + 4), P(p + 5), c);
    const float r = k0M / kinf;
    const float t = std::log(r) * LOGE / P(p + 7);
    const float g = std::pow(P(p + 6), 1.0F / (1.0F + t * t));
    return k0M / (1.0F + r) * g;
}

// Linear interpolation in the rate constants of the reactions R1..RM listed at ITAB(q+2..),
// tabulated at the ascending temperatures RPARM(ITAB(q)..) (M = ITAB(q+1)). Below T1 the constant
// of R1, above TM that of RM. The listed reactions' current constants are used.
float tableConstant(const ReactionParameters& rp, const ModelData& m, int q, float temp) {
    const int first = rp.ITAB(q);
    const int M = rp.ITAB(q + 1);
    float tPrev = 0.0F;
    for (int j = 1; j <= M; ++j) {
        const float tj = rp.RPARM(first + j - 1);
        const float kj = m.RK(rp.ITAB(q + 1 + j));
        if (tj == temp) return kj;
        if (tj > temp) {
            if (j == 1) return kj;
            const float kPrev = m.RK(rp.ITAB(q + j));
            return (kj - kPrev) * (temp - tPrev) / (tj - tPrev) + kPrev;
        }
        tPrev = tj;
    }
    return m.RK(rp.ITAB(q + 1 + M));
}

// The temperature-varying coefficients at TEMP, held to the table's range; the interpolation
// fraction is left in SCRVAL.
void temperatureVaryingCoefficients(ModelData& m, RunControl& rc) {
    float tc = rc.TEMP;
    if (tc < m.TT(1)) {
        tc = m.TT(1);
    } else if (tc > m.TT(m.NVTT)) {
        tc = m.TT(m.NVTT);
    }
    bool exact = false;
    int k = 1;
    for (; k <= m.NVTT; ++k) {
        if (tc == m.TT(k)) {
            exact = true;
            break;
        }
        if (k < m.NVTT && m.TT(k) < tc && tc < m.TT(k + 1)) {
            rc.SCRVAL = (tc - m.TT(k)) / (m.TT(k + 1) - m.TT(k));
            break;
        }
    }
    for (int j = 1; j <= m.NVTC; ++j) {
        m.COEF(m.ITV(j)) = exact ? m.TVC(j, k) : (m.TVC(j, k + 1) - m.TVC(j, k)) * rc.SCRVAL + m.TVC(j, k);
    }
}

}  // namespace

void NEWRK(std::int16_t I) {
    KIVO_ROUTINE("NEWRK");
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& m = ps.model;
    ReactionParameters& rp = ps.rates;
    const Conditions c{rc.TEMP, rc.TREF, rc.TEMP * RGAS};
    if (I != -1) {
        const int first = I == 0 ? 1 : I;
        const int last = I == 0 ? m.NRXN : I;
        for (int i = first; i <= last; ++i) {
            const int p = rp.RPIDX(i);
            switch (rp.RTYPE(i)) {
                case ARRHENIUS: m.RK(i) = arrhenius(rp.RPARM(p), rp.RPARM(p + 1), rp.RPARM(p + 2), c); break;
                case FALLOFF: m.RK(i) = falloff(rp.RPARM, p, m, c); break;
                case TEMPTABLE: m.RK(i) = tableConstant(rp, m, p, rc.TEMP); break;
                default: break;  // the other types are kept as given or left to the mechanism
            }
        }
        if (I > 0) return;
    }
    if (m.NVTC > 0) temperatureVaryingCoefficients(m, rc);
}

}  // namespace kivo
