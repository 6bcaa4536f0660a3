// The generator's checks: each fault of a description is reported with its line, and nothing is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mechgen.hpp"
#include "modfile.hpp"

namespace {

namespace fs = std::filesystem;

// A valid description of 11 lines; the cases append to it, so their first line is line 12.
const std::vector<std::string> kBase = {
    "MODEL T",
    "ACTIVE A B",
    "STEADY S",
    "BUILDUP CNT",
    "OTHER OTH",
    "CONSTANT H2O 1.0",
    "COEF DIL 0 DILUTION",
    "COEF SS 1E-20 SSLOSS",
    "COEF TEMP 298 TEMPERATURE",
    "COEF LIGHT 1 LIGHT",
    "R1: A = B : FIX 1",
};

// Fixture that runs the generator inside the test process. Each test gets a directory of its own
// that serves as input, source and model directory at once; generate() writes the description
// there, calls mechgen::run and leaves the messages in err_, and outputs() and anyOutput() then
// tell which files exist.
class Generator : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep tests that run at the same time in separate
        // processes out of each other's directories.
        dir_ = fs::temp_directory_path() / ("mechgen_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by an interrupted run with the same process number would otherwise
        // bring its old outputs into the checks on what was written.
        fs::remove_all(dir_);
        // The name of a parameterised test contains a slash, as in
        // IsReportedWithItsLineAndWritesNothing/unknown_species, so the path can be two levels
        // deep and the parent has to be created too.
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The base description with the extra lines after it, or the extra lines alone.
    std::string describe(const std::vector<std::string>& extra, bool alone = false) const {
        // The file name is part of what the tests check: the expected messages begin with t.mech
        // and a line number. Each call overwrites the description of the call before.
        const std::string path = (dir_ / "t.mech").string();
        std::ofstream f(path);
        if (!alone)
            for (const std::string& l : kBase) f << l << "\n";
        for (const std::string& l : extra) f << l << "\n";
        // The stream is closed on return, so the text is on disk before generate() hands the path
        // to the generator.
        return path;
    }
    // Returns the generator's own result, 0 for success and 1 when the description is refused. The
    // default model name T agrees with the MODEL T line of the base; a different name here
    // provokes the mismatch error.
    int generate(const std::vector<std::string>& extra, const std::string& model = "T", bool alone = false) {
        // The messages of an earlier call in the same test would otherwise be searched along with
        // the new ones.
        err_.str("");
        return mechgen::run({describe(extra, alone), "--model", model, "--source-dir", dir_.string(),
                             "--model-dir", dir_.string()},
                            err_);
    }
    // The three files a successful run leaves. The model file is named after the model, so this
    // list fits model T; a test with another model name must check that model's file itself.
    std::vector<std::string> outputs() const {
        return {(dir_ / "mechanism.cpp").string(), (dir_ / "main.cpp").string(), (dir_ / "T.MOD").string()};
    }
    // True as soon as one of the three exists, so a refused description that still leaves a single
    // file behind is noticed.
    bool anyOutput() const {
        for (const std::string& o : outputs())
            if (fs::exists(o)) return true;
        return false;
    }

    fs::path dir_;
    std::ostringstream err_;
};

TEST_F(Generator, ValidDescriptionWritesRoutinesMainAndModelFile) {
    // An assertion, not an expectation: the rest of the test reads the files, and without them its
    // failures would hide the generator's message, which is printed here.
    ASSERT_EQ(generate({}), 0) << err_.str();
    for (const std::string& o : outputs()) EXPECT_TRUE(fs::exists(o)) << o;
    const mechtest::ModelFile m = mechtest::readModelFile((dir_ / "T.MOD").string());
    // The fields below mean nothing if the model file could not be read, so the test stops here.
    ASSERT_TRUE(m.ok);
    // The trailing blank belongs to the tag, which is eight characters long.
    EXPECT_EQ(m.tag, "MV:4/89 ");
    // The steady-state species S counts among the six species but not among the two active ones.
    EXPECT_EQ(m.nspec, 6);  // H2O, CNT, OTH, A, B, S
    EXPECT_EQ(m.nact, 2);
    EXPECT_EQ(m.nrxn, 1);
    // Species are numbered by class, not in the order of their declaration: constant, buildup,
    // other, active, steady state. The base declares A, B and S first, yet H2O leads the list.
    const std::vector<std::string> names = {"H2O", "CNT", "OTH", "A", "B", "S"};
    EXPECT_EQ(m.spname, names);
}

// One faulty description and the error it must give. The last two members have defaults, so most
// entries can leave them out; a new member has to go at the end, or the positional initialisers
// below shift.
struct BadCase {
    const char* what;
    std::vector<std::string> lines;
    int line;              // line of the (first) error, 0 for the file as a whole
    const char* fragment;  // part of its text
    int count = 0;         // errors in all, where the errors that follow from the first are left out
    bool alone = false;    // the lines are the whole description, without the base
};

// Joins the fixture, for its directory and generate(), with the parameter interface, so that one
// test body serves the whole table of cases.
class BadDescription : public Generator, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadDescription, IsReportedWithItsLineAndWritesNothing) {
    const BadCase& c = GetParam();
    // Stale outputs of an earlier run must not survive a failed one.
    for (const std::string& o : outputs()) std::ofstream(o) << "stale";
    // The stale files written above make the next check stronger: the failed run has to remove
    // them, not merely refrain from writing.
    EXPECT_EQ(generate(c.lines, "T", c.alone), 1);
    EXPECT_FALSE(anyOutput());
    const std::string expected =
        "t.mech" + (c.line > 0 ? ":" + std::to_string(c.line) : std::string()) + ": error: ";
    const std::string text = err_.str();
    // A search and not a comparison from the start, because the text may carry the directory
    // before the file name and other errors before this one.
    const std::size_t at = text.find(expected);
    ASSERT_NE(at, std::string::npos) << text;
    // Cuts out that one message up to the end of its line, so the fragment must stand in the first
    // error reported for the expected line and cannot be matched by a later one.
    const std::string first = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(first.find(c.fragment), std::string::npos) << text;
    EXPECT_NE(text.find("nothing written"), std::string::npos);
    // A count of 0 leaves the total unchecked. Cases that give a count also prove that the fault
    // does not set off further errors, such as complaints about reactions that use the unreadable
    // line.
    if (c.count > 0) {
        // The words around the number make the match exact: "mechgen: 1 error;" is found neither
        // in "mechgen: 11 errors;" nor in "mechgen: 2 errors;".
        EXPECT_NE(text.find("mechgen: " + std::to_string(c.count) + (c.count == 1 ? " error;" : " errors;")),
                  std::string::npos)
            << text;
    }
}

// X0 to X62 are 63 species; with A and B of the base they make 65, one more than the limit of 64.
std::vector<std::string> manyActive() {
    std::string l = "ACTIVE";
    for (int i = 0; i < 63; ++i) l += " X" + std::to_string(i);
    return {l};
}

INSTANTIATE_TEST_SUITE_P(
    Checks, BadDescription,
    ::testing::Values(
        BadCase{"unknown species", {"R2: A + Q = B : FIX 1"}, 12, "unknown reactant Q"},
        BadCase{"unknown product", {"R2: A = Q : FIX 1"}, 12, "unknown product Q"},
        BadCase{"buildup reactant", {"R2: CNT = B : FIX 1"}, 12, "CNT is of class buildup"},
        BadCase{"other reactant", {"R2: OTH + A = B : FIX 1"}, 12, "OTH is of class other"},
        BadCase{"constant product", {"R2: A = H2O : FIX 1"}, 12, "cannot be formed"},
        BadCase{"steady-state cycle",
                {"STEADY S2", "R2: S = S2 + A : FIX 1", "R3: S2 = S : FIX 1", "R4: A = S : FIX 1"},
                13,
                "not final"},
        BadCase{"steady-state formed from itself", {"R2: S = 2 S : FIX 1"}, 12, "different amounts"},
        BadCase{"two steady-state reactants",
                {"STEADY S2", "R2: S + S2 = A : FIX 1"},
                13,
                "more than one steady-state reactant"},
        BadCase{"type 0 to a missing reaction", {"R2: A = B : SAME R9"}, 12, "R9, which does not exist"},
        BadCase{
            "type 1 to a missing reaction", {"R2: A = B : RATEOF R9 2.0"}, 12, "R9, which does not exist"},
        BadCase{"type 0 to itself", {"R2: A = B : SAME R2"}, 12, "another reaction"},
        BadCase{"hv in a thermal rate", {"R2: A + hv = B : FIX 1"}, 12, "hv among the reactants"},
        BadCase{"photolysis without hv",
                {"PHOTOLYSIS P JP DATA", "0.3 1E-19", "END", "R2: A = B : PHOT P"},
                15,
                "needs the reactant hv"},
        BadCase{"unknown set", {"R2: A + hv = B : PHOT Q"}, 12, "Q is not a photolysis set"},
        BadCase{"unknown rate form", {"R2: A = B : FOO 1"}, 12, "unknown rate form"},
        BadCase{"unknown yield coefficient", {"R2: A = YY B : FIX 1"}, 12, "YY is not a coefficient"},
        BadCase{"duplicate label", {"R1: A = B : FIX 2"}, 12, "reaction label R1 is used twice (first on line 11)"},
        BadCase{"duplicate species", {"ACTIVE A"}, 12, "species A is declared twice (first on line 2)", 1},
        BadCase{"duplicate coefficient", {"COEF TEMP 1"}, 12, "coefficient TEMP is declared twice (first on line 9)"},
        BadCase{"duplicate set",
                {"PHOTOLYSIS P JP DATA", "0.3 1E-19", "END", "PHOTOLYSIS P JQ DATA", "0.3 1E-19", "END"},
                15,
                "photolysis set P is declared twice (first on line 12)"},
        BadCase{"equation without =", {"R2: A B : FIX 1"}, 12, "exactly one"},
        BadCase{"derived used before computed",
                {"COEF G 1", "DERIVED D1 D2", "LET D1 = D2", "LET D2 = G"},
                14,
                "used before its LET"},
        BadCase{"unsupported LET form", {"COEF G 1", "DERIVED D", "LET D = G + G * G"}, 14, "must be one of"},
        BadCase{"LET to a plain coefficient", {"COEF G 1", "LET G = 1"}, 13, "DERIVED"},
        BadCase{"second dilution coefficient",
                {"COEF X 1 DILUTION"},
                12,
                "a second COEF with the role DILUTION (the first is on line 7)",
                1},
        BadCase{"no coefficients with fixed roles",
                {"MODEL T", "ACTIVE A B", "R1: A = B : FIX 1"},
                1,
                "the coefficients with fixed roles are missing: begin the coefficients with COEF DIL 0 DILUTION, "
                "COEF SSMIN 1E-20 SSLOSS, a third COEF",
                1,
                true},
        BadCase{"no dilution coefficient",
                {"MODEL T", "ACTIVE A B", "COEF K 1", "COEF SS 1E-20 SSLOSS", "COEF TEMP 298", "COEF LIGHT 1 LIGHT",
                 "R1: A = B : FIX 1"},
                3,
                "coefficient 1 must have the role DILUTION, and no COEF has it: begin the coefficients with",
                1,
                true},
        BadCase{"light coefficient out of place",
                {"MODEL T", "ACTIVE A B", "COEF DIL 0 DILUTION", "COEF SS 1E-20 SSLOSS", "COEF LIGHT 1 LIGHT",
                 "R1: A = B : FIX 1"},
                5,
                "the LIGHT coefficient must be coefficient 4, it is coefficient 3: begin the coefficients with",
                1,
                true},
        BadCase{"default for a photolysis set's coefficient",
                {"PHOTOLYSIS P JP DATA", "0.3 1E-19", "END", "COEF JP 0.35"},
                15,
                "coefficient JP receives the rate of photolysis set P (line 12), which the light gives every "
                "calculation",
                1},
        BadCase{"rate constant beyond single precision",
                {"R2: A = B : FIX 1.0E+40"},
                12,
                "reaction R2: FIX 1.0E+40 is more than single precision holds (3.4E+38)",
                1},
        BadCase{"rate constant beyond a double", {"R2: A = B : FIX 1E+400"}, 12, "FIX 1E+400 is more than", 1},
        BadCase{"rate constant below single precision",
                {"R2: A = B : FIX 1.0E-50"},
                12,
                "reaction R2: FIX 1.0E-50 is closer to 0 than single precision holds (1.2E-38)",
                1},
        BadCase{"negative rate constant", {"R2: A = B : FIX -1.5"}, 12, "reaction R2: FIX -1.5 is negative", 1},
        BadCase{"negative Arrhenius factor", {"R2: A = B : ARR -1E-12 0"}, 12, "reaction R2: ARR's A -1E-12 is negative"},
        BadCase{"negative falloff factor",
                {"R2: A = B : FALLOFF 1 0 0 -1 0 0 0.6 1"},
                12,
                "reaction R2: AINF -1 is negative"},
        BadCase{"converted rate constant beyond single precision",
                {"UNITS CGS", "R2: A + A = B : FIX 1E+30"},
                13,
                "reaction R2: FIX 1E+30 is 1.48E+45 in ppm and minutes, more than single precision holds",
                1},
        BadCase{"rate constant vanishing at the default temperature",
                {"R2: A = B : ARR 1E-12 1000"},
                12,
                "reaction R2: its rate constant at the default temperature (298 K) is 0 in single precision (EA "
                "is in kcal/mol)",
                1},
        BadCase{"yield beyond single precision", {"R2: A = 1E+39 B : FIX 1"}, 12, "the yield 1E+39 is more than"},
        BadCase{"default beyond single precision", {"COEF K 1E+39"}, 12, "COEF K 1E+39 is more than"},
        BadCase{"photolysis value below single precision",
                {"PHOTOLYSIS P JP DATA", "0.3 1E-45", "END"},
                12,
                "photolysis set P: point 1 value 1E-45 is closer to 0"},
        BadCase{"rate form with too many numbers",
                {"R2: A = B : FIX 1 2"},
                12,
                "FIX takes one number, the rate constant; 2 numbers are given"},
        BadCase{"temperature beyond the model file", {"TREF 1E+6"}, 12, "TREF 1E+6 is more than the model file holds"},
        BadCase{"title too long", {"TITLE " + std::string(90, 'X')}, 12, "TITLE is 90 characters long, more than 80"},
        BadCase{"lower-case keyword",
                {"active C D", "R2: C = D : FIX 1", "R3: A = C : FIX 1"},
                12,
                "keywords are upper case: write ACTIVE, not active",
                1},
        BadCase{"lower-case keyword of the only active species",
                {"MODEL T", "active A B", "COEF DIL 0 DILUTION", "COEF SS 1E-20 SSLOSS", "COEF TEMP 298",
                 "COEF LIGHT 1 LIGHT", "R1: A = B : FIX 1"},
                2,
                "keywords are upper case: write ACTIVE, not active",
                1,
                true},
        BadCase{"lower-case rate form", {"R2: A = B : fix 1"}, 12, "(keywords are upper case: FIX)"},
        BadCase{"comment mark of a run input",
                {"! a comment"},
                12,
                "a comment begins with \"#\" in a description (\"!\" is the comment mark of a run input)",
                1},
        BadCase{"comment mark after a reaction", {"R2: A = B : FIX 1  ! fast"}, 12, "a comment begins with \"#\"", 1},
        BadCase{"what follows from an unreadable reaction",
                {"R2: A = B : FIX 1 2", "R3: A = B : SAME R2"},
                12,
                "FIX takes one number",
                1},
        BadCase{"what follows from an unreadable coefficient",
                {"COEF K 1.0x", "R2: A = B : COEF K"},
                12,
                "COEF K: \"1.0x\" is not a number",
                1},
        BadCase{"name too long", {"ACTIVE ABCDEFGHIJKLMNOPQ"}, 12, "at most 16 characters"},
        BadCase{"coefficient named like a species", {"COEF A 1"}, 12, "name of a species"},
        BadCase{"wavelengths not ascending",
                {"PHOTOLYSIS P JP DATA", "0.4 1E-19", "0.3 1E-19", "END"},
                12,
                "must ascend"},
        BadCase{"table values per temperature",
                {"TEMPS 273 298", "COEF K 1", "TCOEF K 1 2 3"},
                14,
                "one value per table temperature"},
        BadCase{"aloft values not one per active species", {"ALOFT AA"}, 0, "ALOFT names 1 coefficients for 2"},
        BadCase{"second aloft line", {"ALOFT AA AB", "ALOFT AC AD"}, 13, "ALOFT given twice"},
        BadCase{"growth without its rate", {"COEF H 1 GROWTH"}, 0, "GROWTH and GROWTHRATE go together"},
        BadCase{"second growth quantity",
                {"COEF H 1 GROWTH", "COEF G 1 GROWTH", "COEF R 0 GROWTHRATE"},
                13,
                "a second GROWTH coefficient"},
        BadCase{"beyond the active-species limit", manyActive(), 0,
                "active species: 65, more than the program's 64"},
        BadCase{"table reaction listed after its user",
                {"R2: A = B : TABLE 273 T1", "T1: = : FIX 1"},
                12,
                "T1 must come before it"},
        BadCase{"unknown keyword", {"SPECIES A"}, 12, "unknown line"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
        // Builds the test name from the description of the case. GoogleTest accepts letters,
        // digits and underscores here, so "steady-state cycle" becomes steady_state_cycle. The
        // results must differ from each other, so two descriptions that differ in punctuation
        // alone would clash.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        // The name becomes part of the scratch directory's path as well, which is another reason
        // to have no blanks or slashes in it.
        return n;
    });

TEST_F(Generator, ReportsEveryErrorNotOnlyTheFirst) {
    EXPECT_EQ(generate({"R2: A + Q = B : FIX 1", "R3: A = B : FOO", "R4: CNT = A : FIX 1"}), 1);
    const std::string text = err_.str();
    EXPECT_NE(text.find("t.mech:12: error"), std::string::npos) << text;
    EXPECT_NE(text.find("t.mech:13: error"), std::string::npos) << text;
    EXPECT_NE(text.find("t.mech:14: error"), std::string::npos) << text;
    // In the order of the file, though line 13 fails as it is read and the others when checked.
    EXPECT_LT(text.find("t.mech:12: error"), text.find("t.mech:13: error")) << text;
    // Together with the comparison before it this fixes the order 12, 13, 14. A missing message
    // would give npos, the largest value, which is why the presence of each is checked first.
    EXPECT_LT(text.find("t.mech:13: error"), text.find("t.mech:14: error")) << text;
    EXPECT_NE(text.find("3 errors; nothing written"), std::string::npos) << text;
}

// The shipped description with its species lines in lower case: the two lines are the errors, not
// the species they declare, which every reaction then uses.
TEST_F(Generator, AnUnreadableKeywordIsTheOneErrorOfItsLine) {
    // Uses the real description, since its many reactions would multiply the errors if the species
    // of an unreadable line counted as undeclared.
    const fs::path shipped = fs::path(KIVO_TEST_DATA) / "../../../mechanisms/KIVO77";
    // The data files go beside the copied description under the same directory name. A data file
    // that cannot be opened is an error too and would spoil the count of two. Without the
    // recursive option, files in subdirectories are not copied.
    fs::copy(shipped / "photolysis", dir_ / "photolysis");
    std::ifstream in(shipped / "KIVO77.mech");
    const std::string path = (dir_ / "KIVO77.mech").string();
    std::ofstream out(path);
    int lowered = 0;
    for (std::string l; std::getline(in, l);) {
        // The blank after the keyword keeps longer words that begin with ACTIVE out of the match.
        // Six letters replace six, so the rest of the line keeps its columns.
        if (l.starts_with("ACTIVE ")) {
            l.replace(0, 6, "active");
            ++lowered;
        }
        out << l << "\n";
    }
    // Closed by hand because the stream is still in scope when the generator reads the file; text
    // left in its buffer would be missing.
    out.close();
    // Guards the premise of the test. If the shipped description spreads its active species over
    // another number of lines, this number and the two error counts below change together.
    ASSERT_EQ(lowered, 2);
    // The call below goes to mechgen::run directly, because generate() would write t.mech from the
    // base; the clearing that generate() does is therefore repeated here.
    err_.str("");
    EXPECT_EQ(mechgen::run({path, "--model", "KIVO77", "--source-dir", dir_.string(), "--model-dir", dir_.string()},
                           err_),
              1);
    const std::string text = err_.str();
    EXPECT_NE(text.find("mechgen: 2 errors; nothing written"), std::string::npos) << text;
    // Counts the messages themselves, not just the total in the summary line, so two errors of
    // another kind would not pass. Each search starts one character after the last hit, which
    // makes the loop advance and end at npos.
    std::size_t n = 0;
    for (std::size_t at = text.find("keywords are upper case: write ACTIVE, not active"); at != std::string::npos;
         at = text.find("keywords are upper case", at + 1))
        ++n;
    EXPECT_EQ(n, 2U) << text;
}

// Numbers as a chemist's tables write them, and a photolysis rate given as a coefficient with a default.
TEST_F(Generator, ReadsDExponentsAndLightDrivenCoefficients) {
    // The two reactions follow R1, so R2 is at index 1 and R3 at index 2 in the lists below. The
    // exponents read as 0.5D0 = 0.5 and 0.266D+02 = 26.6.
    ASSERT_EQ(generate({"COEF J1 0.35", "R2: A = 0.5D0 B : FIX 0.266D+02", "R3: A + hv = B : COEF J1"}), 0)
        << err_.str();
    const mechtest::ModelFile m = mechtest::readModelFile((dir_ / "T.MOD").string());
    ASSERT_TRUE(m.ok);
    // Exact equality: the number read with a D exponent must be the same single-precision value as
    // the literal 26.6F.
    EXPECT_EQ(m.rk.at(1), 26.6F);
    // The numeric yield of R2 is kept as a constant coefficient; the yields of 1 that are not
    // written out take no entry.
    EXPECT_EQ(m.consts, std::vector<float>{0.5F});
    // Type 8 is the rate form COEF, although the reaction has hv among its reactants; hv is
    // accepted with this form as well as with PHOT.
    EXPECT_EQ(m.rtype.at(2), 8);
    // A coefficient number counted from 1: the base declares four, DIL, SS, TEMP and LIGHT, so J1
    // is the fifth. The lists count from 0, hence index 4 for its name and default.
    EXPECT_EQ(m.rpidx.at(2), 5);
    EXPECT_EQ(m.coefnm.at(4), "J1");
    EXPECT_EQ(m.defcoef.at(4), 0.35F);
    std::ifstream src(dir_ / "mechanism.cpp");
    std::stringstream code;
    code << src.rdbuf();
    // The coefficient is the rate itself, under the light factor COEF(4) like every photolysis rate.
    EXPECT_NE(code.str().find("RATE(3) = COEF(5) * XA(1) * COEF(4);"), std::string::npos) << code.str();
    // The yield 0.5 is the first constant coefficient, so the generated code must multiply by the
    // coefficient numbered icfirst. The number is taken from the model file, which ties the two
    // outputs to each other.
    EXPECT_NE(code.str().find("RATE(2) * COEF(" + std::to_string(m.icfirst) + ")"), std::string::npos);
}

// The description says MODEL T while the command line asks for OTHER. Generating under either name
// would leave the build with a mechanism that is not the one it expects.
TEST_F(Generator, ModelNameMustMatchTheBuild) {
    EXPECT_EQ(generate({}, "OTHER"), 1);
    EXPECT_NE(err_.str().find("the build expects OTHER"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(dir_ / "mechanism.cpp"));
    // Checked by name, since outputs() lists T.MOD and would miss a model file written under the
    // requested name.
    EXPECT_FALSE(fs::exists(dir_ / "OTHER.MOD"));
}

TEST_F(Generator, MissingPhotolysisDataFileIsAnError) {
    EXPECT_EQ(generate({"PHOTOLYSIS P JP FILE nowhere.dat"}), 1);
    EXPECT_NE(err_.str().find("t.mech:12: error: cannot open photolysis data file"), std::string::npos)
        << err_.str();
}

}  // namespace
