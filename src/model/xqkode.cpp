// The layer between the program and the compiled mechanism: KCONST, DIFFUN, KBLDUP and KSXTRA.
#include <string>

#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/mechanism.hpp"
#include "model/model.hpp"
#include "model/records.hpp"
#include "photolysis/photolysis.hpp"

namespace kivo {
namespace {

// A time-varying quantity drives a coefficient up to NCOEF and species IVCO - NCOEF beyond it.
void setVarying(ModelData& m, int k, float v) {
    const int target = m.IVCO(k);
    if (target <= m.NCOEF) {
        m.COEF(target) = v;
    } else {
        m.X(target - m.NCOEF) = v;
    }
}

// The active and steady-state parts of X as the mechanism addresses them (possibly empty).
float* activePart(ModelData& m) { return m.X.slice(m.IACT1, m.NACT).data(); }
float* steadyPart(ModelData& m) { return m.X.slice(m.ISS1, m.NSS).data(); }

void needLength(const char* routine, std::size_t have, int need) {
    if (have < static_cast<std::size_t>(need < 0 ? 0 : need))
        internalFault(std::string(routine) + " given " + std::to_string(have) + " elements for " +
                      std::to_string(need));
}

}  // namespace

void KCONST() {
    KIVO_ROUTINE("KCONST");
    ProgramState& ps = state();
    ModelData& m = ps.model;
    const RunControl& rc = ps.run;
    for (int k = 1; k <= m.NVCO; ++k) setVarying(m, k, ps.integ.VCOB(k) * rc.T0 + ps.integ.VCOA(k));
    CONSTR(m.X.data(), nullptr, nullptr, m.COEF.data(), nullptr, nullptr, nullptr, rc.T0, rc.TEMP);
}

void DIFFUN(float T, std::span<float> YDOT) {
    KIVO_ROUTINE("DIFFUN");
    ProgramState& ps = state();
    ModelData& m = ps.model;
    RunControl& rc = ps.run;
    IntegrationState& is = ps.integ;
    needLength("DIFFUN", YDOT.size(), m.NACT);
    bool tempChanged = false;
    // Exact comparison: the solver's repeated evaluations at one time skip the refresh.
    if (T != rc.TLAST) {
        rc.TLAST = T;
        if (m.NVCO > 0) {
            for (int k = 1; k <= m.NVCO; ++k) setVarying(m, k, is.VCOB(k) * T + is.VCOA(k));
            if (rc.IVGROW != 0) {
                // Relative growth rate of the IGROWQ quantity; a falling or flat one, or one
                // growing from zero (no finite rate), gives none.
                const float s = is.VCOB(rc.IVGROW);
                const float q = m.COEF(m.IGROWQ);
                m.COEF(m.IGROWR) = s > 0.0F && q != 0.0F ? s / q : 0.0F;
            }
            if (rc.IVTEMP != 0 && m.COEF(m.ITEMP) != rc.TEMP) {
                rc.TEMP = m.COEF(m.ITEMP);
                tempChanged = true;
            }
        }
        if (rc.VARYHV) NEWPHK(T);
        if (tempChanged) NEWRK(0);
    }
    // After NEWRK, which may have recomputed them.
    if (rc.NOCHEM) {
        for (int i = 1; i <= m.NRXN; ++i) m.RK(i) = 0.0F;
    }
    DIFUN(m.X.data(), m.RK.data(), is.RXRATE.data(), m.COEF.data(), YDOT.data(), activePart(m), steadyPart(m), T,
          rc.TEMP);
}

void KBLDUP(float T, std::span<float> OUT) {
    KIVO_ROUTINE("KBLDUP");
    ProgramState& ps = state();
    needLength("KBLDUP", OUT.size(), ps.model.NBLD);
    BLDUP(ps.model.X.data(), nullptr, ps.integ.RXRATE.data(), ps.model.COEF.data(), OUT.data(), nullptr, nullptr, T,
          ps.run.TEMP);
}

void KSXTRA(float T) {
    KIVO_ROUTINE("KSXTRA");
    ProgramState& ps = state();
    SXTRA(ps.model.X.data(), ps.model.RK.data(), ps.integ.RXRATE.data(), ps.model.COEF.data(), ps.integ.YDOT.data(),
          nullptr, nullptr, T, ps.run.TEMP);
}

}  // namespace kivo
