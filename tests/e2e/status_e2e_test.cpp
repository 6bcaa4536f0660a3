// End-to-end runs that end in each way STATUS.TMP tells: INT OK, input errors, a solver failure in
// the last calculation, and the tracked maxima of the MAXCAL= list and of the MAX option.
//
// The test mechanism is the first-order decay A -> B (k = 0.01/min): B rises to 1 - exp(-k t).
#include <cmath>
#include <string>
#include <vector>

#include "run_rig.hpp"

namespace e2e {
namespace {

Lines joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class StatusFile : public RunDir {};

const Lines OK_BLOCK{"A 1.0", ".TEND 10", ".INT"};

TEST_F(StatusFile, AfterEachKindOfEnd) {
    struct Case {
        const char* name;
        Lines input;
        const char* status;
        bool listingKept;
    };
    const Case cases[] = {
        {"a plain run", joined({{"DECAY", "."}, OK_BLOCK}), "INT OK", true},
        {"a bad PARM line", joined({{"DECAY", "BOGUS", "."}, OK_BLOCK}), "INT INPUT ERROR", true},
        {"NOOUT", joined({{"DECAY", "NOOUT", "."}, OK_BLOCK}), "INT OK", false},
        {"NOOUT and a bad line", joined({{"DECAY", "NOOUT", ".", "XYZ 1"}, OK_BLOCK}), "INT INPUT ERROR", true},
        {"a solver failure", joined({{"DECAY", "MAXSTP 1", "."}, OK_BLOCK}), "ABORTED -- SOLVER PROBLEM (?)", true},
        {"a failure, then a good calculation",
         joined({{"DECAY", "MAXSTP 1", "."}, OK_BLOCK, {".END", "DECAY", "."}, OK_BLOCK}), "INT OK", true},
        {"a good calculation, then a failure",
         joined({{"DECAY", "."}, OK_BLOCK, {".END", "DECAY", "MAXSTP 1", "."}, OK_BLOCK}),
         "ABORTED -- SOLVER PROBLEM (?)", true},
        {"a failure in a block with errors", joined({{"DECAY", "ERROK", "MAXSTP 1", ".", "XYZ 1"}, OK_BLOCK}),
         "INT INPUT ERROR", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(at("STATUS.TMP"));
        fs::remove(at("RUN.OUT"));
        EXPECT_EQ(run(KIVO_DECAY, "DECAY", c.input), 0);
        EXPECT_EQ(status(), Lines{c.status});
        EXPECT_TRUE(endsLinesWithCrLf(at("STATUS.TMP")));
        EXPECT_EQ(fs::exists(at("RUN.OUT")), c.listingKept);
    }
}

TEST_F(StatusFile, BadHeaderLineStopsTheRunBeforeItsFirstCalculation) {
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", joined({{"DECAY", "BOGUS", "."}, OK_BLOCK, OK_BLOCK})), 0);
    const Lines l = listing();
    EXPECT_EQ(countPrefix(l, " MODL ERROR.  BAD LINE = \"BOGUS\""), 1);
    EXPECT_TRUE(timeLines(l).empty()) << "the error of the header section counts in its first block";
    EXPECT_NE(readFile(at("console.txt")).find("INTMAIN:   1 INPUT ERRORS OCCURRED"), std::string::npos);
}

// The counts are 16-bit: 65,536 bad lines must not count as none, nor two large counts add up to
// a negative one.
TEST_F(StatusFile, InputErrorCountsDoNotWrap) {
    const Lines bad(65536, "XYZ 1");
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", joined({{"DECAY", "."}, bad, OK_BLOCK})), 0);
    EXPECT_EQ(status(), Lines{"INT INPUT ERROR"});
    EXPECT_TRUE(timeLines(listing()).empty()) << "the block with errors is not integrated";

    const Lines some(20000, "XYZ 1");
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", joined({{"DECAY", "ERROK", "."}, some, OK_BLOCK, some, OK_BLOCK})), 0);
    EXPECT_EQ(status(), Lines{"INT INPUT ERROR"});
    // (' INTMAIN: ',I3,' INPUT ERRORS OCCURRED'): the count stops at 32767, too wide for I3.
    EXPECT_NE(readFile(at("console.txt")).find("INTMAIN: *** INPUT ERRORS OCCURRED"), std::string::npos);
}

TEST_F(StatusFile, ASolverFailureIsStoredAsTheLastRecord) {
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", joined({{"DECAY", "SAVE", "MAXSTP 1", "."}, OK_BLOCK})), 0);
    EXPECT_EQ(status(), Lines{"ABORTED -- SOLVER PROBLEM (?)"});
    const Lines l = listing();
    std::string failure;
    for (const auto& line : l)
        if (line.starts_with(" INTEGRATION FAILED AT T =")) failure = line;
    ASSERT_FALSE(failure.empty());
    // (/,' INTEGRATION FAILED AT T =',1P,E11.3,',  KFLAG =',I5)
    ASSERT_EQ(failure.size(), 26U + 11U + 10U + 5U) << failure;
    const double tFail = std::stod(failure.substr(26, 11));
    EXPECT_LT(std::stol(failure.substr(47)), 2) << "the solver's flag tells a failure";

    const std::vector<Bytes> records = decodeRecords(readBytes(at("CALC0001.CDT")));
    ASSERT_EQ(records.size(), 3U + 2U) << "the start and the failure time";
    RecordReader last{records.back()};
    const float t = last.r4();
    EXPECT_GT(t, 0.0F);
    EXPECT_LT(t, 10.0F);
    EXPECT_NEAR(t, tFail, 1.0E-3 * tFail);
    const float a = last.r4();
    EXPECT_NEAR(a, std::exp(-0.01 * t), 1.0E-4);
    EXPECT_EQ(readFile(at("CALC.PRM")), "    1\r\n");
}

// ('MAX ',A16,1P,E16.7,0P,F10.2): the name, the maximum and the time of the maximum.
void expectMaxLine(const std::string& line, const std::string& species, double value, double tol, double time,
                   double timeTol) {
    SCOPED_TRACE(line);
    ASSERT_EQ(line.size(), 4U + 16U + 16U + 10U);
    EXPECT_EQ(line.substr(0, 20), "MAX " + padded(species, 16));
    const double v = std::stod(line.substr(20, 16));
    const double t = std::stod(line.substr(36, 10));
    EXPECT_NEAR(v, value, tol);
    EXPECT_NEAR(t, time, timeTol);
    EXPECT_EQ(line.substr(20), printed("%16.7E", v) + printed("%10.2f", t));
}

TEST_F(StatusFile, MaximaOfTheMaxcalList) {
    writeLines(at("MODELING.PRM"), {"MAXCAL=B A NOTHERE"});
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", {"DECAY", "EPS=1E-6", ".", "A 1.0", ".TEND 100", ".DPR 50", ".INT"}), 0);
    const Lines st = status();
    ASSERT_EQ(st.size(), 3U);
    EXPECT_EQ(st[0], "INT OK  2") << "a name that is no active species is skipped";
    // B is largest at the end; A right after the first step, a little below its start.
    expectMaxLine(st[1], "B", 1.0 - std::exp(-1.0), 1.0E-4, 100.0, 0.01);
    expectMaxLine(st[2], "A", 1.0, 1.0E-4, 0.0, 1.0);
    EXPECT_LT(std::stod(st[2].substr(20, 16)), 1.0);
    EXPECT_TRUE(fs::exists(at("RUN.OUT"))) << "tracking maxima alone keeps the listing";
}

TEST_F(StatusFile, MaxOptionRunsStoreOnlyUnderMustsave) {
    writeLines(at("P2.PRM"), {});
    // With SAVE the MAX option stores nothing and leaves no listing.
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", {"DECAY", "EPS=1E-6", "SAVE", ".", "A 1.0", ".TEND 50", ".INT"}, "P2 MAX B"), 0);
    Lines st = status();
    ASSERT_EQ(st.size(), 2U);
    EXPECT_EQ(st[0], "INT OK  1");
    expectMaxLine(st[1], "B", 1.0 - std::exp(-0.5), 1.0E-4, 50.0, 0.01);
    EXPECT_FALSE(fs::exists(at("RUN.OUT")));
    EXPECT_FALSE(fs::exists(at("CALC.PRM")));
    EXPECT_FALSE(fs::exists(at("CALC0001.CDT")));

    // With MUSTSAVE the calculation is stored, with its records, but the number is not kept.
    writeLines(at("CALC.PRM"), {"   42"});
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", {"DECAY", "EPS=1E-6", "MUSTSAVE", ".", "A 1.0", ".TEND 50", ".DPR 25", ".INT"},
                  "P2 MAX B"),
              0);
    st = status();
    ASSERT_EQ(st.size(), 2U);
    EXPECT_EQ(st[0], "INT OK  1");
    EXPECT_EQ(readFile(at("CALC.PRM")), "   42\r\n");
    EXPECT_EQ(decodeRecords(readBytes(at("CALC0043.CDT"))).size(), 3U + 3U);
    EXPECT_FALSE(fs::exists(at("RUN.OUT")));
}

}  // namespace
}  // namespace e2e
