// The model tests' own mechanism routines and compiled counts (see test_mechanism.hpp).
#include "test_mechanism.hpp"

namespace kivo {
namespace testmech {
namespace {

// Keeps a call log and a set of compiled counts for the whole program, and supplies mechanism
// routines that work from them. CONSTR, DIFUN, BLDUP and SXTRA log their arguments before writing
// any result, while PEDERV does nothing and leaves no entry. Both objects outlive a test, so
// reset() has to run before the next one relies on them.
std::vector<Call> calls_;
Compiled compiled_;

// Copies the RK and COEF values, so later changes to the arrays do not alter the entry; RATE and
// OUT are kept as addresses only.
Call record(const char* routine, float* X, float* RK, float* RATE, float* COEF, float* OUT, float* XA, float* XS,
            float T, float TEMP) {
    Call c;
    c.routine = routine;
    c.T = T;
    c.TEMP = TEMP;
    // The length is nrxn at the time of the call, so the counts must be set first.
    if (RK != nullptr) c.rk.assign(RK, RK + compiled_.counts.nrxn);
    if (COEF != nullptr) c.coef.assign(COEF, COEF + 20);
    // Counted in elements from X, so an XA pointing at X(5) gives 4.
    if (XA != nullptr) c.xaOffset = XA - X;
    if (XS != nullptr) c.xsOffset = XS - X;
    c.rate = RATE;
    c.out = OUT;
    return c;
}

}  // namespace

std::vector<Call>& calls() { return calls_; }
Compiled& compiled() { return compiled_; }

void reset() {
    calls_.clear();
    // The FULL model of tests/model/data/FULL.MOD.
    compiled_.photolysisTargets = {5, 6};
    // One entry per reaction, in step with rateRefs: reaction 8 has type 7 and reference 2.
    compiled_.rateTypes = {3, 3, 4, 5, 6, 0, 1, 7, 8, 6};
    compiled_.rateRefs = {0, 0, 0, 0, 0, 3, 4, 2, 4, 0};
    CompiledMechanism& m = compiled_.counts;
    m = CompiledMechanism{};
    m.model = "FULL";
    // The groups below add up to this: 2 + 1 + 1 + 3 + 1 = 8.
    m.nspec = 8;
    m.nconst = 2;
    m.nbld = 1;
    m.noth = 1;
    m.nact = 3;
    m.nss = 1;
    m.nrxn = 10;
    m.ncoef = 7;
    m.icfirst = 11;
    m.iclast = 12;
    m.nphotk = 2;
    m.highestCoefRead = 12;
}

}  // namespace testmech

void CONSTR(float* X, float* RK, float* RATE, float* COEF, float* OUT, float* XA, float* XS, float T, float TEMP) {
    testmech::calls().push_back(testmech::record("CONSTR", X, RK, RATE, COEF, OUT, XA, XS, T, TEMP));
    COEF[4] = COEF[2] + 1.0F;
}

void DIFUN(float* X, float* RK, float* RATE, float* COEF, float* OUT, float* XA, float* XS, float T, float TEMP) {
    testmech::calls().push_back(testmech::record("DIFUN", X, RK, RATE, COEF, OUT, XA, XS, T, TEMP));
    const CompiledMechanism& m = testmech::compiled().counts;
    // Rates come first because both loops below read them. With RK(1) = 0.1, XA(1) = 5 and COEF(2)
    // = 1, RATE(1) is 0.5 and XS(1) is 0.25.
    for (int j = 0; j < m.nrxn; ++j) RATE[j] = RK[j] * XA[0];
    for (int s = 0; s < m.nss; ++s) XS[s] = RATE[0] / (COEF[1] + 1.0F);
    for (int a = 0; a < m.nact; ++a) OUT[a] = -COEF[0] * XA[a] - (a < m.nrxn ? RATE[a] : 0.0F);
}

void BLDUP(float* X, float* RK, float* RATE, float* COEF, float* OUT, float* XA, float* XS, float T, float TEMP) {
    testmech::calls().push_back(testmech::record("BLDUP", X, RK, RATE, COEF, OUT, XA, XS, T, TEMP));
    const CompiledMechanism& m = testmech::compiled().counts;
    // Reads the rates an earlier DIFUN left in RATE; nothing is recomputed here.
    for (int b = 0; b < m.nbld; ++b) OUT[b] = RATE[b];
}

void PEDERV(float*, float*, float*, float*, float*, float*, float*, float, float) {}

void SXTRA(float* X, float* RK, float* RATE, float* COEF, float* OUT, float* XA, float* XS, float T, float TEMP) {
    testmech::calls().push_back(testmech::record("SXTRA", X, RK, RATE, COEF, OUT, XA, XS, T, TEMP));
}

const CompiledMechanism& compiledMechanism() {
    testmech::Compiled& c = testmech::compiled();
    // The spans are set again on every call because assigning to a vector can move its storage and
    // leave an old span dangling.
    c.counts.photolysisTargets = c.photolysisTargets;
    c.counts.rateTypes = c.rateTypes;
    c.counts.rateRefs = c.rateRefs;
    return c.counts;
}

}  // namespace kivo
