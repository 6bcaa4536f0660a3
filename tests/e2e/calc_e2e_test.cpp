// End-to-end runs of the test-mechanism programs: calculation blocks and their integration.
//
// Each test writes a run input into a fresh temporary directory beside the program's model file,
// runs the program there and reads the listing, the CSV file, STATUS.TMP and the console. The
// expected values are the analytic solutions of the test mechanisms; the listing prints four
// significant digits, so values are compared to a relative 1.0E-3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "../support/line_search.hpp"
#include "../support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// One output time of the listing: its time and the concentrations by species number.
struct Output {
    double t = 0.0;
    std::map<int, double> x;
};

// Splits at LF and drops one trailing CR, so CRLF and LF files read alike. A file that cannot be
// opened gives no lines rather than an error; run() relies on this when the program leaves one of
// its files out.
Lines readLines(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    Lines lines;
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

long countPrefix(const Lines& lines, const std::string& prefix) {
    long n = 0;
    for (const auto& l : lines) n += l.starts_with(prefix) ? 1 : 0;
    return n;
}

using kivo::testing::hasLine;

// The output tables of a listing: a time line " T =", then the number tables up to an empty line.
std::vector<Output> outputs(const Lines& listing) {
    // Matches a species number directly followed by C, then its value: "2C 5.000E-01" stores 0.5
    // under key 2. Static, so the pattern is compiled once for all listings.
    static const std::regex entry(R"((\d+)C\s*([-+.0-9E]+))");
    std::vector<Output> out;
    bool inTable = false;
    for (const auto& l : listing) {
        if (l.starts_with(" T =")) {
            // The time is read from the 11 columns after the four characters of " T =". std::stod
            // skips leading blanks and throws if no number is there.
            out.push_back({std::stod(l.substr(4, 11)), {}});
            inTable = true;
        } else if (inTable && l.empty()) {
            // Closing the table keeps later listing text that happens to look like an entry out of
            // the last output. An empty line directly after the time line would therefore leave
            // that output without species.
            inTable = false;
        } else if (inTable) {
            // One line may hold several entries, so every match is taken. out.back() exists here
            // because inTable is set only after an output has been added.
            for (std::sregex_iterator it(l.begin(), l.end(), entry), end; it != end; ++it)
                out.back().x[std::stoi((*it)[1])] = std::stod((*it)[2]);
        }
    }
    return out;
}

// The data lines of a CSV file (time and values, as texts), calculation by calculation.
std::vector<std::vector<std::vector<std::string>>> csvCalcs(const Lines& csv) {
    std::vector<std::vector<std::vector<std::string>>> calcs;
    for (const auto& l : csv) {
        if (l.starts_with("Time")) calcs.emplace_back();
        // A data line has its time in exactly seven columns, a comma at index 7 and something
        // after it. The size test comes first so that l[7] is within the line; heading lines fail
        // on their letters.
        const bool data = l.size() > 8 && l[7] == ',' && l.substr(0, 7).find_first_not_of(" -0123456789.") == std::string::npos;
        // Rows ahead of the first "Time" heading are dropped, since calcs.back() needs an existing
        // calculation.
        if (!data || calcs.empty()) continue;
        std::vector<std::string> fields;
        std::stringstream s(l);
        // Fields stay texts so that tests can compare the printed digits exactly as well as the
        // numbers.
        for (std::string f; std::getline(s, f, ',');) fields.push_back(f);
        calcs.back().push_back(fields);
    }
    return calcs;
}

void expectClose(double got, double want, const std::string& what) {
    // The absolute 1.0E-6 keeps the tolerance above zero where the expected value is 0, as for B
    // at time 0. For an expected 0.5 the allowed difference is 5.01E-4.
    EXPECT_NEAR(got, want, 1.0E-3 * std::fabs(want) + 1.0E-6) << what;
}

// Gives each test its own directory and keeps what the latest run() left there in the members
// below. Tests call run() first, then look at listing_, console_ and status_, or cut the listing
// into calculations with calc().
class Calc : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time in separate
        // processes out of each other's directories.
        dir_ = fs::temp_directory_path() / ("kivo-calc-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // After a failure the directory stays, so the input, listing and console output can be
        // looked at.
        if (!HasFailure()) fs::remove_all(dir_);
    }

    // Runs the program on RUN.INT made of the lines; the exit code.
    int run(const char* program, const char* model, const Lines& input) {
        fs::copy_file(fs::path(KIVO_MODELS) / (std::string(model) + ".MOD"), dir_ / (std::string(model) + ".MOD"),
                      fs::copy_options::overwrite_existing);
        kivo::testing::writeLines((dir_ / "RUN.INT").string(), input);
        // The program starts inside the directory, so the relative name RUN and the redirected
        // files resolve there. Input from /dev/null makes a read from the terminal end at once
        // instead of hanging the test, and the quotes allow blanks in the paths.
        const std::string cmd = "cd '" + dir_.string() + "' && KIVO_TEST_CLOCK='01/02/2003 04:05:00' '" + program +
                                "' RUN </dev/null >console.txt 2>error.txt";
        const int status = std::system(cmd.c_str());
        listing_ = readLines(dir_ / "RUN.OUT");
        console_ = readLines(dir_ / "console.txt");
        const Lines st = readLines(dir_ / "STATUS.TMP");
        status_ = st.empty() ? "" : st.front();
        // std::system returns a wait status, not an exit code. The -1 for anything but a normal
        // exit lies outside 0 to 255, so it cannot pass for a code the program returned.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The listing lines of calculation n (from 1), each beginning at its heading's form feed.
    Lines calc(int n) const {
        Lines out;
        int k = 0;
        for (const auto& l : listing_) {
            // Counting before the comparison puts the form feed line into its own calculation.
            // Lines ahead of the first form feed belong to n = 0, and an n beyond the last
            // calculation gives no lines.
            if (l == "\f") ++k;
            if (k == n) out.push_back(l);
        }
        return out;
    }

    bool consoleHas(const std::string& text) const {
        for (const auto& l : console_)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    fs::path dir_;
    Lines listing_;
    Lines console_;
    std::string status_;
};

TEST_F(Calc, FirstOrderDecayIsExponentialAtEveryOutputTime) {
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", {"DECAY", "EPS=1E-6", ".", "A 1.0", ".TEND 100", ".INT"}), 0);
    const auto out = outputs(listing_);
    // The input has no .DPR, so the outputs at 0, 10, ..., 100 come from the default interval.
    ASSERT_EQ(out.size(), 11U);
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].t, 10.0 * static_cast<double>(i));
        // With a rate constant of 0.01, A at 100 is exp(-1) = 0.3679 and B the remaining 0.6321.
        const double a = std::exp(-0.01 * out[i].t);
        expectClose(out[i].x.at(1), a, "A at " + std::to_string(out[i].t));
        expectClose(out[i].x.at(2), 1.0 - a, "B at " + std::to_string(out[i].t));
    }
    EXPECT_EQ(status_, "INT OK");
    EXPECT_EQ(countPrefix(listing_, " INTEGRATION COMPLETE:"), 1);
}

TEST_F(Calc, SecondOrderDecayFollowsItsClosedForm) {
    ASSERT_EQ(run(KIVO_SECOND, "SECOND", {"SECOND", "EPS=1E-6", ".", "A 1.0", ".TEND 20", ".DPR 2", ".INT"}), 0);
    const auto out = outputs(listing_);
    ASSERT_EQ(out.size(), 11U);
    for (const Output& o : out) {
        // Two A are lost per reaction at a rate constant of 0.5, which gives 1 / (1 + t). At 20, A
        // is 1/21 = 0.0476 and B, formed once per two A, is 0.476.
        const double a = 1.0 / (1.0 + 2.0 * 0.5 * o.t);
        expectClose(o.x.at(1), a, "A at " + std::to_string(o.t));
        expectClose(o.x.at(2), (1.0 - a) / 2.0, "B at " + std::to_string(o.t));
    }
}

TEST_F(Calc, DilutionAloneDecaysEveryActiveSpecies) {
    // The one reaction switched off: only the dilution of 0.01/min acts.
    ASSERT_EQ(run(KIVO_DILUTE, "DILUTE",
                  {"DILUTE", "EPS=1E-6", ".", "A 1.0", "B 2.0", "C 0.5", "K(R1) 0", ".TEND 100", ".DPR 25", ".INT"}),
              0);
    const auto out = outputs(listing_);
    ASSERT_EQ(out.size(), 5U);
    const double x0[] = {1.0, 2.0, 0.5};
    for (const Output& o : out) {
        for (int i = 1; i <= 3; ++i) expectClose(o.x.at(i), x0[i - 1] * std::exp(-0.01 * o.t), "species " + std::to_string(i));
    }
}

TEST_F(Calc, BuildupCountersAndIntegratedRates) {
    ASSERT_EQ(run(KIVO_BUILDUP, "BUILDUP",
                  {"BUILDUP", "EPS=1E-6", "SAVE CSV INTRATE", ".", "A 1.0", ".TEND 30", ".DPR 10", ".INT",  //
                   "A 1.0", ".INT",                                                                          // anew
                   ".CONT", ".TEND 50", ".INT"}),
              0);
    const auto calcs = csvCalcs(readLines(dir_ / "RUN.CSV"));
    ASSERT_EQ(calcs.size(), 3U);
    // Columns: time, A, B, CNT, CNT2, NONE, the integrated rate of R1.
    for (const auto& c : calcs) {
        for (const auto& f : c) {
            ASSERT_EQ(f.size(), 7U);
            const double t = std::stod(f[0]);
            // The same formula holds for the continued calculation because its time runs on from
            // 30 instead of restarting. At 30, CNT is 0.950 and CNT2 half of it, 0.475.
            const double cnt = 1.0 - std::exp(-0.1 * t);
            expectClose(std::stod(f[3]), cnt, "CNT at " + f[0]);
            expectClose(std::stod(f[4]), cnt / 2.0, "CNT2 at " + f[0]);
            EXPECT_EQ(std::stod(f[5]), 0.0);
            // Compared as texts: both columns must print the same digits, not merely close values.
            EXPECT_EQ(f[6], f[3]) << "the integral of R1's rate is what CNT counts, at " << f[0];
        }
    }
    EXPECT_EQ(std::stod(calcs[1].front()[6]), 0.0) << "a new calculation starts its integrals at 0";
    // The continuation's first row repeats the time at which the second calculation ended.
    EXPECT_EQ(calcs[2].front()[0], calcs[1].back()[0]);
    EXPECT_EQ(calcs[2].front()[6], calcs[1].back()[6]) << "a continuation carries the integrals on";
    EXPECT_EQ(std::stod(calcs[2].back()[0]), 50.0);
}

TEST_F(Calc, OutputTimes) {
    ASSERT_EQ(run(KIVO_DECAY, "DECAY",
                  {"DECAY", "EPS=1E-6", ".",                     //
                   "A 1.0", ".T0 30", ".TEND 30", ".INT",        // the start output alone
                   "A 1.0", ".T0 0", ".TEND 25", ".DPR 10", ".INT",  // a shortened last interval
                   "A 1.0", ".TEND 3", ".DPR 0.3", ".INT"}),         // ten intervals that add up to 2.99999976
              0);
    // With .T0 equal to .TEND there is nothing to integrate: the start values are printed once,
    // and no completion line follows.
    const auto first = outputs(calc(1));
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first[0].t, 30.0);
    EXPECT_EQ(first[0].x.at(1), 1.0);
    EXPECT_EQ(countPrefix(calc(1), " INTEGRATION COMPLETE:"), 0);

    const auto second = outputs(calc(2));
    ASSERT_EQ(second.size(), 4U);
    // Steps of 10 from 0 would pass 25 after 20, so the last interval is cut to 5 and ends on
    // TEND.
    const double times[] = {0.0, 10.0, 20.0, 25.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(second[i].t, times[i]);
        expectClose(second[i].x.at(1), std::exp(-0.01 * times[i]), "A");
    }

    const auto third = outputs(calc(3));
    // Eleven outputs are the start and ten steps of 0.3. If 2.99999976 were kept as it is, a
    // twelfth would follow at 3.0; the exact comparison below shows that the tenth step lands on
    // TEND itself.
    ASSERT_EQ(third.size(), 11U) << "no extra output just after the one moved onto TEND";
    EXPECT_EQ(third.back().t, 3.0);
    expectClose(third.back().x.at(1), std::exp(-0.03), "A at TEND");
}

TEST_F(Calc, RateChangesLastOneBlockUnlessSetAsDefaults) {
    ASSERT_EQ(run(KIVO_DECAY, "DECAY",
                  {"DECAY", "EPS=1E-6", ".",                             //
                   "A 1.0", "K(R1) 0.02", ".TEND 50", ".DPR 50", ".INT",  // changed for this block
                   "A 1.0", ".INT",                                       // given back
                   "A 1.0", "K(R1) 0.02", ".SETDEF", ".INT",              // kept, and so is A
                   ".INT"}),
              0);
    // A at 50 is exp(-1) = 0.368 with the changed constant 0.02 and exp(-0.5) = 0.607 with the
    // model's 0.01. The fourth block sets nothing, so it shows that both A and K(R1) were kept.
    // .TEND and .DPR, given once, hold for all four blocks.
    const double expected[] = {std::exp(-1.0), std::exp(-0.5), std::exp(-1.0), std::exp(-1.0)};
    for (int n = 1; n <= 4; ++n) {
        const auto out = outputs(calc(n));
        ASSERT_EQ(out.size(), 2U) << "calc " << n;
        EXPECT_EQ(out[0].x.at(1), 1.0) << "calc " << n;
        expectClose(out[1].x.at(1), expected[n - 1], "A at 50 in calc " + std::to_string(n));
    }
    EXPECT_TRUE(hasLine(listing_, " ABOVE ARE DEFAULTS FOR FOLLOWING CALCULATIONS."));
}

TEST_F(Calc, ABlockWithErrorsEndsTheRun) {
    // The exit code is 0 even with an input error; STATUS.TMP and the messages carry the outcome.
    // The second block is correct, yet it must give no outputs either.
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", {"DECAY", ".", "A 1.0", "XYZ 1", ".TEND 10", ".INT", "A 1.0", ".INT"}), 0);
    EXPECT_TRUE(outputs(listing_).empty()) << "the block with the error is not integrated";
    for (const char* l : {" ** COEFFICIENT OR SPECIES NAME NOT FOUND.", " *** ERROR IN READING RUN CONDITIONS ***",
                          " BAD LINE = \"XYZ 1\""})
        EXPECT_TRUE(hasLine(listing_, l)) << l;
    EXPECT_TRUE(consoleHas("INPUT ERROR.  BAD LINE = \"XYZ 1\""));
    EXPECT_TRUE(consoleHas("INTMAIN:   1 INPUT ERRORS OCCURRED"));
    EXPECT_EQ(status_, "INT INPUT ERROR");
}

TEST_F(Calc, WithErrokEveryBlockIsIntegrated) {
    ASSERT_EQ(run(KIVO_DECAY, "DECAY",
                  {"DECAY", "ERROK", ".", "A 1.0", "XYZ 1", ".TEND 10", ".INT", "A 1.0", ".CONT", ".INT", "A 2.0", ".INT"}),
              0);
    // Three calculations with two outputs each, at the start and at 10. The two errors are the
    // unknown name XYZ and a .CONT that follows a concentration line; neither stops its block, but
    // the final status still reports them.
    EXPECT_EQ(outputs(listing_).size(), 6U);
    EXPECT_TRUE(hasLine(listing_, " RDCKC ERROR: '.CONT' COMMAND OUT-OF-PLACE."));
    EXPECT_TRUE(consoleHas("INTMAIN:   2 INPUT ERRORS OCCURRED"));
    EXPECT_EQ(countPrefix(listing_, " INT RUN      :   3 CALCS."), 1);
    EXPECT_EQ(status_, "INT INPUT ERROR");
}

TEST_F(Calc, ASolverFailureEndsTheCalculationAndTheNextBlockGoesOn) {
    // Three steps are too few to reach the first output time of 10, so the calculation stops
    // early.
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", {"DECAY", "MAXSTP=3", ".", "A 1.0", ".INT", ".CONT", ".TEND 10", ".INT"}), 0);
    EXPECT_EQ(countPrefix(calc(1), " INTEGRATION FAILED AT T ="), 1);
    EXPECT_TRUE(consoleHas("INTEGRATION FAILED AT T ="));
    const auto first = outputs(calc(1));
    const auto second = outputs(calc(2));
    // The outputs are the start and the state at the failure, which is printed although its time
    // is not a regular output time.
    ASSERT_EQ(first.size(), 2U);
    ASSERT_EQ(second.size(), 2U) << "the second calculation fails as well";
    EXPECT_LT(first[1].t, 10.0);
    EXPECT_EQ(second[0].t, first[1].t) << "the continuation starts where the failure ended the calculation";
    EXPECT_EQ(second[0].x.at(1), first[1].x.at(1));
    EXPECT_EQ(status_, "ABORTED -- SOLVER PROBLEM (?)");
}

}  // namespace
