// The checked mechanism with every index assigned: model-file tables and the statements of the routines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "description.hpp"

namespace mechgen {

struct SpeciesOut {
    std::string name;
    SpeciesClass cls = SpeciesClass::Active;
    double init = 0.0;
    int x = 0;      // index in X
    int local = 0;  // index in XA, XS or the buildup list; X index for constant and other species
};

struct CoefOut {
    std::string name;
    double def = 0.0;
    CoefRole role = CoefRole::None;
};

struct SetOut {
    std::string name;
    int target = 0;  // COEF index
    std::vector<PhotPoint> points;
};

// One statement of a routine and the comment that names what it computes.
struct CodeLine {
    std::string stmt;
    std::string comment;
};

// A derivative or buildup production sum: the first term, then terms with their sign.
struct Sum {
    std::string lhs;
    std::vector<std::string> terms;  // terms[0] as written first; later ones begin "+ " or "- "
    std::string comment;
};

struct ReactionOut {
    std::string label;
    float rk = 0.0F;  // rate constant of the model file
    std::int16_t type = 3;
    std::int16_t rpidx = 0;
    std::vector<std::string> text;  // lines of at most 80 characters
};

struct Compiled {
    std::string model;
    std::string title;
    double defaultTemperature = 298.0;
    double tref = 298.0;
    int nspec = 0, nconst = 0, nbld = 0, noth = 0, nact = 0, nss = 0;
    int ncoef = 0, icfirst = 0, iclast = 0;
    int idil = 0, itemp = 0, im = 0;
    int igrowq = 0, igrowr = 0, indva = 0;  // growth quantity, its relative slope, first aloft value
    std::vector<SpeciesOut> species;  // in X order
    std::vector<CoefOut> coefs;       // COEF(1..ncoef)
    std::vector<double> constValues;  // COEF(icfirst..iclast)
    std::vector<SetOut> sets;
    std::vector<double> tableTemps;
    std::vector<int> tableCoefIndex;
    std::vector<std::vector<double>> tableValues;
    std::vector<float> rparm;
    std::vector<std::int16_t> itab;
    std::vector<ReactionOut> reactions;

    // Statements of the routines.
    std::vector<CodeLine> constr;
    std::vector<CodeLine> rates;
    std::vector<CodeLine> steady;
    std::vector<Sum> derivs;
    std::vector<Sum> bldup;
    int split = 0;  // derivative terms DIFUN writes before DIFN1 takes over (0: no DIFN1)

    // What the routines read and write, for the loader's comparison.
    std::vector<int> constantSpeciesRead, photolysisFactorsRead, yieldCoefficientsRead;
    std::vector<int> derivedCoefficients, derivedSpecies;
    int highestCoefRead = 0;
    int ncode = 0;
};

// Checks the description and assigns every index; errors go to diag (the result is then unusable).
Compiled compile(const Description& d, Diagnostics& diag);

}  // namespace mechgen
