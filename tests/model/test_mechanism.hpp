// A hand-written mechanism for the model tests, whose compiled counts a test sets to its model file.
//
// DIFUN records every call (time, temperature, the rate constants and coefficients it was given,
// where its array arguments point) and evaluates a small fixed scheme over the counts set:
// RATE(j) = RK(j) * XA(1), XS(s) = RATE(1) / (COEF(2) + 1), OUT(a) = -COEF(1) * XA(a) - RATE(a)
// (RATE(a) only for a reaction of that number). BLDUP gives OUT(b) = RATE(b); CONSTR sets
// COEF(5) = COEF(3) + 1.
#pragma once

#include <string>
#include <vector>

#include "model/mechanism.hpp"

namespace kivo::testmech {

struct Call {
    std::string routine;
    float T = 0.0F;
    float TEMP = 0.0F;
    std::vector<float> rk;    // RK(1..nrxn) at the call (empty when RK was not passed)
    std::vector<float> coef;  // COEF(1..20) at the call
    long xaOffset = -1;       // XA - X, -1 when not passed
    long xsOffset = -1;
    const float* rate = nullptr;
    const float* out = nullptr;
};

std::vector<Call>& calls();

// The counts and references compiledMechanism() reports; vectors back its spans.
struct Compiled {
    CompiledMechanism counts;
    std::vector<std::int16_t> photolysisTargets;
    std::vector<std::int16_t> rateTypes;
    std::vector<std::int16_t> rateRefs;
};
Compiled& compiled();

// No calls recorded; the counts of the FULL test model.
void reset();

}  // namespace kivo::testmech
