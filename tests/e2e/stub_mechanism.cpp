// A hand-written one-species mechanism under the model name KIVO77, for the start-up and header tests.
//
// Paired with the hand-written model file tests/e2e/data/KIVO77.MOD: one active species A, one
// reaction A -> (nothing) with a fixed constant, one named coefficient DIL (the dilution rate).
#include <cstdint>

#include "model/mechanism.hpp"

namespace kivo {
namespace {

constexpr std::int16_t kRateTypes[] = {3};
constexpr std::int16_t kRateRefs[] = {0};

}  // namespace

void CONSTR(float*, float*, float*, float*, float*, float*, float*, float, float) {}

void DIFUN(float*, float* RK, float* RATE, float* COEF, float* OUT, float* XA, float*, float, float) {
    RATE[0] = RK[0] * XA[0];
    OUT[0] = -COEF[0] * XA[0] - RATE[0];
}

void BLDUP(float*, float*, float*, float*, float*, float*, float*, float, float) {}

void PEDERV(float*, float*, float*, float*, float*, float*, float*, float, float) {}

void SXTRA(float*, float*, float*, float*, float*, float*, float*, float, float) {}

const CompiledMechanism& compiledMechanism() {
    static const CompiledMechanism m{
        .model = "KIVO77",
        .description = "placeholder: first-order decay of one species",
        .nspec = 1,
        .nconst = 0,
        .nbld = 0,
        .noth = 0,
        .nact = 1,
        .nss = 0,
        .nrxn = 1,
        .ncoef = 1,
        .icfirst = 2,
        .iclast = 1,
        .nphotk = 0,
        .idil = 1,
        .itemp = 0,
        .im = 0,
        .ncode = 2,
        .highestCoefRead = 1,
        .constantSpeciesRead = {},
        .photolysisTargets = {},
        .photolysisFactorsRead = {},
        .yieldCoefficientsRead = {},
        .derivedCoefficients = {},
        .derivedSpecies = {},
        .rateTypes = kRateTypes,
        .rateRefs = kRateRefs,
    };
    return m;
}

}  // namespace kivo
