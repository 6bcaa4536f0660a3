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

class Generator : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("mechgen_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string describe(const std::vector<std::string>& extra) const {
        const std::string path = (dir_ / "t.mech").string();
        std::ofstream f(path);
        for (const std::string& l : kBase) f << l << "\n";
        for (const std::string& l : extra) f << l << "\n";
        return path;
    }
    int generate(const std::vector<std::string>& extra, const std::string& model = "T") {
        err_.str("");
        return mechgen::run(
            {describe(extra), "--model", model, "--source-dir", dir_.string(), "--model-dir", dir_.string()},
            err_);
    }
    std::vector<std::string> outputs() const {
        return {(dir_ / "mechanism.cpp").string(), (dir_ / "main.cpp").string(), (dir_ / "T.MOD").string()};
    }
    bool anyOutput() const {
        for (const std::string& o : outputs())
            if (fs::exists(o)) return true;
        return false;
    }

    fs::path dir_;
    std::ostringstream err_;
};

TEST_F(Generator, ValidDescriptionWritesRoutinesMainAndModelFile) {
    ASSERT_EQ(generate({}), 0) << err_.str();
    for (const std::string& o : outputs()) EXPECT_TRUE(fs::exists(o)) << o;
    const mechtest::ModelFile m = mechtest::readModelFile((dir_ / "T.MOD").string());
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.tag, "MV:4/89 ");
    EXPECT_EQ(m.nspec, 6);  // H2O, CNT, OTH, A, B, S
    EXPECT_EQ(m.nact, 2);
    EXPECT_EQ(m.nrxn, 1);
    const std::vector<std::string> names = {"H2O", "CNT", "OTH", "A", "B", "S"};
    EXPECT_EQ(m.spname, names);
}

struct BadCase {
    const char* what;
    std::vector<std::string> lines;
    int line;              // line of the (first) error, 0 for the file as a whole
    const char* fragment;  // part of its text
};

class BadDescription : public Generator, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadDescription, IsReportedWithItsLineAndWritesNothing) {
    const BadCase& c = GetParam();
    // Stale outputs of an earlier run must not survive a failed one.
    for (const std::string& o : outputs()) std::ofstream(o) << "stale";
    EXPECT_EQ(generate(c.lines), 1);
    EXPECT_FALSE(anyOutput());
    const std::string expected =
        "t.mech" + (c.line > 0 ? ":" + std::to_string(c.line) : std::string()) + ": error: ";
    const std::string text = err_.str();
    const std::size_t at = text.find(expected);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string first = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(first.find(c.fragment), std::string::npos) << text;
    EXPECT_NE(text.find("nothing written"), std::string::npos);
}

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
        BadCase{"duplicate label", {"R1: A = B : FIX 2"}, 12, "used twice"},
        BadCase{"equation without =", {"R2: A B : FIX 1"}, 12, "exactly one"},
        BadCase{"derived used before computed",
                {"COEF G 1", "DERIVED D1 D2", "LET D1 = D2", "LET D2 = G"},
                14,
                "used before its LET"},
        BadCase{"unsupported LET form", {"COEF G 1", "DERIVED D", "LET D = G + G * G"}, 14, "must be one of"},
        BadCase{"LET to a plain coefficient", {"COEF G 1", "LET G = 1"}, 13, "DERIVED"},
        BadCase{"second dilution coefficient", {"COEF X 1 DILUTION"}, 12, "must be named coefficient 1"},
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
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(Generator, ReportsEveryErrorNotOnlyTheFirst) {
    EXPECT_EQ(generate({"R2: A + Q = B : FIX 1", "R3: A = B : FOO", "R4: CNT = A : FIX 1"}), 1);
    const std::string text = err_.str();
    EXPECT_NE(text.find("t.mech:12: error"), std::string::npos) << text;
    EXPECT_NE(text.find("t.mech:13: error"), std::string::npos) << text;
    EXPECT_NE(text.find("t.mech:14: error"), std::string::npos) << text;
    EXPECT_NE(text.find("3 errors; nothing written"), std::string::npos) << text;
}

TEST_F(Generator, ModelNameMustMatchTheBuild) {
    EXPECT_EQ(generate({}, "OTHER"), 1);
    EXPECT_NE(err_.str().find("the build expects OTHER"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(dir_ / "mechanism.cpp"));
    EXPECT_FALSE(fs::exists(dir_ / "OTHER.MOD"));
}

TEST_F(Generator, MissingPhotolysisDataFileIsAnError) {
    EXPECT_EQ(generate({"PHOTOLYSIS P JP FILE nowhere.dat"}), 1);
    EXPECT_NE(err_.str().find("t.mech:12: error: cannot open photolysis data file"), std::string::npos)
        << err_.str();
}

}  // namespace
