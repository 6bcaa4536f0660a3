// Checks a mechanism description against the program's rules and limits, and turns it into the
// model-file tables and the statements of the mechanism routines.
#include "compile.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "model/mechanism.hpp"

namespace mechgen {
namespace {

// Air at 1 atm: M(T) = p / (kB T), molecule cm-3.
constexpr double kAtmPa = 101325.0;
constexpr double kBoltzmann = 1.380649e-23;  // J K-1
constexpr double kGasR = 0.0019872;          // kcal mol-1 K-1, as the rate forms use it

double airDensity(double t) { return kAtmPa / (kBoltzmann * t) * 1.0e-6; }

bool validName(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

std::string ix(const char* array, int i) { return std::string(array) + "(" + std::to_string(i) + ")"; }

std::string sci(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3G", v);
    return buf;
}

// Why a value cannot stand in the model file, whose reals are read in single precision (and
// whose tiny values the program flushes to zero); empty when it can.
std::string singleRange(double v) {
    if (std::isnan(v)) return "not a number";
    if (std::fabs(v) > FLT_MAX) return "more than single precision holds (3.4E+38)";
    if (v != 0.0 && std::fabs(v) < FLT_MIN) return "closer to 0 than single precision holds (1.2E-38); write 0 for none";
    return {};
}

// How a description begins its coefficients: the three with fixed roles at their places.
constexpr const char* kRoleHint =
    "begin the coefficients with COEF DIL 0 DILUTION, COEF SSMIN 1E-20 SSLOSS, a third COEF (the "
    "temperature, say) and COEF LIGHT 1 LIGHT; PHOTOLYSIS and DERIVED lines declare coefficients too";

// A number of a LET statement as a float literal, as written.
std::string floatLiteral(const std::string& t) {
    const bool real = t.find_first_of(".eE") != std::string::npos;
    return t + (real ? "F" : ".0F");
}

const char* className(SpeciesClass c) {
    switch (c) {
        case SpeciesClass::Constant:
            return "constant";
        case SpeciesClass::Buildup:
            return "buildup";
        case SpeciesClass::Other:
            return "other";
        case SpeciesClass::Active:
            return "active";
        case SpeciesClass::Steady:
            return "steady-state";
    }
    return "";
}

// Splits a reaction's text into lines of at most 80 characters, breaking before an operator.
std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find(' ', i + 1);
        while (j != std::string::npos && j + 1 < text.size() && text[j + 1] != '+' && text[j + 1] != '-' &&
               text[j + 1] != '=')
            j = text.find(' ', j + 1);
        const std::string piece = text.substr(i, j == std::string::npos ? std::string::npos : j - i);
        if (!cur.empty() && cur.size() + piece.size() > static_cast<std::size_t>(kivo::mechcap::TEXTLINE)) {
            lines.push_back(cur);
            cur = piece.substr(piece.find_first_not_of(' '));
        } else {
            cur += piece;
        }
        if (j == std::string::npos) break;
        i = j;
    }
    if (!cur.empty()) lines.push_back(cur);
    for (std::string& l : lines)
        if (l.size() > static_cast<std::size_t>(kivo::mechcap::TEXTLINE)) l.resize(kivo::mechcap::TEXTLINE);
    return lines;
}

// The rate constant of an Arrhenius reaction as the rate-constant routine computes it, in single precision.
float arrhenius(float a, float ea, float b, float t, float tref) {
    const float rt = t * 0.0019872F;
    const float e = std::exp(-(ea / rt));
    const float f = std::pow(t / tref, b);
    return f * a * e;
}

struct RxnInfo {
    int ss = 0;                        // steady-state number of the steady-state reactant (0: none)
    std::vector<std::string> factors;  // first-section factors, steady-state reactant left out
    bool hasStatement = true;
    bool catalytic = false;  // consumes and forms its steady-state reactant once each
};

class Compiler {
public:
    Compiler(const Description& d, Diagnostics& diag) : d_(d), diag_(diag) {}

    Compiled run() {
        c_.model = d_.model;
        c_.title = d_.title;
        c_.defaultTemperature = d_.defaultTemperature;
        c_.tref = d_.tref;
        header();
        speciesTable();
        coefTable();
        setTable();
        reactionLabels();
        for (std::size_t i = 0; i < d_.reactions.size(); ++i) reaction(static_cast<int>(i));
        constTable();
        temperatureTable();
        lets();
        if (diag_.ok()) steadyState();
        if (diag_.ok()) derivatives();
        limits();
        summary();
        return c_;
    }

private:
    void err(int line, const std::string& text) { diag_.error(d_.file, line, text); }
    // An error about a name, unless the name stands on a line that could not be read: then it is
    // a consequence of that line's error, which has been reported.
    void unknown(int line, const std::string& name, const std::string& text) {
        if (!d_.unread.count(name)) err(line, text);
    }
    // "what" names the value as the description writes it, e.g. "reaction R2: FIX 1E+40".
    bool inRange(int line, const std::string& what, double v) {
        const std::string why = singleRange(v);
        if (!why.empty()) err(line, what + " is " + why);
        return why.empty();
    }

    void header() {
        if (!d_.model.empty() && (d_.model.size() > 16 || !validName(d_.model)))
            err(d_.modelLine, "MODEL \"" + d_.model + "\" must be a name of at most 16 characters");
        if (d_.title.size() > 80)
            err(d_.titleLine, "TITLE is " + std::to_string(d_.title.size()) + " characters long, more than 80");
    }

    void speciesTable() {
        std::map<std::string, int> seen;
        const SpeciesClass order[] = {SpeciesClass::Constant, SpeciesClass::Buildup, SpeciesClass::Other,
                                      SpeciesClass::Active, SpeciesClass::Steady};
        for (const SpeciesDecl& s : d_.species) {
            if (!validName(s.name) || s.name.size() > 16 || s.name == "hv")
                err(s.line,
                    "species name \"" + s.name + "\" must be a name of at most 16 characters (not hv)");
            if (const auto [it, fresh] = seen.emplace(s.name, s.line); !fresh)
                err(s.line, "species " + s.name + " is declared twice (first on line " + std::to_string(it->second) +
                                ")");
            if (s.cls == SpeciesClass::Constant) inRange(s.line, "CONSTANT " + s.name + " " + sci(s.init), s.init);
        }
        int x = 0;
        for (SpeciesClass cls : order) {
            int local = 0;
            for (const SpeciesDecl& s : d_.species) {
                if (s.cls != cls || species_.count(s.name)) continue;
                ++x;
                ++local;
                const bool byX = cls == SpeciesClass::Constant || cls == SpeciesClass::Other;
                c_.species.push_back({s.name, cls, s.init, x, byX ? x : local});
                species_[s.name] = static_cast<int>(c_.species.size()) - 1;
            }
            (cls == SpeciesClass::Constant  ? c_.nconst
             : cls == SpeciesClass::Buildup ? c_.nbld
             : cls == SpeciesClass::Other   ? c_.noth
             : cls == SpeciesClass::Active  ? c_.nact
                                            : c_.nss) = local;
        }
        c_.nspec = x;
        if (c_.nact == 0 && d_.unread.empty()) err(0, "the mechanism has no active species");
        if (!d_.thirdBody.empty()) {
            const SpeciesOut* m = find(d_.thirdBody);
            if (m == nullptr)
                unknown(d_.thirdBodyLine, d_.thirdBody, "THIRDBODY " + d_.thirdBody + " is not a species");
            else if (m->cls != SpeciesClass::Constant)
                err(d_.thirdBodyLine, "THIRDBODY " + d_.thirdBody + " must be a constant species");
            else
                c_.im = m->x;
        }
    }

    const SpeciesOut* find(const std::string& name) const {
        const auto it = species_.find(name);
        return it == species_.end() ? nullptr : &c_.species[static_cast<std::size_t>(it->second)];
    }

    void coefTable() {
        for (const CoefDecl& k : d_.coefs) {
            if (!validName(k.name) || k.name.size() > 8)
                err(k.line, "coefficient name \"" + k.name + "\" must be a name of at most 8 characters");
            if (species_.count(k.name))
                err(k.line, "coefficient " + k.name +
                                " has the name of a species; calculation blocks could "
                                "not set it");
            if (coef_.count(k.name)) {
                duplicateCoef(k);
                continue;
            }
            if (k.role != CoefRole::PhotTarget && k.role != CoefRole::Derived)
                inRange(k.line, "COEF " + k.name + " " + sci(k.def), k.def);
            c_.coefs.push_back({k.name, k.def, k.role});
            coef_[k.name] = static_cast<int>(c_.coefs.size());
            coefLine_[k.name] = k.line;
        }
        c_.ncoef = static_cast<int>(c_.coefs.size());
        struct Fixed {
            CoefRole role;
            int index;
            const char* word;
        };
        const Fixed fixed[] = {{CoefRole::Dilution, kivo::COEF_DILUTION, "DILUTION"},
                               {CoefRole::SsLoss, kivo::COEF_SSLOSS, "SSLOSS"},
                               {CoefRole::Light, kivo::COEF_LIGHT, "LIGHT"}};
        const bool anyRole = std::any_of(d_.coefs.begin(), d_.coefs.end(), [](const CoefDecl& k) {
            return k.role == CoefRole::Dilution || k.role == CoefRole::SsLoss || k.role == CoefRole::Light;
        });
        if (!anyRole) {
            err(d_.modelLine, std::string("the coefficients with fixed roles are missing: ") + kRoleHint);
        } else {
            for (const Fixed& f : fixed) roleAt(f.role, f.index, f.word);
        }
        c_.idil = kivo::COEF_DILUTION;
        for (const CoefDecl& k : d_.coefs) {
            if (k.role != CoefRole::Temperature) continue;
            if (c_.itemp != 0) err(k.line, "a second TEMPERATURE coefficient");
            c_.itemp = coef_[k.name];
        }
        growthAndAloft();
        c_.icfirst = c_.ncoef + kivo::mechcap::LIGHTCOEFS + 1;
        for (const ConstDecl& k : d_.consts) {
            if (!validName(k.name) || k.name.size() > 8)
                err(k.line,
                    "constant coefficient name \"" + k.name + "\" must be a name of at most 8 characters");
            if (species_.count(k.name) || coef_.count(k.name) || const_.count(k.name)) {
                err(k.line, "constant coefficient " + k.name + " has the name of a species or coefficient");
                continue;
            }
            inRange(k.line, "CONST " + k.name + " " + k.literal, k.value);
            c_.constValues.push_back(k.value);
            const_[k.name] = c_.icfirst + static_cast<int>(c_.constValues.size()) - 1;
        }
    }

    // The coefficients the time-varying tables serve: the growth quantity and its relative slope
    // (both or neither), and one aloft value per active species.
    void growthAndAloft() {
        for (const CoefDecl& k : d_.coefs) {
            if (k.role == CoefRole::Aloft && c_.indva == 0) c_.indva = coef_[k.name];
            if (k.role != CoefRole::Growth && k.role != CoefRole::GrowthRate) continue;
            int& index = k.role == CoefRole::Growth ? c_.igrowq : c_.igrowr;
            if (index != 0) {
                err(k.line, std::string("a second ") + (k.role == CoefRole::Growth ? "GROWTH" : "GROWTHRATE") +
                                " coefficient");
            } else {
                index = coef_[k.name];
            }
        }
        if ((c_.igrowq == 0) != (c_.igrowr == 0)) err(0, "GROWTH and GROWTHRATE go together");
        const auto aloft = std::count_if(d_.coefs.begin(), d_.coefs.end(),
                                         [](const CoefDecl& k) { return k.role == CoefRole::Aloft; });
        if (aloft != 0 && aloft != c_.nact)
            err(0, "ALOFT names " + std::to_string(aloft) + " coefficients for " + std::to_string(c_.nact) +
                       " active species");
    }

    // A second declaration of a coefficient name. A photolysis set's coefficient takes no default:
    // every calculation starts it from the light (0 without a spectrum).
    void duplicateCoef(const CoefDecl& k) {
        const int first = coefLine_[k.name];
        const CoefDecl* set = nullptr;
        const CoefDecl* plain = nullptr;
        for (const CoefDecl& o : d_.coefs) {
            if (o.name != k.name) continue;
            if (o.role == CoefRole::PhotTarget && set == nullptr) set = &o;
            if (o.role == CoefRole::None && plain == nullptr) plain = &o;
        }
        if (set != nullptr && plain != nullptr) {
            std::string setName;
            for (const PhotSetDecl& ps : d_.sets)
                if (ps.coef == k.name && setName.empty()) setName = ps.name;
            err(plain->line, "coefficient " + k.name + " receives the rate of photolysis set " + setName + " (line " +
                                 std::to_string(set->line) +
                                 "), which the light gives every calculation (0 without a spectrum), so it takes "
                                 "no default; for a photolysis rate with a default, declare COEF " +
                                 k.name + " <value> without a set and give the reaction the rate COEF " + k.name +
                                 " with hv among its reactants");
            return;
        }
        err(k.line, "coefficient " + k.name + " is declared twice (first on line " + std::to_string(first) + ")");
    }

    // The coefficient with a fixed role: exactly one, at its index.
    void roleAt(CoefRole role, int index, const char* word) {
        const CoefDecl* first = nullptr;
        for (const CoefDecl& k : d_.coefs) {
            if (k.role != role) continue;
            if (first != nullptr) {
                err(k.line, std::string("a second COEF with the role ") + word + " (the first is on line " +
                                std::to_string(first->line) + ")");
                continue;
            }
            first = &k;
            if (coef_[k.name] != index)
                err(k.line, std::string("the ") + word + " coefficient must be coefficient " + std::to_string(index) +
                                ", it is coefficient " + std::to_string(coef_[k.name]) + ": " + kRoleHint);
        }
        if (first != nullptr) return;
        const int line = static_cast<int>(c_.coefs.size()) >= index
                             ? coefLine_[c_.coefs[static_cast<std::size_t>(index - 1)].name]
                             : d_.modelLine;
        err(line, "coefficient " + std::to_string(index) + " must have the role " + word + ", and no COEF has it: " +
                      kRoleHint);
    }

    // The COEF index of a coefficient read by a statement; 0 after an error.
    int coefRead(const std::string& name, int line, const std::string& what) {
        if (coef_.count(name)) return coef_[name];
        if (const_.count(name)) return const_[name];
        unknown(line, name, what + ": " + name + " is not a coefficient");
        return 0;
    }

    int yieldConst(const Number& n) {
        for (std::size_t i = 0; i < yieldValues_.size(); ++i)
            if (yieldValues_[i] == n.value) return yieldIndex_[i];
        yieldValues_.push_back(n.value);
        c_.constValues.push_back(n.value);
        yieldIndex_.push_back(c_.icfirst + static_cast<int>(c_.constValues.size()) - 1);
        return yieldIndex_.back();
    }

    void setTable() {
        for (const PhotSetDecl& s : d_.sets) {
            if (!validName(s.name) || s.name.size() > 8)
                err(s.line, "photolysis set name \"" + s.name + "\" must be a name of at most 8 characters");
            if (set_.count(s.name))
                err(s.line, "photolysis set " + s.name + " is declared twice (first on line " +
                                std::to_string(d_.sets[static_cast<std::size_t>(set_[s.name] - 1)].line) + ")");
            if (s.points.empty()) unknown(s.line, s.name, "photolysis set " + s.name + " has no data");
            if (s.points.size() > static_cast<std::size_t>(kivo::mechcap::WAVELENGTHS))
                err(s.line, "photolysis set " + s.name + " has " + std::to_string(s.points.size()) +
                                " wavelengths, more than the 1000 the program holds");
            for (std::size_t i = 0; i < s.points.size(); ++i) {
                if (i > 0 && !(s.points[i].wavelength > s.points[i - 1].wavelength)) {
                    err(s.line, "photolysis set " + s.name + ": the wavelengths must ascend (point " +
                                    std::to_string(i + 1) + ")");
                    break;
                }
                if (s.points[i].value < 0.0 || s.points[i].wavelength <= 0.0) {
                    err(s.line, "photolysis set " + s.name + ": negative value or wavelength (point " +
                                    std::to_string(i + 1) + ")");
                    break;
                }
                const std::string at = "photolysis set " + s.name + ": point " + std::to_string(i + 1);
                if (!inRange(s.line, at + " wavelength " + sci(s.points[i].wavelength), s.points[i].wavelength) ||
                    !inRange(s.line, at + " value " + sci(s.points[i].value), s.points[i].value))
                    break;
            }
            c_.sets.push_back({s.name, coef_.count(s.coef) ? coef_[s.coef] : 0, s.points});
            set_[s.name] = static_cast<int>(c_.sets.size());
        }
    }

    void reactionLabels() {
        for (std::size_t i = 0; i < d_.reactions.size(); ++i) {
            const ReactionDecl& r = d_.reactions[i];
            if (r.label.empty() || r.label.size() > 4 ||
                !std::all_of(r.label.begin(), r.label.end(), [](char ch) {
                    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
                }))
                err(r.line, "reaction label \"" + r.label + "\" must be 1 to 4 letters, digits or _");
            if (rxn_.count(r.label))
                err(r.line, "reaction label " + r.label + " is used twice (first on line " +
                                std::to_string(d_.reactions[static_cast<std::size_t>(rxn_[r.label] - 1)].line) + ")");
            rxn_.emplace(r.label, static_cast<int>(i) + 1);
            c_.reactions.push_back({r.label, 0.0F, 3, 0, textLines(r.text)});
        }
        info_.resize(d_.reactions.size());
    }

    // A reaction whose own constant the statements can use: fixed, Arrhenius, falloff or table.
    int ownConstant(const std::string& label, int line, const std::string& what, int self) {
        const auto it = rxn_.find(label);
        if (it == rxn_.end()) {
            unknown(line, label, what + " names reaction " + label + ", which does not exist");
            return 0;
        }
        const RateKind k = d_.reactions[static_cast<std::size_t>(it->second - 1)].rate.kind;
        if (it->second == self ||
            !(k == RateKind::Fix || k == RateKind::Arr || k == RateKind::Falloff || k == RateKind::Table)) {
            err(line,
                what + " must name another reaction with its own rate constant (FIX, ARR, FALLOFF, TABLE)");
            return 0;
        }
        return it->second;
    }

    void reaction(int i0) {
        const ReactionDecl& r = d_.reactions[static_cast<std::size_t>(i0)];
        const int i = i0 + 1;
        ReactionOut& out = c_.reactions[static_cast<std::size_t>(i0)];
        RxnInfo& inf = info_[static_cast<std::size_t>(i0)];
        const std::string what = "reaction " + r.label;
        const RateForm& f = r.rate;
        // A named coefficient as the photolysis rate itself: COEF J1 with hv among the reactants.
        const bool lightCoef =
            f.kind == RateKind::Coef && f.lightSet.empty() &&
            std::any_of(r.reactants.begin(), r.reactants.end(), [](const Reactant& re) { return re.name == "hv"; });
        const bool light = f.kind == RateKind::Phot || !f.lightSet.empty() || lightCoef;

        // Reactants: the species order of the statement is the order written.
        int order = 0;
        int hv = 0;
        std::vector<std::string> reactantFactors;
        for (const Reactant& re : r.reactants) {
            if (re.name == "hv") {
                hv += re.count;
                continue;
            }
            if (const SpeciesOut* s = find(re.name)) {
                switch (s->cls) {
                    case SpeciesClass::Buildup:
                    case SpeciesClass::Other:
                        err(r.line, what + ": " + re.name + " is of class " + className(s->cls) +
                                        "; the reaction rates never read " + className(s->cls) + " species");
                        break;
                    case SpeciesClass::Steady:
                        if (inf.ss != 0 || re.count > 1)
                            err(r.line, what + ": more than one steady-state reactant");
                        inf.ss = s->local;
                        break;
                    case SpeciesClass::Constant:
                        for (int k = 0; k < re.count; ++k) {
                            reactantFactors.push_back(ix("X", s->x));
                            constRead_.insert(s->x);
                        }
                        break;
                    case SpeciesClass::Active:
                        for (int k = 0; k < re.count; ++k) reactantFactors.push_back(ix("XA", s->local));
                        break;
                }
                order += re.count;
            } else if (coef_.count(re.name) || const_.count(re.name)) {
                const int k = coefRead(re.name, r.line, what);
                for (int n = 0; n < re.count; ++n) reactantFactors.push_back(ix("COEF", k));
            } else {
                unknown(r.line, re.name, what + ": unknown reactant " + re.name);
            }
        }
        if (light && hv != 1) err(r.line, what + ": a light-driven rate needs the reactant hv, once");
        if (!light && hv != 0)
            err(r.line, what + ": hv among the reactants of a thermal rate (use PHOT or LIGHT)");

        // Products.
        for (const Product& p : r.products) {
            const SpeciesOut* s = find(p.species);
            if (s == nullptr) {
                unknown(r.line, p.species, what + ": unknown product " + p.species);
                continue;
            }
            if (s->cls == SpeciesClass::Constant || s->cls == SpeciesClass::Other)
                err(r.line, what + ": " + p.species + " is of class " + className(s->cls) +
                                " and cannot be formed (its concentration is not integrated)");
            if (!p.yieldCoef.empty()) {
                const int k = coefRead(p.yieldCoef, r.line, what + " yield");
                if (k) yieldRead_.insert(k);
            }
        }

        // The rate factor, by form.
        std::string lead;
        std::vector<std::string> trail;
        // Molecule-cm-s constants to ppm and minutes, for a reaction of this order.
        const double scale = f.cgs ? 60.0 * std::pow(airDensity(d_.tref) * 1.0e-6, order - 1) : 1.0;
        const bool numbersFit = rateNumbers(r, scale);
        switch (f.kind) {
            case RateKind::Fix:
            case RateKind::Arr: {
                lead = ix("RK", i);
                const double b = 1.0 - order;
                if (f.kind == RateKind::Fix && (!f.cgs || order == 1)) {
                    out.type = 3;
                    out.rk = static_cast<float>(f.numbers[0].value * scale);
                } else {
                    out.type = 4;
                    const double a = f.numbers[0].value * scale;
                    const double ea = f.kind == RateKind::Fix ? 0.0
                                      : f.cgs                 ? f.numbers[1].value * kGasR
                                                              : f.numbers[1].value;
                    const double bb = f.cgs ? b : f.kind == RateKind::Fix ? 0.0 : f.numbers[2].value;
                    out.rpidx = addParms({a, ea, bb});
                    out.rk =
                        arrhenius(static_cast<float>(a), static_cast<float>(ea), static_cast<float>(bb),
                                  static_cast<float>(d_.defaultTemperature), static_cast<float>(d_.tref));
                }
                break;
            }
            case RateKind::Falloff: {
                lead = ix("RK", i);
                out.type = 5;
                std::vector<double> p;
                for (const Number& n : f.numbers) p.push_back(n.value);
                out.rpidx = addParms(p);
                out.rk = falloff(p);
                break;
            }
            case RateKind::Table:
                lead = ix("RK", i);
                out.type = 6;
                tables_.push_back(i0);
                break;
            case RateKind::Same:
                out.type = 0;
                out.rpidx = static_cast<std::int16_t>(ownConstant(f.ref, r.line, what + " SAME", i));
                lead = ix("RK", out.rpidx);
                break;
            case RateKind::RateOf:
                out.type = 1;
                out.rpidx = static_cast<std::int16_t>(ownConstant(f.ref, r.line, what + " RATEOF", i));
                out.rk = static_cast<float>(f.numbers[0].value);
                lead = ix("RK", i);
                trail.push_back(ix("RK", out.rpidx));
                break;
            case RateKind::Phot: {
                out.type = 7;
                const auto it = set_.find(f.ref);
                if (it == set_.end()) {
                    unknown(r.line, f.ref, what + ": PHOT " + f.ref + " is not a photolysis set");
                    break;
                }
                out.rpidx = static_cast<std::int16_t>(it->second);
                const int p = c_.sets[static_cast<std::size_t>(it->second - 1)].target;
                photRead_.insert(p);
                lead = ix("COEF", p);
                trail.push_back(ix("COEF", kivo::COEF_LIGHT));
                for (const std::string& fac : f.factors)
                    trail.push_back(ix("COEF", coefRead(fac, r.line, what)));
                break;
            }
            case RateKind::Coef:
                out.type = 8;
                if (!coef_.count(f.ref)) {
                    unknown(r.line, f.ref, what + ": COEF " + f.ref + " is not a named variable coefficient");
                    break;
                }
                out.rpidx = static_cast<std::int16_t>(coef_[f.ref]);
                out.rk = static_cast<float>(c_.coefs[static_cast<std::size_t>(out.rpidx - 1)].def);
                lead = ix("COEF", out.rpidx);
                if (lightCoef) trail.push_back(ix("COEF", kivo::COEF_LIGHT));
                break;
        }
        if (!f.lightSet.empty()) {
            const auto it = set_.find(f.lightSet);
            if (it == set_.end()) {
                unknown(r.line, f.lightSet, what + ": LIGHT " + f.lightSet + " is not a photolysis set");
            } else {
                const int p = c_.sets[static_cast<std::size_t>(it->second - 1)].target;
                photRead_.insert(p);
                trail.push_back(ix("COEF", kivo::COEF_LIGHT));
                trail.push_back(ix("COEF", p));
            }
        }
        if (numbersFit &&
            (f.kind == RateKind::Arr || f.kind == RateKind::Falloff || (f.kind == RateKind::Fix && out.type == 4)))
            defaultConstant(r, out.rk);
        inf.factors.push_back(lead);
        inf.factors.insert(inf.factors.end(), reactantFactors.begin(), reactantFactors.end());
        inf.factors.insert(inf.factors.end(), trail.begin(), trail.end());
        inf.hasStatement = !(inf.ss != 0 && inf.factors.size() == 1);
    }

    // The numbers of a rate form: no negative rate constant, and each as the model file holds it
    // (after the conversion from molecule-cm-s units, which is checked too).
    // False when one was reported.
    bool rateNumbers(const ReactionDecl& r, double scale) {
        const RateForm& f = r.rate;
        const std::string what = "reaction " + r.label + ": ";
        bool ok = true;
        auto nonNegative = [&](std::size_t k, const char* name) {
            if (f.numbers[k].value >= 0.0) return true;
            err(r.line, what + name + " " + f.numbers[k].text + " is negative; a rate constant cannot be");
            return ok = false;
        };
        // A number given in molecule-cm-s units counts as the model file holds it, converted.
        auto fits = [&](std::size_t k, const char* name, bool converted) {
            const Number& n = f.numbers[k];
            if (!converted || scale == 1.0) {
                ok = inRange(r.line, what + name + " " + n.text, n.value) && ok;
                return;
            }
            const std::string why = singleRange(n.value * scale);
            if (why.empty()) return;
            err(r.line, what + name + " " + n.text + " is " + sci(n.value * scale) + " in ppm and minutes, " + why);
            ok = false;
        };
        switch (f.kind) {
            case RateKind::Fix:
                if (nonNegative(0, "FIX")) fits(0, "FIX", true);
                break;
            case RateKind::Arr:
                if (nonNegative(0, "ARR's A")) fits(0, "ARR's A", true);
                fits(1, f.cgs ? "ARR's E/R" : "ARR's EA", false);
                if (f.numbers.size() > 2) fits(2, "ARR's B", false);
                break;
            case RateKind::Falloff: {
                const char* names[] = {"A0", "EA0", "B0", "AINF", "EAINF", "BINF", "F", "N"};
                for (std::size_t k = 0; k < f.numbers.size(); ++k)
                    if ((k != 0 && k != 3) || nonNegative(k, names[k])) fits(k, names[k], false);
                break;
            }
            case RateKind::RateOf:
                if (nonNegative(0, "RATEOF's factor")) fits(0, "RATEOF's factor", false);
                break;
            case RateKind::Table:
                for (const auto& [t, label] : f.table) inRange(r.line, what + "TABLE temperature " + t.text, t.value);
                break;
            default:
                break;
        }
        return ok;
    }

    // The rate constant the model file carries, computed at the default temperature: a form whose
    // numbers are fine one by one may still leave single precision there.
    void defaultConstant(const ReactionDecl& r, float rk) {
        const RateForm& f = r.rate;
        const std::string what = "reaction " + r.label + ": its rate constant at the default temperature (" +
                                 sci(d_.defaultTemperature) + " K) ";
        const bool arr = f.kind == RateKind::Arr;
        const std::string unit = !arr ? "" : f.cgs ? " (E/R is in K)" : " (EA is in kcal/mol)";
        if (!std::isfinite(rk))
            err(r.line, what + (std::isnan(rk) ? "does not evaluate" : "is more than single precision holds") + unit);
        else if (rk == 0.0F && f.numbers[0].value > 0.0 && f.kind != RateKind::Falloff)
            err(r.line, what + "is 0 in single precision" + unit);
        else if (rk != 0.0F && std::fabs(rk) < FLT_MIN)
            err(r.line, what + "is " + sci(rk) + ", closer to 0 than single precision holds" + unit);
    }

    std::int16_t addParms(const std::vector<double>& p) {
        const auto first = static_cast<std::int16_t>(c_.rparm.size() + 1);
        for (double v : p) c_.rparm.push_back(static_cast<float>(v));
        return first;
    }

    float falloff(const std::vector<double>& p) const {
        const float t = static_cast<float>(d_.defaultTemperature);
        const float tr = static_cast<float>(d_.tref);
        float k0 =
            arrhenius(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]), t, tr);
        if (c_.im > 0) {
            const float m = static_cast<float>(c_.species[static_cast<std::size_t>(c_.im - 1)].init);
            if (m == 0.0F) return 0.0F;
            k0 *= m;
        }
        const float kinf =
            arrhenius(static_cast<float>(p[3]), static_cast<float>(p[4]), static_cast<float>(p[5]), t, tr);
        const float ratio = k0 / kinf;
        const float lg = std::log(ratio) * 0.43429F / static_cast<float>(p[7]);
        const float g = std::pow(static_cast<float>(p[6]), 1.0F / (1.0F + lg * lg));
        return k0 / (1.0F + ratio) * g;
    }

    // Numeric yields become constant coefficients after the named ones; then the table reactions.
    void constTable() {
        for (std::size_t i = 0; i < d_.reactions.size(); ++i)
            for (const Product& p : d_.reactions[i].products)
                if (p.numeric && !p.plain &&
                    inRange(d_.reactions[i].line, "reaction " + d_.reactions[i].label + ": the yield " + p.yield.text,
                            p.yield.value))
                    yieldRead_.insert(yieldConst(p.yield));
        c_.iclast = c_.icfirst + static_cast<int>(c_.constValues.size()) - 1;
        for (int i0 : tables_) {
            const ReactionDecl& r = d_.reactions[static_cast<std::size_t>(i0)];
            ReactionOut& out = c_.reactions[static_cast<std::size_t>(i0)];
            const int i = i0 + 1;
            out.rpidx = static_cast<std::int16_t>(c_.itab.size() + 1);
            c_.itab.push_back(static_cast<std::int16_t>(c_.rparm.size() + 1));
            c_.itab.push_back(static_cast<std::int16_t>(r.rate.table.size()));
            double last = 0.0;
            std::vector<int> refs;
            for (const auto& [temp, label] : r.rate.table) {
                if (!refs.empty() && !(temp.value > last))
                    err(r.line, "reaction " + r.label + ": the TABLE temperatures must ascend");
                last = temp.value;
                c_.rparm.push_back(static_cast<float>(temp.value));
                const int ref = ownConstant(label, r.line, "reaction " + r.label + " TABLE", i);
                // The loader computes a table reaction from the constants read before it.
                if (ref > i)
                    err(r.line, "reaction " + r.label + ": TABLE reaction " + label + " must come before it");
                refs.push_back(ref);
            }
            for (int ref : refs) c_.itab.push_back(static_cast<std::int16_t>(ref));
            out.rk = tableValue(r, refs);
        }
        for (std::size_t i = 0; i < d_.reactions.size(); ++i) {
            ReactionOut& out = c_.reactions[i];
            if (out.type == 0 && out.rpidx > 0)
                out.rk = c_.reactions[static_cast<std::size_t>(out.rpidx - 1)].rk;
        }
    }

    float tableValue(const ReactionDecl& r, const std::vector<int>& refs) const {
        const float t = static_cast<float>(d_.defaultTemperature);
        for (std::size_t j = 0; j < refs.size(); ++j) {
            if (refs[j] == 0) return 0.0F;
            const float tj = static_cast<float>(r.rate.table[j].first.value);
            const float kj = c_.reactions[static_cast<std::size_t>(refs[j] - 1)].rk;
            if (tj == t) return kj;
            if (tj > t) {
                if (j == 0) return kj;
                const float tp = static_cast<float>(r.rate.table[j - 1].first.value);
                const float kp = c_.reactions[static_cast<std::size_t>(refs[j - 1] - 1)].rk;
                return (kj - kp) * (t - tp) / (tj - tp) + kp;
            }
        }
        return refs.empty() || refs.back() == 0 ? 0.0F
                                                : c_.reactions[static_cast<std::size_t>(refs.back() - 1)].rk;
    }

    void temperatureTable() {
        c_.tableTemps = d_.tableTemps;
        for (std::size_t k = 1; k < d_.tableTemps.size(); ++k)
            if (!(d_.tableTemps[k] > d_.tableTemps[k - 1])) err(d_.tableTempsLine, "the TEMPS must ascend");
        for (double t : d_.tableTemps) inRange(d_.tableTempsLine, "TEMPS " + sci(t), t);
        if (d_.tableTemps.size() > static_cast<std::size_t>(kivo::mechcap::TTEMPS))
            err(d_.tableTempsLine, "more than 4 TEMPS");
        std::set<int> seen;
        for (const TableCoefDecl& t : d_.tableCoefs) {
            if (d_.tableTemps.empty()) {
                err(t.line, "TCOEF " + t.coef + " without a TEMPS line");
                continue;
            }
            if (!coef_.count(t.coef)) {
                unknown(t.line, t.coef, "TCOEF " + t.coef + " is not a named variable coefficient");
                continue;
            }
            for (double v : t.values) inRange(t.line, "TCOEF " + t.coef + " " + sci(v), v);
            const int k = coef_[t.coef];
            const CoefRole role = c_.coefs[static_cast<std::size_t>(k - 1)].role;
            if (role == CoefRole::Derived || role == CoefRole::PhotTarget || role == CoefRole::Temperature)
                err(t.line, "TCOEF " + t.coef + " is derived, a photolysis rate or the temperature itself");
            if (!seen.insert(k).second) err(t.line, "TCOEF " + t.coef + " given twice");
            if (t.values.size() != d_.tableTemps.size())
                err(t.line, "TCOEF " + t.coef + " needs one value per table temperature (" +
                                std::to_string(d_.tableTemps.size()) + ")");
            c_.tableCoefIndex.push_back(k);
            c_.tableValues.push_back(t.values);
        }
        if (c_.tableCoefIndex.size() > static_cast<std::size_t>(kivo::mechcap::TCOEFS))
            err(0, "more than 50 temperature-varying coefficients");
    }

    void lets() {
        std::set<int> assigned;
        for (const LetDecl& l : d_.lets) {
            const std::string what = "LET " + l.target;
            // CONSTR computes in single precision with these numbers as float literals.
            for (const Number& n : l.numbers) inRange(l.line, what + ": " + n.text, n.value);
            const SpeciesOut* target = find(l.target);
            std::string stmt;
            if (target != nullptr) {
                if (target->cls == SpeciesClass::Steady)
                    err(l.line, what + ": steady-state species are computed, not set");
                const std::string x = ix("X", target->x);
                if (l.kind == LetKind::Increment) {
                    const SpeciesOut* src = find(l.names[0]);
                    if (src == nullptr) {
                        unknown(l.line, l.names[0], what + ": " + l.names[0] + " is not a species");
                        continue;
                    }
                    const int k = letOperand(l.names[1], l, assigned);
                    stmt = x + " = " + x + " + " + ix("X", src->x) + " * " + ix("COEF", k);
                } else if (l.kind == LetKind::Constant && l.numbers[0].value == 0.0) {
                    stmt = x + " = 0.0F";
                } else {
                    err(l.line, what + ": a species is set only as S = S + T * A or S = 0");
                    continue;
                }
                c_.derivedSpecies.push_back(target->x);
                c_.constr.push_back({stmt, l.target});
                continue;
            }
            if (!coef_.count(l.target) ||
                c_.coefs[static_cast<std::size_t>(coef_[l.target] - 1)].role != CoefRole::Derived) {
                if (!coef_.count(l.target))
                    unknown(l.line, l.target, what + ": the target must be a species or a DERIVED coefficient");
                else
                    err(l.line, what + ": the target must be a species or a DERIVED coefficient");
                continue;
            }
            const int t = coef_[l.target];
            if (l.kind == LetKind::Increment) {
                err(l.line, what + ": S = S + T * A is for species");
                continue;
            }
            std::vector<int> k;
            for (const std::string& n : l.names) k.push_back(letOperand(n, l, assigned));
            const std::string c = ix("COEF", t);
            switch (l.kind) {
                case LetKind::Constant:
                    stmt = c + " = " + floatLiteral(l.numbers[0].text);
                    break;
                case LetKind::Copy:
                    stmt = c + " = " + ix("COEF", k[0]);
                    break;
                case LetKind::Fraction:
                    stmt = c + " = " + ix("COEF", k[0]) + " * " + floatLiteral(l.numbers[0].text);
                    break;
                case LetKind::Complement:
                    stmt = c + " = " + floatLiteral(l.numbers[0].text) + " - " + ix("COEF", k[0]);
                    break;
                case LetKind::Product:
                case LetKind::Sum: {
                    stmt = c + " = " + ix("COEF", k[0]);
                    for (std::size_t n = 1; n < k.size(); ++n)
                        stmt += std::string(l.kind == LetKind::Sum ? " + " : " * ") + ix("COEF", k[n]);
                    break;
                }
                case LetKind::Balance: {
                    stmt = c + " = " + ix("COEF", k[0]);
                    for (std::size_t n = 1; n < k.size(); ++n) {
                        const Number& w = l.numbers[n - 1];
                        stmt += " - " + (w.value == 1.0 ? std::string() : floatLiteral(w.text) + " * ") +
                                ix("COEF", k[n]);
                    }
                    break;
                }
                case LetKind::Increment:
                    break;
            }
            if (!assigned.insert(t).second) err(l.line, what + ": the coefficient is assigned twice");
            c_.derivedCoefficients.push_back(t);
            c_.constr.push_back({stmt, l.target});
        }
        for (std::size_t k = 0; k < c_.coefs.size(); ++k)
            if (c_.coefs[k].role == CoefRole::Derived && !assigned.count(static_cast<int>(k) + 1))
                unknown(coefLine_[c_.coefs[k].name], c_.coefs[k].name,
                        "DERIVED " + c_.coefs[k].name + " has no LET statement");
    }

    int letOperand(const std::string& name, const LetDecl& l, const std::set<int>& assigned) {
        if (find(name) != nullptr) {
            err(l.line, "LET " + l.target + ": " + name + " is a species; only coefficients are combined");
            return 0;
        }
        const int k = coefRead(name, l.line, "LET " + l.target);
        if (k && coef_.count(name) && c_.coefs[static_cast<std::size_t>(k - 1)].role == CoefRole::Derived &&
            !assigned.count(k))
            err(l.line,
                "LET " + l.target + ": derived coefficient " + name + " is used before its LET statement");
        if (k) letRead_.insert(k);
        return k;
    }

    std::string yieldTerm(int j, const Product& p) {
        std::string t = ix("RATE", j);
        if (p.yieldCoef.size())
            t += " * " + ix("COEF", coefRead(p.yieldCoef, 0, ""));
        else if (!p.plain)
            t += " * " + ix("COEF", yieldConst(p.yield));
        return t;
    }

    void steadyState() {
        // Rate statements first, in reaction order.
        for (std::size_t i = 0; i < d_.reactions.size(); ++i) {
            const RxnInfo& inf = info_[i];
            const std::string comment = d_.reactions[i].label + ": " + d_.reactions[i].text;
            if (!inf.hasStatement) {
                c_.rates.push_back(
                    {"", comment + " (" + inf.factors[0] + " times the steady-state species)"});
                continue;
            }
            std::string s = ix("RATE", static_cast<int>(i) + 1) + " = " + inf.factors[0];
            for (std::size_t k = 1; k < inf.factors.size(); ++k) s += " * " + inf.factors[k];
            c_.rates.push_back({s, comment});
        }
        // Production of each steady-state species, its dependencies, and the catalytic reactions.
        const int nss = c_.nss;
        std::vector<std::vector<std::pair<int, const Product*>>> prod(static_cast<std::size_t>(nss) + 1);
        std::vector<std::set<int>> needs(static_cast<std::size_t>(nss) + 1);
        std::vector<std::vector<int>> needsVia(static_cast<std::size_t>(nss) + 1);
        for (std::size_t i = 0; i < d_.reactions.size(); ++i) {
            const ReactionDecl& r = d_.reactions[i];
            RxnInfo& inf = info_[i];
            std::map<int, std::vector<const Product*>> formed;
            for (const Product& p : r.products) {
                const SpeciesOut* s = find(p.species);
                if (s && s->cls == SpeciesClass::Steady) formed[s->local].push_back(&p);
            }
            for (const auto& [s, ps] : formed) {
                if (s == inf.ss) {
                    if (ps.size() == 1 && ps[0]->plain) {
                        inf.catalytic = true;
                        continue;
                    }
                    err(r.line,
                        "reaction " + r.label + " consumes and forms steady-state species " + ssName(s) +
                            " in different amounts: its production would need a rate that is not final yet");
                    continue;
                }
                for (const Product* p : ps)
                    prod[static_cast<std::size_t>(s)].push_back({static_cast<int>(i) + 1, p});
                if (inf.ss != 0 && needs[static_cast<std::size_t>(s)].insert(inf.ss).second)
                    needsVia[static_cast<std::size_t>(s)].push_back(static_cast<int>(i));
            }
        }
        // Order: each species after those whose loss reactions produce it; ties by declaration order.
        std::vector<int> order;
        std::vector<bool> done(static_cast<std::size_t>(nss) + 1, false);
        while (static_cast<int>(order.size()) < nss) {
            int next = 0;
            for (int s = 1; s <= nss && next == 0; ++s) {
                if (done[static_cast<std::size_t>(s)]) continue;
                bool ready = true;
                for (int n : needs[static_cast<std::size_t>(s)])
                    ready = ready && done[static_cast<std::size_t>(n)];
                if (ready) next = s;
            }
            if (next == 0) {
                for (int s = 1; s <= nss; ++s) {
                    if (done[static_cast<std::size_t>(s)]) continue;
                    for (int i0 : needsVia[static_cast<std::size_t>(s)]) {
                        const int n = info_[static_cast<std::size_t>(i0)].ss;
                        if (done[static_cast<std::size_t>(n)]) continue;
                        const ReactionDecl& r = d_.reactions[static_cast<std::size_t>(i0)];
                        err(r.line, "steady-state species " + ssName(s) + " is formed by reaction " +
                                        r.label + ", whose rate is not final before steady-state species " +
                                        ssName(n) + ", which depends on " + ssName(s) + " in turn");
                    }
                }
                return;
            }
            done[static_cast<std::size_t>(next)] = true;
            order.push_back(next);
        }
        for (int s : order) {
            std::vector<std::string> p;
            for (const auto& [j, prd] : prod[static_cast<std::size_t>(s)]) p.push_back(yieldTerm(j, *prd));
            std::string l = ix("COEF", kivo::COEF_SSLOSS);
            std::vector<int> losses;
            for (std::size_t i = 0; i < d_.reactions.size(); ++i) {
                const RxnInfo& inf = info_[i];
                if (inf.ss != s) continue;
                losses.push_back(static_cast<int>(i) + 1);
                if (!inf.catalytic)
                    l += " + " + (inf.hasStatement ? ix("RATE", static_cast<int>(i) + 1) : inf.factors[0]);
            }
            std::string num = p.empty() ? "0.0F" : p[0];
            for (std::size_t k = 1; k < p.size(); ++k) num += " + " + p[k];
            if (p.size() > 1) num = "(" + num + ")";
            const std::string xs = ix("XS", s);
            c_.steady.push_back({xs + " = " + num + " / (" + l + ")", ssName(s)});
            for (int j : losses) {
                const RxnInfo& inf = info_[static_cast<std::size_t>(j - 1)];
                const std::string rate = ix("RATE", j);
                c_.steady.push_back({rate + " = " + (inf.hasStatement ? rate : inf.factors[0]) + " * " + xs,
                                     d_.reactions[static_cast<std::size_t>(j - 1)].label});
            }
        }
    }

    std::string ssName(int s) const {
        for (const SpeciesOut& sp : c_.species)
            if (sp.cls == SpeciesClass::Steady && sp.local == s) return sp.name;
        return "?";
    }

    void derivatives() {
        int terms = 0;
        for (const SpeciesOut& sp : c_.species) {
            if (sp.cls != SpeciesClass::Active && sp.cls != SpeciesClass::Buildup) continue;
            const bool active = sp.cls == SpeciesClass::Active;
            Sum sum{ix("OUT", sp.local), {}, sp.name};
            if (active)
                sum.terms.push_back("-" + ix("COEF", kivo::COEF_DILUTION) + " * " + ix("XA", sp.local));
            for (std::size_t i = 0; i < d_.reactions.size(); ++i) {
                const ReactionDecl& r = d_.reactions[i];
                const int j = static_cast<int>(i) + 1;
                if (active)
                    for (const Reactant& re : r.reactants)
                        if (re.name == sp.name)
                            for (int k = 0; k < re.count; ++k) sum.terms.push_back("- " + ix("RATE", j));
                for (const Product& p : r.products)
                    if (p.species == sp.name)
                        sum.terms.push_back((sum.terms.empty() ? "" : "+ ") + yieldTerm(j, p));
            }
            if (active) {
                terms += static_cast<int>(sum.terms.size());
                c_.derivs.push_back(sum);
            } else {
                if (sum.terms.empty()) sum.terms.push_back("0.0F");
                c_.bldup.push_back(sum);
            }
        }
        c_.split = d_.split > 0 && d_.split < terms ? d_.split : 0;
    }

    void limits() {
        namespace cap = kivo::mechcap;
        auto over = [&](int n, int limit, const std::string& what) {
            if (n > limit)
                err(0,
                    what + ": " + std::to_string(n) + ", more than the program's " + std::to_string(limit));
        };
        over(c_.nspec, cap::SPECIES, "species");
        over(c_.nact, cap::ACTIVE, "active species");
        over(c_.nbld, cap::BUILDUP, "buildup species");
        over(static_cast<int>(d_.reactions.size()), cap::REACTIONS, "reactions");
        over(c_.ncoef, cap::NAMED - cap::LIGHTCOEFS,
             "named coefficients (three more are added for time-of-day light)");
        over(c_.iclast, cap::COEFS, "highest constant coefficient index");
        over(static_cast<int>(c_.sets.size()), cap::PHOTSETS, "photolysis sets");
        over(static_cast<int>(c_.rparm.size()), cap::RPARMS, "rate parameters");
        over(static_cast<int>(c_.itab.size()), cap::ITABLE, "temperature-table entries");
    }

    void summary() {
        c_.constantSpeciesRead.assign(constRead_.begin(), constRead_.end());
        c_.photolysisFactorsRead.assign(photRead_.begin(), photRead_.end());
        c_.yieldCoefficientsRead.assign(yieldRead_.begin(), yieldRead_.end());
        std::sort(c_.derivedCoefficients.begin(), c_.derivedCoefficients.end());
        std::sort(c_.derivedSpecies.begin(), c_.derivedSpecies.end());
        c_.derivedSpecies.erase(std::unique(c_.derivedSpecies.begin(), c_.derivedSpecies.end()),
                                c_.derivedSpecies.end());
        int high = kivo::COEF_DILUTION;
        if (c_.nss > 0) high = std::max(high, kivo::COEF_SSLOSS);
        if (!photRead_.empty()) high = std::max(high, kivo::COEF_LIGHT);
        for (const std::set<int>* s : {&photRead_, &yieldRead_, &letRead_})
            if (!s->empty()) high = std::max(high, *s->rbegin());
        for (const RxnInfo& inf : info_)
            for (const std::string& f : inf.factors)
                if (f.rfind("COEF(", 0) == 0) high = std::max(high, std::stoi(f.substr(5)));
        c_.highestCoefRead = high;
        int n = static_cast<int>(c_.constr.size() + c_.steady.size() + c_.derivs.size() + c_.bldup.size());
        for (const CodeLine& l : c_.rates) n += l.stmt.empty() ? 0 : 1;
        c_.ncode = n;
    }

    const Description& d_;
    Diagnostics& diag_;
    Compiled c_;
    std::map<std::string, int> species_, coef_, const_, set_, rxn_, coefLine_;
    std::vector<RxnInfo> info_;
    std::vector<int> tables_;
    std::vector<double> yieldValues_;
    std::vector<int> yieldIndex_;
    std::set<int> constRead_, photRead_, yieldRead_, letRead_;
};

}  // namespace

Compiled compile(const Description& d, Diagnostics& diag) { return Compiler(d, diag).run(); }

}  // namespace mechgen
