// Tests of the model-file loader: the tables each record fills, the model summary, the program
// limits, and every check that a file from outside must pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/model.hpp"
#include "model_rig.hpp"

namespace kivo {
namespace {

using testing::fileLines;
using testing::hasBlock;
using testing::hasLine;
using testing::Outcome;
using testing::outcome;
using testing::tableSection;

// Runs LOADMOD on FULL.MOD, mostly with a few columns or settings changed, and compares program
// state, listing and console with the expected results. SetUp puts the model file and the run
// defaults in place; a test then adjusts state or patches columns, calls load and reads the
// Outcome, which tells a normal return from a stop with its code and text. Patches and state
// persist between loads within a test, so tests that load repeatedly first put back whatever would
// disturb the next check. The expected figures hang together through FULL.MOD's line numbers and
// table indices, so a change to that file touches many of them.
class Loader : public testing::ModelRig {
protected:
    void SetUp() override {
        ModelRig::SetUp();
        useModel("FULL");
        setRunDefaults(state().run);
    }
    // Turns a stop inside LOADMOD into a value, so a test can go on after a failed load and
    // examine what it left behind.
    static Outcome load() {
        return outcome([] { LOADMOD(Text<60>()); });
    }
    // FULL.MOD with columns first..last of line n (from 1) replaced.
    static void patch(int n, int first, int last, const std::string& text) {
        // Starts from the file as it now stands, so patches add up until useModel("FULL") brings
        // back the unpatched one.
        std::vector<std::string> lines = fileLines("FULL.MOD");
        testing::setColumns(lines.at(static_cast<std::size_t>(n - 1)), first, last, text);
        testing::writeLines("FULL.MOD", lines);
    }
};

// Line numbers of FULL.MOD's records.
constexpr int COUNTS = 3;
// Two 10-column reals, then three 6-column integers: NCODE in columns 21-26, NVTT in 27-32, NVTC
// in 33-38.
constexpr int TEMPS = 4;
constexpr int INDICES = 5;
// Values are 13 columns wide, so the second temperature is in columns 14-26.
constexpr int TT_LINE = 13;
constexpr int ITV_LINE = 14;
constexpr int SET1 = 16;
constexpr int NWL1 = 17;
// Six values to a line, so this one starts at RPARM(13) and its columns 27-39 are RPARM(15), the
// second temperature of reaction 10's table. Set to 293 K it equals the third, which breaks the
// order at point 3.
constexpr int RPARM_LINE3 = 25;
constexpr int RPIDX_LINE = 27;
constexpr int RTYPE_LINE = 28;
constexpr int ITAB_LINE = 29;
// Reactions 1 and 2 take two lines each, a header and its text. Reaction 3 therefore starts four
// lines further on, and its continuation header is at FIRST_RXN + 6.
constexpr int FIRST_RXN = 30;

// Columns of field k (from 1) of a record of w-column fields.
constexpr int from(int k, int w) { return (k - 1) * w + 1; }
// Both ends are inclusive, as patch expects: field 8 of width 5 is columns 36 to 40.
constexpr int to(int k, int w) { return k * w; }

TEST_F(Loader, FullModelFillsTheTables) {
    ASSERT_TRUE(load().returned);
    const ProgramState& ps = state();
    const ModelData& m = ps.model;
    struct Field {
        const char* name;
        int have;
        int want;
    };
    // The counts record does not carry NSS; it is what the other classes leave, 8 - 2 - 1 - 1 - 3
    // = 1. The classes follow one another: constant 1-2, buildup 3, other 4, active 5-7,
    // steady-state 8. A name ending in 0 is the index just before its class, so member k is at
    // that index plus k.
    const Field fields[] = {
        {"NSPEC", m.NSPEC, 8},   {"NACT", m.NACT, 3},     {"NCONST", m.NCONST, 2}, {"NBLD", m.NBLD, 1},
        {"NOTH", m.NOTH, 1},     {"NSS", m.NSS, 1},       {"NRXN", m.NRXN, 10},    {"NCOEF", m.NCOEF, 7},
        {"NPHOTK", m.NPHOTK, 2}, {"NRPAR", m.NRPAR, 19},  {"NITAB", m.NITAB, 12},  {"ICFIRST", m.ICFIRST, 11},
        {"NCODE", m.NCODE, 27},  {"NVTT", m.NVTT, 2},     {"NVTC", m.NVTC, 1},     {"IDIL", m.IDIL, 1},
        {"ITEMP", m.ITEMP, 3},   {"IM", m.IM, 2},         {"ICON0", m.ICON0, 0},   {"ICON1", m.ICON1, 1},
        {"ICONN", m.ICONN, 2},   {"IBLD0", m.IBLD0, 2},   {"IBLD1", m.IBLD1, 3},   {"IBLDN", m.IBLDN, 3},
        {"IACT0", m.IACT0, 4},   {"IACT1", m.IACT1, 5},   {"IACTN", m.IACTN, 7},   {"ISS0", m.ISS0, 7},
        {"ISS1", m.ISS1, 8},     {"ISSN", m.ISSN, 8},     {"NEQ", ps.integ.NEQ, 3}, {"ILIGHT", m.ILIGHT, 0},
        {"NSAVSS", ps.run.NSAVSS, 1},
    };
    for (const Field& f : fields) EXPECT_EQ(f.have, f.want) << f.name;

    const char* species[] = {"O2", "M", "PROD", "JUNK", "NO", "NO2", "O3", "O"};
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(ps.names.SPNAME(i), species[i - 1]) << i;
    EXPECT_EQ(ps.defaults.DEFY0(1), 2.095e5F);
    EXPECT_EQ(ps.defaults.DEFY0(2), 1.0e6F);
    // Only the constant species bring a default value along with their names.
    for (int i = 3; i <= 8; ++i) EXPECT_EQ(ps.defaults.DEFY0(i), 0.0F) << i;
    EXPECT_EQ(m.X(2), 1.0e6F);  // the third body, in place for the falloff constant

    const char* coefs[] = {"DIL", "SSMIN", "TEMP", "LIGHT", "JNO2", "JO3", "KWALL"};
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(ps.names.COEFNM(i), coefs[i - 1]) << i;
    EXPECT_EQ(ps.defaults.DEFCOEF(2), 1.0e-20F);
    EXPECT_EQ(ps.defaults.DEFCOEF(3), 298.0F);  // the temperature coefficient takes the run temperature
    EXPECT_EQ(ps.defaults.DEFCOEF(7), 3.0e-4F);  // at 298 K, the second table column exactly
    EXPECT_EQ(m.COEF(7), 3.0e-4F);
    // Coefficients 11 and 12 lie past the seven named ones: they are the unnamed constants ICFIRST
    // to ICLAST. The gap from 8 to 10 leaves room for the three light coefficients that varying
    // light adds.
    EXPECT_EQ(m.COEF(11), 0.5F);
    EXPECT_EQ(m.COEF(12), 0.25F);
    EXPECT_EQ(m.TT(1), 273.0F);
    EXPECT_EQ(m.TT(2), 298.0F);
    EXPECT_EQ(m.ITV(1), 7);
    EXPECT_EQ(m.TVC(1, 1), 1.0e-4F);
    EXPECT_EQ(m.TVC(1, 2), 3.0e-4F);

    EXPECT_EQ(m.IPHK(1), 5);
    EXPECT_EQ(m.IPHK(2), 6);
    EXPECT_EQ(ps.names.PHKNAM(1), "NO2");
    EXPECT_EQ(ps.names.PHKNAM(2), "O3O1D");
    EXPECT_EQ(ps.run.NSWL, 0);

    EXPECT_EQ(ps.rates.RPARM(1), 2.0e-12F);
    EXPECT_EQ(ps.rates.RPARM(6), -2.0F);
    EXPECT_EQ(ps.rates.RPARM(19), 323.0F);
    // What RPIDX points at depends on RTYPE: for 4 and 5 the first parameter in RPARM, for 6 the
    // start of a table in ITAB, for 0 and 1 another reaction, for 7 a photolysis set, for 8 a
    // coefficient. Reactions 5 and 10, both of type 6, thus start at ITAB(1) and ITAB(5).
    const std::int16_t rpidx[] = {0, 0, 1, 4, 1, 3, 4, 2, 4, 5};
    const std::int16_t rtype[] = {3, 3, 4, 5, 6, 0, 1, 7, 8, 6};
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(ps.rates.RPIDX(i), rpidx[i - 1]) << i;
        EXPECT_EQ(ps.rates.RTYPE(i), rtype[i - 1]) << i;
        EXPECT_EQ(ps.names.RXLBL(i), "R" + std::to_string(i));
    }
    // A table is the RPARM index of its first temperature, its number of points, then one reaction
    // per point. So 12, 2, 1, 2 means temperatures RPARM(12) and RPARM(13) with the constants of
    // reactions 1 and 2. The second table starts at RPARM(14) and its six points end at RPARM(19),
    // the last parameter.
    const std::int16_t itab[] = {12, 2, 1, 2, 14, 6, 1, 2, 1, 2, 1, 2};
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(ps.rates.ITAB(k), itab[k - 1]) << k;

    EXPECT_EQ(ps.run.TEMP, 298.0F);
    EXPECT_EQ(ps.run.TREF, 300.0F);
    EXPECT_EQ(m.RK(1), 1.0e-3F);
    EXPECT_EQ(m.RK(2), 3.0e-3F);
    // 298 K lies halfway in both tables: the mean of the two constants, in the interpolation's order.
    const float mean = (3.0e-3F - 1.0e-3F) * (298.0F - 273.0F) / (323.0F - 273.0F) + 1.0e-3F;
    // By hand: 1.0e-3 + 2.0e-3 x 25 / 50 = 2.0e-3.
    EXPECT_EQ(m.RK(5), mean);
    // In the six-point table 298 K falls between points 3 and 4, 293 K and 303 K, whose constants
    // are again those of reactions 1 and 2.
    EXPECT_EQ(m.RK(10), (3.0e-3F - 1.0e-3F) * (298.0F - 293.0F) / (303.0F - 293.0F) + 1.0e-3F);
    const float rt = 298.0F * 0.0019872F;
    // Exact float equality depends on forming and multiplying the factors in this order;
    // regrouping them can change the last bit and fail the check.
    EXPECT_EQ(m.RK(3), std::pow(298.0F / 300.0F, 0.5F) * 2.0e-12F * std::exp(-(1.5F / rt)));
    EXPECT_GT(m.RK(4), 0.0F);
}

TEST_F(Loader, SummaryOnTheListingIsTheLayoutsText) {
    ASSERT_TRUE(load().returned);
    EXPECT_EQ(listing(), tableSection("summary_expected.txt", "CONSTANT"));
}

TEST_F(Loader, NoSummaryGivesTheSameConstants) {
    ASSERT_TRUE(load().returned);
    // A copy, because the reset below clears the state it is taken from.
    const ModelData withSummary = state().model;
    static_cast<void>(listing());
    resetProgramState();
    // The reset also drops what SetUp had arranged, so the defaults, the model name and the
    // listing on unit 4 are set up again. FULL.MOD itself is still on disk.
    setRunDefaults(state().run);
    state().files.MODNAM = "FULL";
    state().run.NPMODL = true;
    ASSERT_TRUE(io::openText(4, "LIST.OUT", io::TextOpen::CreateOrReplace));
    ASSERT_TRUE(load().returned);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(state().model.RK(i), withSummary.RK(i)) << i;
    EXPECT_EQ(state().model.COEF(7), withSummary.COEF(7));
    // Only the lines that ECHO asks for, the summary's last four.
    const std::vector<std::string> summary = tableSection("summary_expected.txt", "CONSTANT");
    EXPECT_EQ(listing(), std::vector<std::string>(summary.end() - 4, summary.end()));
}

TEST_F(Loader, GivenTemperatureAndNoEcho) {
    // A temperature given before the load is kept, and passed on to the coefficient that ITEMP
    // names.
    state().run.TEMP = 310.0F;
    // NPMODL alone still leaves the four ECHO lines, so an empty listing takes both settings.
    state().run.ECHO = false;
    state().run.NPMODL = true;
    ASSERT_TRUE(load().returned);
    EXPECT_EQ(state().run.TEMP, 310.0F);
    EXPECT_EQ(state().defaults.DEFCOEF(3), 310.0F);
    EXPECT_EQ(state().defaults.DEFCOEF(7), 3.0e-4F);  // above the table: its last column
    EXPECT_TRUE(listing().empty());
}

TEST_F(Loader, SolarLightAveragesEachSetAndAddsTheLightCoefficients) {
    state().run.VARYHV = true;
    state().run.SOLAR = true;
    ASSERT_TRUE(load().returned);
    const ProgramState& ps = state();
    // Seven named coefficients, one light coefficient for each of the two sets and #LIGHTSP make
    // 10; ILIGHT is the first of the added ones.
    EXPECT_EQ(ps.model.NCOEF, 10);
    EXPECT_EQ(ps.model.ILIGHT, 8);
    EXPECT_EQ(ps.names.COEFNM(8), "#LIGHT1");
    EXPECT_EQ(ps.names.COEFNM(9), "#LIGHT2");
    EXPECT_EQ(ps.names.COEFNM(10), "#LIGHTSP");
    EXPECT_EQ(ps.defaults.DEFCOEF(8), 1.0F);
    EXPECT_EQ(ps.defaults.DEFCOEF(9), 1.0F);
    EXPECT_EQ(ps.defaults.DEFCOEF(10), 0.0F);
    EXPECT_EQ(ps.model.IPHK(1), 5);
    EXPECT_EQ(ps.names.PHKNAM(2), "O3O1D");
    // Set 1 is 1 from 0.30 to 0.40 um, falling to 0 at 0.42: bins 2 to 16 (0.300-0.40) average 1,
    // 0.40-0.41 averages 0.75, 0.41-0.42 averages 0.25, the rest 0. Set 2 has no points.
    for (int k = 1; k <= 27; ++k) {
        // The set falls linearly from 1 at 0.40 to 0 at 0.42 and so is 0.5 at 0.41. Bin 17
        // averages (1 + 0.5) / 2 = 0.75 and bin 18 (0.5 + 0) / 2 = 0.25. Bin 1 lies below the
        // first point and gets 0.
        const float want = k == 1 ? 0.0F : k <= 16 ? 1.0F : k == 17 ? 0.75F : k == 18 ? 0.25F : 0.0F;
        EXPECT_NEAR(ps.rates.AQB(k, 1), want, 1.0e-5F) << "bin " << k;
        EXPECT_EQ(ps.rates.AQB(k, 2), 0.0F) << "bin " << k;
    }
    EXPECT_EQ(ps.defaults.DEFPHK(1), 0.0F);
    EXPECT_EQ(ps.model.PZMETH(1), 0);
    EXPECT_TRUE(hasBlock(listing(), tableSection("summary_expected.txt", "VARYING")));
}

TEST_F(Loader, PhotZLightClearsTheAverages) {
    state().run.VARYHV = true;
    // Planted before the load, so that the zeros checked below show clearing and not merely
    // untouched memory.
    state().rates.AQB(1, 1) = 9.0F;
    state().model.PZMETH(2) = 3;
    ASSERT_TRUE(load().returned);
    EXPECT_EQ(state().rates.AQB(1, 1), 0.0F);
    EXPECT_EQ(state().model.PZMETH(2), 0);
    EXPECT_EQ(state().model.ILIGHT, 8);
}

TEST_F(Loader, BareModelHasNoOptionalRecords) {
    useModel("BARE");
    // The compiled mechanism has to have BARE's counts too, since the loader stops on a model file
    // that does not match it.
    bareMechanism();
    state().run.VARYHV = true;  // without photolysis sets no light coefficients either
    state().run.SOLAR = true;
    ASSERT_TRUE(load().returned);
    const ModelData& m = state().model;
    EXPECT_EQ(m.ICON1, 1);
    // An empty class has its last index one below its first, here 0 and 1, so a loop from first to
    // last does not run.
    EXPECT_EQ(m.ICONN, 0);
    EXPECT_EQ(m.NSS, 0);
    EXPECT_EQ(m.ISS1, 3);
    EXPECT_EQ(m.IACT1, 1);
    EXPECT_EQ(m.NCOEF, 0);
    EXPECT_EQ(m.ILIGHT, 0);
    EXPECT_EQ(state().names.SPNAME(2), "B");
    EXPECT_EQ(m.RK(1), 2.5e-2F);
    EXPECT_EQ(state().run.NSAVSS, 0);
    // No class, coefficient or temperature block without members; no temperature coefficient.
    EXPECT_EQ(listing(), tableSection("summary_expected.txt", "BARE"));
}

TEST_F(Loader, LimitsTable) {
    // One species more than the capacity of 140.
    patch(COUNTS, from(1, 6), to(1, 6), "   141");
    const Outcome o = load();
    EXPECT_EQ(o.code, 2);
    EXPECT_TRUE(consoleHas("MODEL EXCEEDS PROGRAM LIMITS.  SEE '.OUT' FILE."));
    EXPECT_EQ(listing(), tableSection("header_listing.txt", "LIMITS"));
}

TEST_F(Loader, EachEnforcedLimitStopsWithExitCode2) {
    struct Case {
        int line, field, width;
        const char* value;
    };
    const Case cases[] = {
        {COUNTS, 2, 6, "    65"},  // NACT
        {COUNTS, 4, 6, "    31"},  // NBLD
        {COUNTS, 6, 6, "   401"},  // NRXN
        {COUNTS, 7, 6, "   921"},  // NCOEF
        {COUNTS, 9, 6, "  1071"},  // ICLAST
    };
    for (const Case& c : cases) {
        // Each case starts from the unpatched file, so that only its own field is too large.
        // Clearing the console keeps the previous case's message from satisfying the check.
        useModel("FULL");
        patch(c.line, from(c.field, c.width), to(c.field, c.width), c.value);
        console_.clear();
        EXPECT_EQ(load().code, 2) << c.value;
        EXPECT_TRUE(consoleHas("MODEL EXCEEDS PROGRAM LIMITS.  SEE '.OUT' FILE.")) << c.value;
    }
}

TEST_F(Loader, TooManyPhotolysisSets) {
    patch(COUNTS, from(10, 6), to(10, 6), "    25");
    const Outcome o = load();
    // Unlike the limits above, this one ends with code 0 and an empty text, so the console message
    // is what identifies it.
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.text, "");
    EXPECT_TRUE(consoleHas("MODL:MAXPHK EXCEEDED. NPHOTK=     25"));
}

TEST_F(Loader, LightCoefficientsBeyondTheLimit) {
    // 918 named coefficients in the file: the three light coefficients make 921.
    std::vector<std::string> lines = fileLines("FULL.MOD");
    testing::setColumns(lines[COUNTS - 1], from(7, 6), to(7, 6), "   918");
    // One entry of the layout A8,E14.6,4X: the name padded to 8 columns, 14 columns of value and 4
    // blanks. Any other width would shift the entries after it on the line.
    auto coef = [](int k) {
        std::string name = "C" + std::to_string(k);
        name.resize(8, ' ');
        return name + "  1.000000E+00    ";
    };
    std::vector<std::string> coefs;
    for (int r = 0; r < 306; ++r) coefs.push_back(coef(3 * r + 1) + coef(3 * r + 2) + coef(3 * r + 3));
    lines.erase(lines.begin() + 8, lines.begin() + 11);
    lines.insert(lines.begin() + 8, coefs.begin(), coefs.end());
    testing::writeLines("FULL.MOD", lines);
    state().run.VARYHV = true;
    state().run.SOLAR = true;
    EXPECT_EQ(load().code, 2);
    EXPECT_TRUE(hasLine(listing(), " VARIABLE COEFFICIENTS:   921   920"));
    // The file's own names are read before the light coefficients push the count over the limit,
    // so the last of them is in place although the load stops.
    EXPECT_EQ(state().names.COEFNM(918), "C918");
}

TEST_F(Loader, WrongTagAndMissingFile) {
    patch(1, 1, 8, "MV:4/88 ");
    Outcome o = load();
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.text, "WRONG MODEL FILE FORMAT");
    EXPECT_EQ(listing(),
              std::vector<std::string>{" WRONG MODEL FILE FORMAT.  FORMAT = 'MV:4/88 ', SHOULD BE 'MV:4/89 '."});

    state().files.MODNAM = "NONE";
    o = load();
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.text, "MODL: ERROR IN OPENING MODEL FILE.");
}

TEST_F(Loader, ModelDirectoryPrefix) {
    std::filesystem::create_directory("mods");
    // Moved and not copied, so the load can succeed only by way of MODDIR.
    std::filesystem::rename("FULL.MOD", "mods/FULL.MOD");
    state().files.MODDIR = "mods/";
    ASSERT_TRUE(load().returned);
    EXPECT_EQ(state().model.NRXN, 10);
}

TEST_F(Loader, TruncatedOrUnreadableFileIsAnUncheckedFailure) {
    std::vector<std::string> lines = fileLines("FULL.MOD");
    // Keeps 33 lines: the first two reactions whole and nothing of the third.
    lines.resize(FIRST_RXN + 3);
    testing::writeLines("FULL.MOD", lines);
    Outcome o = load();
    EXPECT_EQ(o.code, 4);
    EXPECT_EQ(o.text, "end of file");
    EXPECT_EQ(o.fault.channel, 9);
    EXPECT_EQ(o.fault.fileName, "FULL.MOD");
    EXPECT_EQ(o.fault.record, FIRST_RXN + 3);
    EXPECT_EQ(o.fault.chain.back(), "LOADMOD");

    useModel("FULL");
    patch(RPIDX_LINE, 1, 5, "  x  ");
    o = load();
    EXPECT_EQ(o.code, 4);
    EXPECT_EQ(o.text, "read error");
    EXPECT_EQ(o.fault.record, RPIDX_LINE);

    useModel("FULL");
    patch(COUNTS, from(1, 6), to(1, 6), " 99999");  // does not fit a 16-bit count
    EXPECT_EQ(load().code, 4);
}

TEST_F(Loader, IllegalRateType) {
    const std::pair<const char*, const char*> cases[] = {
        {"    2", "       2"}, {"    9", "       9"}, {"   -1", "      -1"}};
    for (const auto& [type, shown] : cases) {
        useModel("FULL");
        patch(RTYPE_LINE, 1, 5, type);
        const Outcome o = load();
        EXPECT_EQ(o.code, 0) << type;
        EXPECT_EQ(o.text, "MODEL INCOMPATIBLE") << type;
        // The listing prints the type in eight columns, against five in the file, so each case
        // carries both spellings.
        EXPECT_EQ(listing().back(), std::string(" MODEL COMPATIBILITY ERROR.  ILLEGAL IND =") + shown) << type;
        // Gives the next load a fresh listing, whose last line is then from its own case.
        ASSERT_TRUE(io::openText(4, "LIST.OUT", io::TextOpen::CreateOrReplace));
    }
    // Without the summary the types are not examined.
    useModel("FULL");
    patch(RTYPE_LINE, 1, 5, "    2");
    state().run.NPMODL = true;
    EXPECT_TRUE(load().returned);
}

// A field of FULL.MOD changed so that it breaks a capacity (exit code 2) or points outside its
// table (exit code 0); the stop's text names the field.
struct BadField {
    const char* what;
    int line, first, last;
    const char* value;
    int code;
    // The stop's text without the prefix M that the cases share.
    const char* text;
    bool light = false;  // loaded with time-of-day light
};

// Code 2 means a count above a fixed capacity, code 0 a value that is inconsistent with the rest
// of the file. NVTT shows both: 5 exceeds the capacity of 4, while 0 fails because NVTC = 1 needs
// at least one table temperature. NOTH = 3 is within its own range, but 2 + 1 + 3 + 3 = 9 exceeds
// the 8 species.
TEST_F(Loader, FieldsOutsideTheirCapacityOrTable) {
    const std::string M = "MODL: MODEL FILE ";
    // Where an index starts a run, its upper bound leaves room for the whole run. With 19
    // parameters, three for Arrhenius give 19 - 3 + 1 = 17 and eight for falloff give 12; a
    // two-point table must start its temperatures by 18. INDVA needs one coefficient for each of 3
    // active species out of 7, hence 5. In ITAB's 12 entries a table starting at 5 has room for 12
    // - 6 = 6 points.
    const BadField cases[] = {
        {"rate parameters", COUNTS, from(11, 6), to(11, 6), "  1201", 2, "NRPAR = 1201 OUTSIDE 0 TO 1200."},
        {"integer table", COUNTS, from(12, 6), to(12, 6), "    41", 2, "NITAB = 41 OUTSIDE 0 TO 40."},
        {"table temperatures", TEMPS, 27, 32, "     5", 2, "NVTT = 5 OUTSIDE 0 TO 4."},
        {"no table temperatures", TEMPS, 27, 32, "     0", 0, "NVTT = 0 OUTSIDE 1 TO 4."},
        {"temperature-varying coefs", TEMPS, 33, 38, "    51", 2, "NVTC = 51 OUTSIDE 0 TO 50."},
        {"negative count", COUNTS, from(5, 6), to(5, 6), "    -1", 0, "NOTH = -1 OUTSIDE 0 TO 140."},
        {"classes beyond the species", COUNTS, from(5, 6), to(5, 6), "     3", 0,
         "NCONST+NBLD+NOTH+NACT = 9 OUTSIDE 0 TO 8."},
        {"third body", INDICES, from(11, 6), to(11, 6), "     9", 0, "IM = 9 OUTSIDE 0 TO 8."},
        {"growth quantity", INDICES, from(5, 6), to(5, 6), "     8", 0, "IGROWQ = 8 OUTSIDE 0 TO 7."},
        {"growth receiver", INDICES, from(9, 6), to(9, 6), "    -1", 0, "IGROWR = -1 OUTSIDE 0 TO 7."},
        {"temperature coef", INDICES, from(4, 6), to(4, 6), "     8", 0, "ITEMP = 8 OUTSIDE 0 TO 7."},
        {"aloft coefficients", INDICES, from(10, 6), to(10, 6), "     6", 0, "INDVA = 6 OUTSIDE 1 TO 5."},
        {"table temperatures order", TT_LINE, 14, 26, " 2.730000E+02", 0, "TT TEMPERATURES NOT ASCENDING AT POINT 2."},
        {"varying coefficient", ITV_LINE, 1, 5, "    8", 0, "ITV(1) = 8 OUTSIDE 1 TO 7."},
        {"photolysis target", SET1, 1, 5, "    0", 0, "IPHK(1) = 0 OUTSIDE 1 TO 7."},
        {"photolysis target, light", SET1, 1, 5, "    8", 0, "IPHK(1) = 8 OUTSIDE 1 TO 7.", true},
        {"wavelengths, light", NWL1, 1, 5, "   -4", 0, "NWL OF PHOTOLYSIS SET 1 = -4 OUTSIDE 0 TO 1000.", true},
        {"constants among the named", COUNTS, from(8, 6), to(8, 6), "    10", 0, "ICFIRST = 10 OUTSIDE 11 TO 12.",
         true},
        {"no constant below 1", COUNTS, from(8, 6), to(8, 6), "    -1", 0, "ICFIRST = -1 OUTSIDE 1 TO 12."},
        {"same-as reaction", RPIDX_LINE, 26, 30, "   11", 0, "RPIDX(6) = 11 OUTSIDE 1 TO 10."},
        {"rate-of reaction", RPIDX_LINE, 31, 35, "    0", 0, "RPIDX(7) = 0 OUTSIDE 1 TO 10."},
        {"Arrhenius parameters", RPIDX_LINE, 11, 15, "   18", 0, "RPIDX(3) = 18 OUTSIDE 1 TO 17."},
        {"falloff parameters", RPIDX_LINE, 16, 20, "   13", 0, "RPIDX(4) = 13 OUTSIDE 1 TO 12."},
        {"photolysis set", RPIDX_LINE, 36, 40, "    3", 0, "RPIDX(8) = 3 OUTSIDE 1 TO 2."},
        {"coefficient", RPIDX_LINE, 41, 45, "    8", 0, "RPIDX(9) = 8 OUTSIDE 1 TO 7."},
        {"table index", RPIDX_LINE, 21, 25, "   12", 0, "RPIDX(5) = 12 OUTSIDE 1 TO 11."},
        {"table without points", ITAB_LINE, 6, 10, "    0", 0, "ITAB(2) = 0 OUTSIDE 1 TO 10."},
        {"table beyond ITAB", ITAB_LINE, 26, 30, "    7", 0, "ITAB(6) = 7 OUTSIDE 1 TO 6."},
        {"table temperatures beyond RPARM", ITAB_LINE, 1, 5, "   19", 0, "ITAB(1) = 19 OUTSIDE 1 TO 18."},
        {"table reaction", ITAB_LINE, 16, 20, "   11", 0, "ITAB(4) = 11 OUTSIDE 1 TO 10."},
        {"table order", RPARM_LINE3, 27, 39, " 2.930000E+02", 0,
         "TABLE OF REACTION 10 TEMPERATURES NOT ASCENDING AT POINT 3."},
        {"text line length", FIRST_RXN, 19, 23, "   81", 2, "TEXT LENGTH OF REACTION 1 = 81 OUTSIDE 0 TO 80."},
        {"negative text length", FIRST_RXN + 6, 3, 7, "   -1", 0, "TEXT LENGTH OF REACTION 3 = -1 OUTSIDE 0 TO 80."},
    };
    for (const BadField& c : cases) {
        // A load that stops partway leaves counts and tables behind, so the state is rebuilt for
        // each case; useModel then undoes the previous patch.
        resetProgramState();
        setRunDefaults(state().run);
        state().files.MODNAM = "FULL";
        state().run.VARYHV = c.light;
        ASSERT_TRUE(io::openText(4, "LIST.OUT", io::TextOpen::CreateOrReplace));
        useModel("FULL");
        patch(c.line, c.first, c.last, c.value);
        const Outcome o = load();
        EXPECT_EQ(o.code, c.code) << c.what;
        EXPECT_EQ(o.text, M + c.text) << c.what;
    }
}

TEST_F(Loader, TooManyWavelengths) {
    patch(NWL1, 1, 5, " 1001");
    Outcome o = load();  // constant light: the photolysis loader's own check
    EXPECT_EQ(o.code, 0);
    EXPECT_TRUE(consoleHas("RDPHK:MAXNWL EXCEEDED. NWL=   1001"));

    console_.clear();
    // The count of 1001 is still in the file. With varying light it is MODL's own check that
    // answers, not RDPHK's.
    state().run.VARYHV = true;
    o = load();
    EXPECT_EQ(o.code, 0);
    EXPECT_TRUE(consoleHas("MODL:MAXNWL EXCEEDED. NWL=   1001"));

    useModel("FULL");
    patch(NWL1, 1, 5, "   -4");
    state().run.VARYHV = false;
    o = load();
    EXPECT_EQ(o.code, 0);
    // A negative count is reported in the stop's text, whereas a count that is too large is
    // reported on the console.
    EXPECT_EQ(o.text, "RDPHK: MODEL FILE NWL OF PHOTOLYSIS SET 1 = -4 OUTSIDE 0 TO 1000.");
}

// The compiled mechanism differing from FULL.MOD in one respect.
TEST_F(Loader, ModelFileOfAnotherMechanism) {
    const std::string M = "MODL: MODEL FILE DOES NOT MATCH THE COMPILED MECHANISM FULL: ";
    struct Case {
        const char* what;
        void (*change)(testmech::Compiled&);
        const char* text;
    };
    // The vectors count from 0 and the messages from 1, so rateRefs[5] is RPIDX(6) and
    // rateTypes[8] is RTYPE(9). The highest coefficient index is ICLAST, 12, since the unnamed
    // constants lie above the 7 named coefficients.
    const Case cases[] = {
        {"reactions", [](testmech::Compiled& c) { c.counts.nrxn = 11; }, "NRXN = 10, COMPILED 11."},
        {"active", [](testmech::Compiled& c) { c.counts.nact = 2; }, "NACT = 3, COMPILED 2."},
        {"steady-state", [](testmech::Compiled& c) { c.counts.nss = 2; }, "NSS = 1, COMPILED 2."},
        {"buildup", [](testmech::Compiled& c) { c.counts.nbld = 0; }, "NBLD = 1, COMPILED 0."},
        {"constant", [](testmech::Compiled& c) { c.counts.nconst = 3; }, "NCONST = 2, COMPILED 3."},
        {"sets", [](testmech::Compiled& c) { c.counts.nphotk = 1; }, "NPHOTK = 2, COMPILED 1."},
        {"targets listed", [](testmech::Compiled& c) { c.photolysisTargets = {5}; },
         "PHOTOLYSIS TARGETS = 2, COMPILED 1."},
        {"coefficient read", [](testmech::Compiled& c) { c.counts.highestCoefRead = 13; },
         "HIGHEST COEF INDEX = 12, COMPILED 13."},
        {"photolysis target", [](testmech::Compiled& c) { c.photolysisTargets = {5, 7}; },
         "IPHK(2) = 6, COMPILED 7."},
        {"same-as reaction", [](testmech::Compiled& c) { c.rateRefs[5] = 2; }, "RPIDX(6) = 3, COMPILED 2."},
        {"coefficient reaction", [](testmech::Compiled& c) { c.rateTypes[8] = 3; }, "RTYPE(9) = 8, COMPILED 3."},
        {"fixed statement", [](testmech::Compiled& c) { c.rateTypes[0] = 7; }, "RTYPE(1) = 3, COMPILED 7."},
    };
    for (const Case& c : cases) {
        // Only the compiled side varies here: the reset undoes the previous case's change, and
        // FULL.MOD stays as SetUp left it.
        testmech::reset();
        c.change(testmech::compiled());
        const Outcome o = load();
        EXPECT_EQ(o.code, 0) << c.what;
        EXPECT_EQ(o.text, M + c.text) << c.what;
    }
    // Rate forms that all leave RK(i) to the model file or NEWRK may differ.
    testmech::reset();
    // Reaction 3 is of type 4 in the file and now of type 3 in the compiled mechanism, which is
    // accepted. Types 7 and 8 in the cases above are not interchangeable with 3 in this way.
    testmech::compiled().rateTypes[2] = 3;
    EXPECT_TRUE(load().returned);
}

}  // namespace
}  // namespace kivo
