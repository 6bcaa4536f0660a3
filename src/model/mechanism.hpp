// The calling contract of the generated mechanism routines and the counts they were compiled for.
//
// The generator (tools/mechgen) writes these routines for one mechanism description, together
// with the model file, so that the two agree. The routines are straight-line arithmetic on the
// arrays they are given, addressed from 1 inside them as the mechanism is written; they keep no
// state. An array a routine does not use is passed as nullptr, a real it does not use as 0.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kivo {

// Capacities of the arrays handed to the routines (the program limits of the shared records);
// the generator refuses a mechanism beyond them and the generated code checks its indices against
// them when it is compiled.
namespace mechcap {
constexpr int SPECIES = 140;    // X
constexpr int REACTIONS = 400;  // RK, RATE
constexpr int COEFS = 1070;     // COEF
constexpr int NAMED = 920;      // named variable coefficients, the three light coefficients included
constexpr int LIGHTCOEFS = 3;   // #LIGHT1, #LIGHT2, #LIGHTSP, added by the loader for varying light
constexpr int ACTIVE = 64;      // XA, OUT of DIFUN
constexpr int BUILDUP = 30;     // OUT of BLDUP
constexpr int PHOTSETS = 24;
constexpr int WAVELENGTHS = 1000;  // points of one photolysis set
constexpr int RPARMS = 1200;
constexpr int ITABLE = 40;
constexpr int TTEMPS = 4;     // temperatures of the temperature table
constexpr int TCOEFS = 50;    // temperature-varying coefficients
constexpr int TEXTLINE = 80;  // one line of a reaction's text in the model file
}  // namespace mechcap

// The fixed roles of three coefficients in every mechanism.
constexpr int COEF_DILUTION = 1;  // first-order dilution of every active species
constexpr int COEF_SSLOSS = 2;    // added to every steady-state loss sum
constexpr int COEF_LIGHT = 4;     // factor of every photolysis-driven rate

// Derived coefficients and initial-concentration increments, once per calculation.
// Called as CONSTR(X, 0, 0, COEF, 0, 0, 0, T0, TEMP).
void CONSTR(float* X, float* RK, float* RATE, float* COEF, float* OUT, float* XA, float* XS, float T,
            float TEMP);
// Reaction rates, steady-state concentrations (into XS, a view of X) and the derivatives OUT of
// the active species XA.
void DIFUN(float* X, float* RK, float* RATE, float* COEF, float* OUT, float* XA, float* XS, float T,
           float TEMP);
// Production rates OUT of the buildup species from the rates of the last DIFUN call.
// Called as BLDUP(X, 0, RATE, COEF, OUT, 0, 0, T, TEMP).
void BLDUP(float* X, float* RK, float* RATE, float* COEF, float* OUT, float* XA, float* XS, float T,
           float TEMP);
// Analytic-Jacobian entry; empty (the solver differences the right-hand side).
void PEDERV(float* X, float* RK, float* RATE, float* COEF, float* OUT, float* XA, float* XS, float T,
            float TEMP);
// Extra output at output times; called as SXTRA(X, RK, RATE, COEF, YDOT, 0, 0, T, TEMP).
void SXTRA(float* X, float* RK, float* RATE, float* COEF, float* OUT, float* XA, float* XS, float T,
           float TEMP);

// What the routines were compiled for; the model loader compares it with the model file of the
// same model name. Indices are those of the arrays as the routines address them (from 1).
struct CompiledMechanism {
    std::string_view model;        // model name, at most 16 characters
    std::string_view description;  // the description the routines were generated from
    std::int16_t nspec = 0;
    std::int16_t nconst = 0;
    std::int16_t nbld = 0;
    std::int16_t noth = 0;
    std::int16_t nact = 0;
    std::int16_t nss = 0;
    std::int16_t nrxn = 0;
    std::int16_t ncoef = 0;    // named variable coefficients of the model file
    std::int16_t icfirst = 0;  // first constant coefficient
    std::int16_t iclast = 0;   // last constant coefficient (icfirst - 1 when there are none)
    std::int16_t nphotk = 0;
    std::int16_t idil = 0;
    std::int16_t itemp = 0;
    std::int16_t im = 0;
    std::int16_t ncode = 0;                               // statements generated
    std::int16_t highestCoefRead = 0;                     // highest COEF index any routine reads
    std::span<const std::int16_t> constantSpeciesRead;    // X indices DIFUN reads
    std::span<const std::int16_t> photolysisTargets;      // COEF receiving each set's rate, in set order
    std::span<const std::int16_t> photolysisFactorsRead;  // COEF indices read as photolysis rates
    std::span<const std::int16_t> yieldCoefficientsRead;  // COEF indices read as yields
    std::span<const std::int16_t> derivedCoefficients;    // COEF indices CONSTR writes
    std::span<const std::int16_t> derivedSpecies;         // X indices CONSTR writes
    std::span<const std::int16_t> rateTypes;              // RTYPE of each reaction as the statements treat it
    std::span<const std::int16_t> rateRefs;  // RPIDX the statements fix: types 0, 1, 7, 8; else 0
    // Which derivatives read each active species (directly or through rates and steady-state
    // species), and the groups of iteration-matrix columns that reach no common derivative, as
    // offsets from 0 into the lists of 1-based numbers: column j reaches columnRows[columnRowStart[j-1]]
    // up to columnRowStart[j], group g holds groupColumns[groupStart[g-1]] up to groupStart[g]. Empty
    // for a mechanism written by hand: the solver then differences one column at a time.
    std::span<const std::int16_t> columnRowStart{};
    std::span<const std::int16_t> columnRows{};
    std::span<const std::int16_t> groupStart{};
    std::span<const std::int16_t> groupColumns{};
};

const CompiledMechanism& compiledMechanism();

}  // namespace kivo
