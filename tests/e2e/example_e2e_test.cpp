// End-to-end runs of the shipped KIVO77: its model file loads, and the example chamber run of
// examples/ integrates six hours at the default tolerances into a calc data file and a CSV file
// that agree, with an ozone peak where a smog chamber has one.
//
// The example runs as the README's main command runs it: the files of examples/ copied into a run
// directory beside a models folder, so that its MODELING.PRM (MOD=../models/) finds KIVO77.MOD.
#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_rig.hpp"

namespace e2e {
namespace {

// The species names of a class line (ACTIVE, BUILDUP, ...) of the mechanism description, in order.
std::vector<std::string> describedSpecies(const std::string& keyword) {
    std::vector<std::string> names;
    std::ifstream in(fs::path(KIVO_SOURCE) / "mechanisms/KIVO77/KIVO77.mech");
    for (std::string l; std::getline(in, l);) {
        l = l.substr(0, l.find('#'));
        std::istringstream words(l);
        std::string w;
        if (!(words >> w) || w != keyword) continue;
        while (words >> w) names.push_back(w);
    }
    return names;
}

long describedCount(const std::regex& line) {
    std::ifstream in(fs::path(KIVO_SOURCE) / "mechanisms/KIVO77/KIVO77.mech");
    long n = 0;
    for (std::string l; std::getline(in, l);) n += std::regex_search(l, line) ? 1 : 0;
    return n;
}

// The example, run once for all its tests.
class Example : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir("Example");
        exampleRun(dir_->path());
        exitCode_ = runIn(run(), KIVO_SHIPPED, "CHAMBER");
        listing_ = new Lines(readLines(run() / "CHAMBER.OUT"));
        status_ = new Lines(readLines(run() / "STATUS.TMP"));
        csv_ = new std::vector<CsvCalc>(csvCalcs(readLines(run() / "CHAMBER.CSV")));
    }
    static void TearDownTestSuite() {
        delete csv_;
        delete status_;
        delete listing_;
        delete dir_;
    }
    void TearDown() override {
        if (HasFailure()) dir_->keep();
    }
    static fs::path run() { return dir_->path() / "example"; }

    // A maximum from STATUS.TMP: value and time.
    static std::pair<double, double> maximum(const std::string& species) {
        for (const auto& l : *status_)
            if (l.size() == 46 && l.substr(0, 20) == "MAX " + padded(species, 16))
                return {std::stod(l.substr(20, 16)), std::stod(l.substr(36, 10))};
        ADD_FAILURE() << "no maximum of " << species << " in STATUS.TMP";
        return {0.0, 0.0};
    }

    static inline TempDir* dir_ = nullptr;
    static inline int exitCode_ = -1;
    static inline Lines* listing_ = nullptr;
    static inline Lines* status_ = nullptr;
    static inline std::vector<CsvCalc>* csv_ = nullptr;
};

TEST_F(Example, EndsIntOkWithItsListingCalcFileAndCsvFile) {
    EXPECT_EQ(exitCode_, 0) << readFile(run() / "error.txt");
    ASSERT_FALSE(status_->empty());
    EXPECT_EQ(status_->front(), "INT OK  3") << "the maxima of the MAXCAL= list of the example's MODELING.PRM";
    for (const char* f : {"CHAMBER.OUT", "CALC0001.CDT", "CHAMBER.CSV"}) EXPECT_TRUE(fs::exists(run() / f)) << f;
    EXPECT_EQ(readFile(run() / "CALC.PRM"), "    1\r\n");
    const Lines log = readLines(run() / "CALC.LOG");
    ASSERT_EQ(log.size(), 1U);
    EXPECT_TRUE(log[0].starts_with("   1 EXPT1    NOx 0.25 ppm")) << log[0];
    EXPECT_EQ(log[0].substr(54, 8), "KIVO77  ");
    EXPECT_EQ(csv_->size(), 1U) << "the second header section alone stores into the CSV file";
}

TEST_F(Example, IntegratesSixHoursAtTheDefaultTolerancesWithoutFailure) {
    // The defaults of the integration parameters, which the example leaves as they are.
    EXPECT_EQ(countPrefix(*listing_, "      EPS =  1.000E-04                           CMIN =  1.000E-02"), 2);
    EXPECT_EQ(countPrefix(*listing_, "      XTRA =   0.00          CMAX =   1.00       MAXSTP =  500"), 2);
    EXPECT_EQ(countPrefix(*listing_, " INTEGRATION FAILED"), 0);
    EXPECT_EQ(countPrefix(*listing_, " INTEGRATION COMPLETE:"), 2);
    const std::vector<TimeLine> times = timeLines(*listing_);
    ASSERT_EQ(times.size(), 2U * 25U) << "0 to 360 minutes every 15, twice";
    EXPECT_EQ(times[24].t, "  360.0    ");
    EXPECT_EQ(times[49].t, "  360.0    ");
    EXPECT_EQ(status_->front().substr(0, 6), "INT OK");
}

TEST_F(Example, TheLampSpectrumGivesThePhotolysisRates) {
    // The UVA-BL 350 nm spectrum over the mechanism's photolysis data, scaled to J(NO2) = 0.40: the
    // rates of the exact integrals of the published lamp points and photolysis sets, once per
    // header section.
    const std::pair<const char*, double> rates[] = {{"NO2", 0.40},        {"O3O", 1.905E-3},   {"O3O1D", 9.105E-4},
                                                    {"NO3", 4.317E-4},    {"HONO", 0.1003},    {"H2O2", 4.309E-4},
                                                    {"HCHOR", 1.136E-3},  {"HCHOM", 3.254E-3}};
    for (const auto& [set, want] : rates) {
        const std::string prefix = "      PHOT (" + padded(set, 8) + ") =";
        int found = 0;
        for (const auto& l : *listing_) {
            if (!l.starts_with(prefix)) continue;
            ++found;
            EXPECT_NEAR(std::stod(l.substr(prefix.size())), want, 1.0E-3 * want) << l;
        }
        EXPECT_EQ(found, 2) << set;
    }
    EXPECT_EQ(countPrefix(*listing_, " SPECTRAL DISTRIBUTION FILE = UVABL350"), 2);
}

TEST_F(Example, OzonePeaksAsInASmogChamber) {
    ASSERT_EQ(csv_->size(), 1U);
    const CsvCalc& c = csv_->front();
    ASSERT_EQ(c.rows.size(), 25U);
    EXPECT_EQ(c.rows.back().front(), 360.0);
    EXPECT_EQ(c.at(0, "O3"), 0.0);
    EXPECT_NEAR(c.at(0, "NO") + c.at(0, "NO2"), 0.25, 1.0E-6) << "the NOx of the block, split into NO and NO2";

    const auto [o3max, o3time] = maximum("O3");
    EXPECT_GT(o3max, 0.2) << "a few tenths of ppm of ozone";
    EXPECT_LT(o3max, 1.0);
    EXPECT_GT(o3time, 60.0);
    EXPECT_LT(c.at(24, "O3"), o3max) << "the peak is passed within the six hours";
    double csvMax = 0.0;
    for (std::size_t r = 0; r < c.rows.size(); ++r) csvMax = std::max(csvMax, c.at(r, "O3"));
    EXPECT_NEAR(csvMax, o3max, 0.02 * o3max) << "the tracked maximum and the output times agree";

    const auto [no2max, no2time] = maximum("NO2");
    EXPECT_LT(no2time, o3time) << "NO2 peaks before O3";
    EXPECT_GT(no2max, c.at(0, "NO2"));
    EXPECT_LT(c.at(24, "NO"), 0.05 * c.at(0, "NO")) << "NO is used up";
    EXPECT_GT(c.at(24, "PAN"), 0.01) << "PAN forms";
    EXPECT_GT(maximum("PAN").first, 0.01);
    EXPECT_GT(c.at(24, "HNO3"), 0.01) << "NOx ends as nitric acid";
}

TEST_F(Example, CalcDataFileAndCsvFileHoldTheSameCalculation) {
    const std::vector<std::string> active = describedSpecies("ACTIVE"), buildup = describedSpecies("BUILDUP"),
                                   other = describedSpecies("OTHER"), steady = describedSpecies("STEADY");
    // The calc data file: buildup, other, active and (at most five) steady-state species, then STEPS.
    std::vector<std::string> channels = buildup;
    channels.insert(channels.end(), other.begin(), other.end());
    channels.insert(channels.end(), active.begin(), active.end());
    channels.insert(channels.end(), steady.begin(),
                    steady.begin() + std::min<long>(5, static_cast<long>(steady.size())));
    channels.push_back("STEPS");
    // The CSV file: active, buildup and steady-state species.
    std::vector<std::string> columns{"Time"};
    columns.insert(columns.end(), active.begin(), active.end());
    columns.insert(columns.end(), buildup.begin(), buildup.end());
    columns.insert(columns.end(), steady.begin(), steady.end());

    const std::vector<Bytes> records = decodeRecords(readBytes(run() / "CALC0001.CDT"));
    ASSERT_EQ(records.size(), 3U + 25U);
    RecordReader head{records[2]};
    ASSERT_EQ(head.i2(), static_cast<std::int16_t>(channels.size()));
    Record names;
    names.i2(static_cast<std::int16_t>(channels.size()));
    for (const auto& n : channels) names.text(n, 16);
    EXPECT_EQ(records[2], names.bytes);

    ASSERT_EQ(csv_->size(), 1U);
    const CsvCalc& c = csv_->front();
    // The CSV headings are the names cut to 10 columns; none of this mechanism is longer.
    EXPECT_EQ(c.columns, columns);
    ASSERT_EQ(c.rows.size(), 25U);
    for (std::size_t r = 0; r < 25; ++r) {
        RecordReader in{records[3 + r]};
        const std::vector<float> v = in.reals();
        ASSERT_EQ(v.size(), channels.size() + 1);
        EXPECT_EQ(v[0], static_cast<float>(15.0 * static_cast<double>(r)));
        EXPECT_EQ(c.rows[r][0], 15.0 * static_cast<double>(r));
        for (std::size_t k = 0; k + 1 < channels.size(); ++k) {
            const std::string& name = channels[k];
            if (std::find(columns.begin(), columns.end(), name) == columns.end()) continue;
            EXPECT_NEAR(c.at(r, name), v[k + 1], 5.001E-4 * std::fabs(v[k + 1]) + 1.0E-35) << name << " at row " << r;
        }
    }
}

TEST(ShippedProgram, LoadsItsModelFileAndEndsIntOk) {
    TempDir dir("ShippedProgram");
    copyModel("KIVO77", dir.path());
    writeLines(dir.path() / "RUN.INT", {"LOAD CHECK", ".", ".TEND 0", ".INT"});
    ASSERT_EQ(runIn(dir.path(), KIVO_SHIPPED, "RUN"), 0) << readFile(dir.path() / "error.txt");
    EXPECT_EQ(readLines(dir.path() / "STATUS.TMP"), Lines{"INT OK"});
    const Lines l = readLines(dir.path() / "RUN.OUT");
    // The model summary shows the description's classes, photolysis sets and reactions.
    const struct {
        const char* heading;
        std::size_t count;
    } classes[] = {{" CONSTANT SPECIES (", static_cast<std::size_t>(describedCount(std::regex("^CONSTANT ")))},
                   {" BUILDUP  SPECIES (", describedSpecies("BUILDUP").size()},
                   {" ACTIVE   SPECIES (", describedSpecies("ACTIVE").size()},
                   {" ST.STATE SPECIES (", describedSpecies("STEADY").size()}};
    for (const auto& c : classes)
        EXPECT_EQ(countPrefix(l, c.heading + printed("%3.0f", static_cast<double>(c.count)) + "):"), 1) << c.heading;
    const long sets = describedCount(std::regex("^PHOTOLYSIS "));
    EXPECT_EQ(countPrefix(l, printed("%3.0f", static_cast<double>(sets)) +
                                 " TYPES OF ABSORBTION COEFFICIENTS-QUANTUM YIELDS READ IN."),
              1);
    const long reactions = describedCount(std::regex(R"(^[A-Za-z0-9]{1,4}:)"));
    EXPECT_EQ(reactions, 86);
    long listed = 0;
    for (const auto& line : l) listed += std::regex_search(line, std::regex(R"(^ [A-Z0-9]{1,4} *\) )")) ? 1 : 0;
    EXPECT_EQ(listed, reactions);
    EXPECT_EQ(countPrefix(l, " CODE LENGTH ="), 1);
}

// CB4's photolysis factors of ALD2, OPEN and MGLY are named coefficients: the model summary lists
// their defaults, a calculation block sets them, and the coefficient table shows the value in force.
TEST(ShippedProgram, PhotolysisFactorsAreListedAndSetPerCalculation) {
    TempDir dir("ShippedFactors");
    copyModel("KIVO77", dir.path());
    writeLines(dir.path() / "RUN.INT",
               {"FACTORS", "WRITCO", ".", "FJALD2 4.5E-4", "FJOPEN 0.5", "FJMGLY 1.25", ".TEND 0", ".INT", ".TEND 0",
                ".INT"});
    ASSERT_EQ(runIn(dir.path(), KIVO_SHIPPED, "RUN"), 0) << readFile(dir.path() / "error.txt");
    EXPECT_EQ(readLines(dir.path() / "STATUS.TMP"), Lines{"INT OK"});
    const std::string listing = readFile(dir.path() / "RUN.OUT");
    for (const char* d : {"#FJALD2   = 4.600E-04", "#FJOPEN   =  9.04", "#FJMGLY   =  9.64"})
        EXPECT_NE(listing.find(d), std::string::npos) << d << " among the model's coefficients";
    // The first calculation's values, then the defaults again in the second.
    std::vector<std::size_t> at;
    for (const char* v : {"FJALD2    4.5000E-04", "FJOPEN    0.5000", "FJMGLY     1.250", "FJALD2    4.6000E-04",
                          "FJOPEN     9.040", "FJMGLY     9.640"}) {
        at.push_back(listing.find(v));
        EXPECT_NE(at.back(), std::string::npos) << v << " in a coefficient table";
    }
    EXPECT_LT(at[2], at[3]) << "the set values come first";
}

}  // namespace
}  // namespace e2e
