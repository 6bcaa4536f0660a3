// The mechanism description as read from its text file, before any index is assigned.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace mechgen {

// Every message names the line it concerns; line 0 is the file as a whole.
struct Message {
    std::string file;
    int line = 0;
    std::string text;
};

class Diagnostics {
public:
    void error(const std::string& file, int line, std::string text) {
        errors_.push_back({file, line, std::move(text)});
    }
    bool ok() const { return errors_.empty(); }
    const std::vector<Message>& errors() const { return errors_; }

private:
    std::vector<Message> errors_;
};

enum class SpeciesClass { Constant, Buildup, Other, Active, Steady };

struct SpeciesDecl {
    std::string name;
    SpeciesClass cls = SpeciesClass::Active;
    double init = 0.0;  // constant species only
    int line = 0;
};

// Growth: the quantity whose relative slope GrowthRate receives while a table drives it; Aloft: the
// values aloft of the active species, one coefficient each, in their order.
enum class CoefRole { None, Dilution, SsLoss, Temperature, Light, PhotTarget, Derived, Growth, GrowthRate, Aloft };

struct CoefDecl {
    std::string name;
    double def = 0.0;
    CoefRole role = CoefRole::None;
    int line = 0;
};

// A constant coefficient of the model file: named in the description, or made for a numeric yield.
struct ConstDecl {
    std::string name;     // empty for a numeric yield
    std::string literal;  // the number as written
    double value = 0.0;
    int line = 0;
};

struct PhotPoint {
    double wavelength = 0.0;  // micrometres
    double value = 0.0;       // absorption cross-section x quantum yield, cm2
};

struct PhotSetDecl {
    std::string name;  // set name
    std::string coef;  // coefficient receiving the set's rate
    std::string file;  // data file as written (empty for inline data)
    std::vector<PhotPoint> points;
    int line = 0;
};

struct TableCoefDecl {
    std::string coef;
    std::vector<double> values;  // one per table temperature
    int line = 0;
};

// A number as written and its value.
struct Number {
    std::string text;
    double value = 0.0;
};

struct Reactant {
    std::string name;  // species, coefficient, or "hv"
    int count = 1;
};

struct Product {
    std::string species;
    bool plain = true;      // yield 1, written without a number
    bool numeric = false;   // yield given as a number
    Number yield;           // numeric yield, sign included
    std::string yieldCoef;  // yield given as a coefficient
};

enum class RateKind { Fix, Arr, Falloff, Same, RateOf, Table, Phot, Coef };

struct RateForm {
    RateKind kind = RateKind::Fix;
    std::vector<Number> numbers;                        // FIX, ARR, FALLOFF; the factor of RATEOF
    std::string ref;                                    // SAME/RATEOF reaction label, PHOT set, COEF name
    std::vector<std::string> factors;                   // further coefficient factors of PHOT
    std::string lightSet;                               // light-driven thermal: the set whose rate drives it
    std::vector<std::pair<Number, std::string>> table;  // TABLE: temperature, reaction label
    bool cgs = false;                                   // numbers in molecule-cm-s units
};

struct ReactionDecl {
    std::string label;
    std::vector<Reactant> reactants;
    std::vector<Product> products;
    RateForm rate;
    std::string text;  // the equation as the listing shows it
    int line = 0;
};

// A species reset (S = 0) is a Constant statement with a species target.
enum class LetKind { Constant, Copy, Fraction, Product, Sum, Complement, Balance, Increment };

struct LetDecl {
    LetKind kind = LetKind::Constant;
    std::string target;
    std::vector<std::string> names;  // operands in order (Increment: source species, coefficient)
    std::vector<Number> numbers;     // Constant/Fraction/Complement: the number; Balance: weights
    int line = 0;
};

struct Description {
    std::string file;  // path as given
    bool opened = false;
    std::string model;
    int modelLine = 0;
    std::string title;
    int titleLine = 0;
    double defaultTemperature = 298.0;
    double tref = 298.0;
    int split = 0;  // derivative terms after which DIFUN hands over to DIFN1 (0: never)
    std::string thirdBody;
    int thirdBodyLine = 0;
    std::vector<SpeciesDecl> species;  // in declaration order
    std::vector<CoefDecl> coefs;       // named variable coefficients in declaration order
    std::vector<ConstDecl> consts;     // named constant coefficients
    std::vector<PhotSetDecl> sets;
    std::vector<double> tableTemps;
    int tableTempsLine = 0;
    std::vector<TableCoefDecl> tableCoefs;
    std::vector<ReactionDecl> reactions;
    std::vector<LetDecl> lets;
    std::vector<std::string> dataFiles;  // files read besides the description
    std::set<std::string> unread;        // names on lines that could not be read
};

// Reads the description; every error goes to diag with its line.
Description readDescription(const std::string& path, Diagnostics& diag);

}  // namespace mechgen
