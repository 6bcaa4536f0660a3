// The shipped mechanism KIVO77 (CB4 with chamber effects) against its sources: the reference rate
// constants, the published equations and the photolysis sanity values of the reference data.
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "harness.hpp"

namespace {

using mechtest::Arrays;
using mechtest::near;

using mechtest::modelFile;

// ppm per molecule cm-3 of air at 1 atm: 1e-6 M(T), M = p / (kB T).
double ppm(double t) { return 1.0e-6 * 101325.0 / (1.380649e-23 * t) * 1.0e-6; }

struct Reference {
    int number = 0;
    std::string wrf, form;
    int order = 0;
    double a = 0, eoverr = 0, k298 = 0;
};

std::vector<Reference> references() {
    std::vector<Reference> v;
    std::ifstream f(std::string(KIVO_TEST_DATA) + "/cb4_reference.txt");
    for (std::string line; std::getline(f, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        Reference r;
        std::string a, e, k;
        in >> r.number >> r.wrf >> r.order >> r.form >> a >> e >> k;
        if (r.form != "PHOT") {
            r.a = std::stod(a);
            r.eoverr = std::stod(e);
            r.k298 = std::stod(k);
        }
        v.push_back(r);
    }
    return v;
}

// The rate constant reaction i of the model file gives at temperature t, by the rate-constant forms.
double modelConstant(const mechtest::ModelFile& f, int i, float t) {
    const int type = f.rtype.at(static_cast<std::size_t>(i - 1));
    if (type == 3) return f.rk.at(static_cast<std::size_t>(i - 1));
    EXPECT_EQ(type, 4) << "reaction " << i;
    return mechtest::arrheniusFromFile(f, i, t);
}

TEST(Kivo77, AgreesWithItsModelFile) {
    const mechtest::ModelFile& f = modelFile();
    mechtest::expectAgreement(kivo::compiledMechanism(), f);
    EXPECT_EQ(f.title, "CARBON BOND IV (GERY ET AL. 1989) WITH CHAMBER EFFECTS, PPM AND MIN");
    EXPECT_EQ(f.nrxn, 86);
    for (int n = 1; n <= 81; ++n)
        EXPECT_EQ(f.label.at(static_cast<std::size_t>(n - 1)), "R" + std::to_string(n));
    EXPECT_EQ(std::vector<std::string>(f.spname.begin(), f.spname.begin() + 3),
              (std::vector<std::string>{"H2O", "O2", "M"}));
    EXPECT_EQ(f.idx[10], mechtest::species(f, "M"));
    EXPECT_EQ(f.idx[3], mechtest::coefficient(f, "TEMP"));
    const std::vector<std::string> sets = {"NO2", "O3O", "O3O1D", "NO3", "HONO", "H2O2", "HCHOR", "HCHOM"};
    ASSERT_EQ(f.sets.size(), sets.size());
    for (std::size_t i = 0; i < sets.size(); ++i) {
        EXPECT_EQ(f.sets[i].name, sets[i]);
        EXPECT_EQ(f.coefnm.at(static_cast<std::size_t>(f.sets[i].target - 1)), "J" + sets[i]);
    }
    // O and O1D are the steady-state species, the last two.
    EXPECT_EQ(f.spname.at(f.spname.size() - 2), "O1D");
    EXPECT_EQ(f.spname.back(), "O");
}

// k(ppm, min) = k(cgs) x 60 x (1e-6 M)^(order - 1), against the reference k(298 K).
TEST(Kivo77, RateConstantsAt298KAreTheReferenceOnesConverted) {
    const mechtest::ModelFile& f = modelFile();
    int thermal = 0;
    for (const Reference& r : references()) {
        if (r.form == "PHOT") continue;
        ++thermal;
        const int i = mechtest::reaction(f, "R" + std::to_string(r.number));
        const double expected = r.k298 * 60.0 * std::pow(ppm(298.0), r.order - 1);
        EXPECT_TRUE(near(static_cast<float>(modelConstant(f, i, 298.0F)), expected, 6e-4)) << "R" << r.number;
    }
    EXPECT_EQ(thermal, 70);
}

// At 310 K the Arrhenius term and the air density both change: k = A exp(-(E/R)/T) 60 (1e-6 M(T))^(n-1).
TEST(Kivo77, RateConstantsAt310KCarryTheDensityFactor) {
    const mechtest::ModelFile& f = modelFile();
    for (const Reference& r : references()) {
        if (r.form == "PHOT") continue;
        const int i = mechtest::reaction(f, "R" + std::to_string(r.number));
        const double expected = r.a * std::exp(-r.eoverr / 310.0) * 60.0 * std::pow(ppm(310.0), r.order - 1);
        EXPECT_TRUE(near(static_cast<float>(modelConstant(f, i, 310.0F)), expected, 3e-5)) << "R" << r.number;
    }
}

// A reaction of the published equations: reactants and products with their yields.
struct Equation {
    std::vector<std::pair<std::string, double>> reactants, products;
};

std::string species(std::string s) { return s == "O1D_CB4" ? "O1D" : s; }

std::vector<std::pair<std::string, double>> terms(const std::string& side) {
    std::vector<std::pair<std::string, double>> v;
    static const std::regex term(R"(([+-]?)\s*([0-9.]*)\s*([A-Za-z][A-Za-z0-9_]*))");
    for (auto it = std::sregex_iterator(side.begin(), side.end(), term); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const double y = (m[1] == "-" ? -1.0 : 1.0) * (m[2].length() ? std::stod(m[2]) : 1.0);
        if (m[3] != "hv") v.emplace_back(species(m[3]), y);
    }
    return v;
}

// The equations of cbm4.eqn by WRF tag.
std::map<std::string, Equation> equations() {
    std::ifstream f(std::string(KIVO_TEST_DATA) + "/cbm4.eqn");
    std::stringstream all;
    all << f.rdbuf();
    std::string text = all.str();
    std::map<std::string, Equation> out;
    std::size_t pos = text.find("#EQUATIONS");
    pos = text.find('\n', pos);
    for (std::size_t end; (end = text.find(';', pos)) != std::string::npos; pos = end + 1) {
        std::string e = text.substr(pos, end - pos);
        const std::size_t tb = e.find('{'), te = e.find('}');
        if (tb == std::string::npos) break;
        const std::string tag = e.substr(tb + 1, te - tb - 1);
        e = e.substr(te + 1);
        e = std::regex_replace(e, std::regex(R"(\{[^}]*\})"), "");
        e = e.substr(0, e.find(':'));
        const std::size_t eq = e.find('=');
        out[tag] = {terms(e.substr(0, eq)), terms(e.substr(eq + 1))};
    }
    return out;
}

// The photolysis rate of each CB4 photolysis reaction: a set's rate, times a factor coefficient
// for the three that CB4 scales to another reaction's.
struct Phot {
    int number;
    const char* coef;
    const char* factor;  // nullptr: none
};
const Phot kPhot[] = {{1, "JNO2", nullptr},      {8, "JO3O", nullptr},       {9, "JO3O1D", nullptr},
                      {14, "JNO3", nullptr},     {23, "JHONO", nullptr},     {34, "JH2O2", nullptr},
                      {38, "JHCHOR", nullptr},   {39, "JHCHOM", nullptr},    {45, "JNO2", "FJALD2"},
                      {71, "JHCHOR", "FJOPEN"}, {74, "JHCHOR", "FJMGLY"}};

// Artificial constants and concentrations of one magnitude, so that every term of every sum counts.
struct Kivo77State : ::testing::Test {
    Kivo77State() : f(modelFile()), w(f) {
        for (int i = 1; i <= f.nrxn; ++i) w.rk(i) = 1.0F + 0.01F * static_cast<float>(i);
        for (int s = 1; s <= f.nspec; ++s) w.x(s) = 0.1F + 0.003F * static_cast<float>(s);
        for (std::size_t k = 0; k < f.sets.size(); ++k)
            w.coef(f.sets[k].target) = 0.01F * static_cast<float>(k + 1);
        w.coef(1) = 0.002F;  // dilution
        w.coef(4) = 0.8F;    // light
    }
    double conc(const std::string& s) { return w.x(mechtest::species(f, s)); }
    double coef(const std::string& c) { return w.coef(mechtest::coefficient(f, c)); }
    const mechtest::ModelFile& f;
    Arrays w;
};

// Every rate and every derivative of DIFUN against the published equations; the chamber reactions
// as the description states them.
TEST_F(Kivo77State, DerivativesFollowThePublishedEquations) {
    w.difun();
    const auto eqs = equations();
    std::map<std::string, double> sum, scale;  // expected derivative and the size of its terms
    std::map<std::string, double> rates;
    auto add = [&](const std::string& s, double v) {
        sum[s] += v;
        scale[s] += std::fabs(v);
    };
    for (const Reference& r : references()) {
        const Equation& e = eqs.at(r.wrf);
        const int i = mechtest::reaction(f, "R" + std::to_string(r.number));
        double expected = 1.0;
        for (const auto& [s, n] : e.reactants) expected *= std::pow(conc(s), n);
        bool photolysis = false;
        for (const Phot& p : kPhot)
            if (p.number == r.number) {
                expected *= coef(p.coef) * coef("LIGHT") * (p.factor ? coef(p.factor) : 1.0);
                photolysis = true;
            }
        if (!photolysis) expected *= w.rk(i);
        EXPECT_TRUE(near(w.rate(i), expected, 2e-6)) << "R" << r.number;
        for (const auto& [s, n] : e.reactants) add(s, -n * w.rate(i));
        for (const auto& [s, y] : e.products) add(s, y * w.rate(i));
    }
    // Chamber reactions.
    const double jno2 = coef("JNO2"), light = coef("LIGHT");
    const std::map<std::string, double> chamber = {{"RS", coef("RSHONO") * light * jno2},
                                                   {"HOFF", jno2 * light * coef("EHCHO")},
                                                   {"O3WL", coef("KO3W") * conc("O3")},
                                                   {"N5WL", coef("KN2O5W") * conc("N2O5")},
                                                   {"N2WL", coef("KNO2W") * conc("NO2")}};
    for (const auto& [label, expected] : chamber)
        EXPECT_TRUE(near(w.rate(mechtest::reaction(f, label)), expected, 2e-6)) << label;
    add("HONO", chamber.at("RS"));
    add("HCHO", chamber.at("HOFF"));
    add("O3", -chamber.at("O3WL"));
    add("N2O5", -chamber.at("N5WL"));
    add("HNO3", 2.0 * chamber.at("N5WL"));
    add("NO2", -chamber.at("N2WL"));
    add("HONO", coef("YHONO") * chamber.at("N2WL"));
    add("HNO3", coef("YHNO3") * chamber.at("N2WL"));

    const int iact0 = f.nconst + f.nbld + f.noth;
    for (int a = 1; a <= f.nact; ++a) {
        const std::string& s = f.spname.at(static_cast<std::size_t>(iact0 + a - 1));
        const double expected = sum[s] - 0.002 * w.xa(a);
        const double tol = 1e-6 * (scale[s] + 0.002 * w.xa(a));
        EXPECT_NEAR(w.out(a), expected, tol) << s;
    }
    // Steady state: what forms O and O1D is what removes them (their loss sums include SSMIN).
    for (const char* s : {"O", "O1D"}) EXPECT_NEAR(sum[s], 0.0, 1e-6 * scale[s]) << s;
    // Buildup: PROD from R55, R68, R80, R81; the wall counters from the wall reactions.
    w.bldup();
    EXPECT_TRUE(near(w.out(1), sum["PROD"]));
    EXPECT_TRUE(near(w.out(2), chamber.at("O3WL")));
    EXPECT_TRUE(near(w.out(3), chamber.at("N2WL")));
}

// The scaled photolysis rates of the published equations ("4.6D-4*j(pj_no2)"): factor and channel.
std::map<std::string, std::pair<double, std::string>> scaledPhotolysis() {
    std::ifstream f(std::string(KIVO_TEST_DATA) + "/cbm4.eqn");
    std::map<std::string, std::pair<double, std::string>> out;
    static const std::regex scaled(R"(\{(\d+):J\d+\}[^:]*:\s*([0-9.]+)(?:[dD]([-+]?\d+))?(?:_dp)?\*j\((pj_\w+)\))");
    for (std::string line; std::getline(f, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, scaled)) continue;
        const double factor = std::stod(m[2]) * std::pow(10.0, m[3].length() ? std::stod(m[3]) : 0.0);
        out[m[1]] = {factor, m[4]};
    }
    return out;
}

// ALD2, OPEN and MGLY photolyse at CB4's multiples of J(NO2) and J(HCHO -> radicals): named
// coefficients whose defaults are the published factors, which a calculation may change.
TEST_F(Kivo77State, ScaledPhotolysisFollowsItsFactorCoefficients) {
    const auto published = scaledPhotolysis();
    const struct {
        const char* wrf;  // the reaction's number in the published equations
        int number;
        const char* factor;
        const char* channel;
        const char* set;
    } rows[] = {{"09", 45, "FJALD2", "pj_no2", "JNO2"},
                {"10", 71, "FJOPEN", "pj_ch2or", "JHCHOR"},
                {"11", 74, "FJMGLY", "pj_ch2or", "JHCHOR"}};
    ASSERT_EQ(published.size(), 3U);
    for (const auto& r : rows) {
        const auto& [factor, channel] = published.at(r.wrf);
        EXPECT_EQ(channel, r.channel) << r.factor;
        EXPECT_EQ(f.defcoef.at(static_cast<std::size_t>(mechtest::coefficient(f, r.factor) - 1)),
                  static_cast<float>(factor))
            << r.factor;
    }
    w.difun();
    std::vector<float> before(w.RATE.begin(), w.RATE.begin() + f.nrxn);
    for (const auto& r : rows) w.coef(mechtest::coefficient(f, r.factor)) *= 3.0F;
    w.difun();
    for (int i = 1; i <= f.nrxn; ++i) {
        const float was = before.at(static_cast<std::size_t>(i - 1));
        bool scaled = false;
        for (const auto& r : rows) scaled = scaled || i == mechtest::reaction(f, "R" + std::to_string(r.number));
        if (scaled)
            EXPECT_TRUE(near(w.rate(i), 3.0 * was, 1e-6)) << "reaction " << i;
        else
            EXPECT_EQ(w.rate(i), was) << "reaction " << i;
    }
    for (const auto& r : rows) {
        const int i = mechtest::reaction(f, "R" + std::to_string(r.number));
        const std::string reactant = r.number == 45 ? "ALD2" : r.number == 71 ? "OPEN" : "MGLY";
        EXPECT_TRUE(near(w.rate(i), coef(r.set) * conc(reactant) * coef("LIGHT") * coef(r.factor), 1e-6)) << r.factor;
    }
}

// The NOx split and the organic mixture, once per calculation, in ppm and ppmC.
TEST_F(Kivo77State, InitialNoxAndMixtureAreSplit) {
    const double no = conc("NO"), no2 = conc("NO2"), hono = conc("HONO");
    const double par = conc("PAR"), ole = conc("OLE"), eth = conc("ETH"), tol = conc("TOL"),
                 xyl = conc("XYL"), ald2 = conc("ALD2"), hcho = conc("HCHO");
    w.x(mechtest::species(f, "NOX")) = 0.5F;
    w.x(mechtest::species(f, "NMOC")) = 2.0F;
    w.coef(mechtest::coefficient(f, "HONOF")) = 0.1F;
    w.constr();
    EXPECT_TRUE(near(conc("NO") - no, 0.5 * 0.8, 1e-5));
    EXPECT_TRUE(near(conc("NO2") - no2, 0.5 * 0.2, 1e-5));
    EXPECT_TRUE(near(conc("HONO") - hono, 0.5 * 0.2 * 0.1, 1e-4));
    EXPECT_EQ(conc("NOX"), 0.0);
    EXPECT_EQ(coef("YHNO3"), 0.5);
    // Carbon: 1 in PAR and HCHO, 2 in OLE, ETH, ALD2, 7 in TOL, 8 in XYL; the mixture's 2 ppmC all land.
    const double carbon = (conc("PAR") - par) + 2 * (conc("OLE") - ole) + 2 * (conc("ETH") - eth) +
                          7 * (conc("TOL") - tol) + 8 * (conc("XYL") - xyl) + 2 * (conc("ALD2") - ald2) +
                          (conc("HCHO") - hcho);
    EXPECT_NEAR(carbon, 2.0, 2e-5);
    EXPECT_TRUE(near(conc("OLE") - ole, 2.0 * 0.05 / 2, 1e-4));
    EXPECT_TRUE(near(conc("XYL") - xyl, 2.0 * 0.10 / 8, 1e-4));
    EXPECT_TRUE(near(conc("HCHO") - hcho, 2.0 * 0.02, 1e-4));
    EXPECT_TRUE(near(static_cast<float>(coef("FNPAR")), 0.37, 1e-6));
    EXPECT_EQ(conc("NMOC"), 0.0);
}

// Each set against a surface actinic flux estimate: the reference data's noon values.
TEST(Kivo77, PhotolysisSetsGiveTheReferenceRates) {
    const mechtest::ModelFile& f = modelFile();
    std::vector<std::pair<double, double>> flux;  // nm, photons cm-2 s-1 in a 1-nm bin
    std::ifstream in(std::string(KIVO_TEST_DATA) + "/qtuv-default-long_photons.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream l(line);
        double lo, hi, c3, c4, c5, c6, est;
        l >> lo >> hi >> c3 >> c4 >> c5 >> c6 >> est;
        flux.emplace_back((lo + hi) / 2.0, est);
    }
    ASSERT_EQ(flux.size(), 500U);
    auto j = [&](const std::string& set) {
        for (const auto& s : f.sets) {
            if (s.name != set) continue;
            double sum = 0;
            for (const auto& [nm, fl] : flux) {
                const double um = nm / 1000.0;
                for (std::size_t k = 1; k < s.wl.size(); ++k)
                    if (um >= s.wl[k - 1] && um <= s.wl[k]) {
                        const double t = (um - s.wl[k - 1]) / (s.wl[k] - s.wl[k - 1]);
                        sum += (s.value[k - 1] + t * (s.value[k] - s.value[k - 1])) * fl;
                        break;
                    }
            }
            return sum;  // per second: the flux is per second
        }
        ADD_FAILURE() << "no set " << set;
        return 0.0;
    };
    EXPECT_TRUE(near(static_cast<float>(j("NO2")), 1.01e-2, 0.02));
    EXPECT_TRUE(near(static_cast<float>(j("HCHOR")), 3.7e-5, 0.02));
    EXPECT_TRUE(near(static_cast<float>(j("HCHOM")), 5.6e-5, 0.02));
    EXPECT_TRUE(near(static_cast<float>(j("O3O1D")), 3.8e-5, 0.10));
}

// The iteration matrix's column groups: at many states, no derivative outside a column's rows moves
// with that column's species, and the groups are fewer than the columns.
TEST(Kivo77, ColumnGroupsHoldAtManyStates) {
    const kivo::CompiledMechanism& c = kivo::compiledMechanism();
    mechtest::expectColumnGroupsHold(modelFile(), mechtest::randomStates(c.nact, 40));
    EXPECT_LT(c.groupStart.size() - 1, static_cast<std::size_t>(c.nact));
}

}  // namespace
