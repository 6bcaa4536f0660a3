// End-to-end runs of time-varying coefficient tables, of aloft values from a stored calculation,
// and of calculations started from stored ones, read back from the calc data files with the
// record readers of run_rig.hpp.
//
// The test mechanism VARY loses A at the rate KD; while a table drives the mixing height H, B takes
// in the air aloft: d(B H)/dt = H' BA, BA the aloft value of B. Closed forms follow for tables of KD,
// and for B under a linear H (slope h): B H = B0 H0 + h x the integral of BA, which is exact by
// trapezoids when BA is the straight line between stored records.
#include <cmath>
#include <string>
#include <vector>

#include "run_rig.hpp"

namespace e2e {
namespace {

// The data records of a calc data file: the time, then one value per channel.
std::vector<std::vector<float>> dataRecords(const fs::path& p) {
    const std::vector<Bytes> records = decodeRecords(readBytes(p));
    std::vector<std::vector<float>> out;
    for (std::size_t r = 3; r < records.size(); ++r) {
        RecordReader in{records[r]};
        out.push_back(in.reals());
    }
    return out;
}

void expectClose(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, 1.0E-4 * std::fabs(want) + 1.0E-7) << what;
}

class VaryingRuns : public RunDir {};

// A table of the mixing height: from 100 at 0 to 250 at 90 minutes.
const std::string GROWING_H = ".VARYCO\nL#H\n0 100\n90 250\n#END\n";

// Tables -> segment file -> right-hand side -> solver: A under a linear and a step table of KD
// from 0.01 at 0 to 0.03 at 60 minutes, against the integral of KD.
TEST_F(VaryingRuns, DecayUnderATableOfItsRate) {
    ASSERT_EQ(run(KIVO_VARY, "VARY", linesOf(R"(KD TABLES
EPS=1E-6
SAVE
.
A 1.0
.VARYCO
L#KD
0 0.01
60 0.03
#END
.TEND 120
.DPR 30
.INT
A 1.0
.VARYCO
C#KD
0 0.01
60 0.03
#END
.INT)")),
              0);
    EXPECT_EQ(status(), Lines{"INT OK"});
    struct {
        const char* calc;
        std::vector<double> exponents;  // -ln A at 0, 30, 60, 90, 120
    } cases[] = {{"CALC0001.CDT", {0.0, 0.45, 1.2, 2.1, 3.0}}, {"CALC0002.CDT", {0.0, 0.3, 0.6, 1.5, 2.4}}};
    for (const auto& c : cases) {
        const auto records = dataRecords(at(c.calc));
        ASSERT_EQ(records.size(), 5U) << c.calc;
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(records[i][0], 30.0F * static_cast<float>(i));
            expectClose(records[i][1], std::exp(-c.exponents[i]), std::string(c.calc) + " A at " + std::to_string(30 * i));
        }
    }
    EXPECT_FALSE(fs::exists(at("VCO.TMP")));
}

// The aloft source: a stored decay calculation continued by ".CONT" and appended with ".INTAPND",
// so that the junction time 30 is stored twice. B follows the mixing of its aloft value while H
// grows linearly to 90 minutes; the aloft values are 0 from the last stored time (60) on.
TEST_F(VaryingRuns, AloftValuesOfAStoredCalculation) {
    copyModel("DECAY", dir());
    writeLines(at("SOURCE.INT"), linesOf(R"(ALOFT SOURCE
EPS=1E-6
SAVE
.
A 1.0
.TEND 30
.DPR 10
.INT
.CONT
.TEND 60
.INTAPND 0
)"));
    ASSERT_EQ(runIn(dir(), KIVO_DECAY, "SOURCE"), 0);
    const auto source = dataRecords(at("CALC0001.CDT"));
    ASSERT_EQ(source.size(), 8U);
    ASSERT_EQ(source[3][0], 30.0F);
    ASSERT_EQ(source[4][0], 30.0F) << "the junction time twice";

    ASSERT_EQ(run(KIVO_VARY, "VARY",
                  linesOf("MIXING FROM ALOFT\nEPS=1E-6\nSAVE\n.\nB 0.2\n.GETALO 1\n" + GROWING_H +
                          ".TEND 90\n.DPR 10\n.INT")),
              0);
    EXPECT_EQ(status(), Lines{"INT OK"});
    const Lines l = listing();
    EXPECT_EQ(countPrefix(l, " LAST ALOFT TIME =   60.0"), 1);

    // The integral of BA (channel B of the source) by trapezoids between stored records.
    const double h = 150.0 / 90.0;
    std::vector<double> integral(10, 0.0);  // at 0, 10, ..., 90
    for (std::size_t r = 1; r < source.size(); ++r) {
        const double t0 = source[r - 1][0];
        const double t1 = source[r][0];
        const double piece = 0.5 * (source[r - 1][2] + source[r][2]) * (t1 - t0);
        for (std::size_t i = 0; i < integral.size(); ++i)
            if (10.0 * static_cast<double>(i) >= t1) integral[i] += piece;
    }
    const auto records = dataRecords(at("CALC0002.CDT"));
    ASSERT_EQ(records.size(), 10U);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const double t = 10.0 * static_cast<double>(i);
        const double height = 100.0 + h * t;
        expectClose(records[i][2], (0.2 * 100.0 + h * integral[i]) / height, "B at " + std::to_string(t));
    }
    EXPECT_FALSE(fs::exists(at("VCO.TMP")));
}

// Stored times that go back (a calculation appended from its own start) stop the conversion with
// the calc number; the calc number given out for the calculation is said to be lost.
TEST_F(VaryingRuns, AloftTimesGoingBackStop) {
    copyModel("DECAY", dir());
    writeLines(at("SOURCE.INT"), linesOf(R"(TWICE FROM ZERO
SAVE
.
A 1.0
.TEND 30
.DPR 10
.INT
A 1.0
.INTAPND 0
)"));
    ASSERT_EQ(runIn(dir(), KIVO_DECAY, "SOURCE"), 0);
    EXPECT_EQ(run(KIVO_VARY, "VARY", linesOf("BACKWARDS\nSAVE\n.\n.GETALO 1\n" + GROWING_H + ".INT")), 0);
    EXPECT_EQ(readLines(at("error.txt")), Lines{"ALOFT DATA TIMES OUT OF ORDER"});
    const Lines l = listing();
    EXPECT_EQ(countPrefix(l, " RDVCO: TIMES OF CALC NO.    1 GO BACK FROM T =     30.00 TO      0.00"), 1);
    EXPECT_EQ(countPrefix(l, " CALC NO.    2 NOT INTEGRATED."), 1);
    EXPECT_NE(readFile(at("console.txt")).find("CALC NO.    2 NOT INTEGRATED."), std::string::npos);
    EXPECT_FALSE(fs::exists(at("STATUS.TMP")));
}

// ".GET": a calculation starts where a stored one stood, its time and its species bit for bit;
// the calc numbers 252 to 254 (whose first record holds an escaped byte) load like any other.
TEST_F(VaryingRuns, StartFromStoredCalculations) {
    writeLines(at("CALC.PRM"), {"  251"});
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", linesOf(R"(STARTS FROM STORED CALCS
EPS=1E-6
SAVE
.
A 1.0
.TEND 60
.DPR 10
.INT
.GET 0 30
.INT
.GET 253 0
.TEND+ 30
.INT
.GET 254 0
.TEND+ 10
.INT)")),
              0);
    EXPECT_EQ(status(), Lines{"INT OK"});
    struct {
        int calc, from;
        std::size_t record;  // of calc "from"; its time is the start
        float t0, tend;
    } cases[] = {{253, 252, 3, 30.0F, 60.0F}, {254, 253, 3, 60.0F, 90.0F}, {255, 254, 3, 90.0F, 100.0F}};
    for (const auto& c : cases) {
        const auto from = dataRecords(at("CALC0" + std::to_string(c.from) + ".CDT"));
        const auto calc = dataRecords(at("CALC0" + std::to_string(c.calc) + ".CDT"));
        ASSERT_GT(from.size(), c.record);
        ASSERT_FALSE(calc.empty());
        EXPECT_EQ(calc.front()[0], c.t0) << c.calc;
        EXPECT_EQ(calc.front()[1], from[c.record][1]) << c.calc << ": A as stored";
        EXPECT_EQ(calc.front()[2], from[c.record][2]) << c.calc << ": B as stored";
        EXPECT_EQ(calc.back()[0], c.tend) << c.calc;
        expectClose(calc.back()[1], std::exp(-0.01 * c.tend), "A at the end of " + std::to_string(c.calc));
    }
}

// The segment file is a scratch file: no path of the tables leaves it after a normal end.
TEST_F(VaryingRuns, NoSegmentFileIsLeft) {
    const std::string table = ".VARYCO\nL#DIL\n0 0.001\n60 0.002\n#END\n";
    const std::string runs[] = {
        "TABLES IN THE LAST BLOCK\n.\n" + table + ".TEND 30\n.INT",
        "TABLES DROPPED IN THEIR BLOCK\n.\n" + table + ".NOVCO\n.INT",
        "A BLOCK WITHOUT TABLES\nERROK\n.\n.VARYCO\n#END\n.INT",
        "TABLES, THEN A NEW HEADER\n.\n" + table + ".INT\n.END\nSECOND HEADER\n.\n.INT",
        "TABLES, THEN NONE\n.\n" + table + ".INT\n.NOVCO\n.INT\n.CONT\n.INT",
        "TABLES IN FORCE FOR A CONTINUATION\n.\n" + table + ".TEND 30\n.INT\n.CONT\n.TEND 60\n.INT",
        "INPUT ENDS INSIDE THE TABLES\n.\n.VARYCO\nL#DIL\n0 1",
    };
    for (const std::string& input : runs) {
        SCOPED_TRACE(input.substr(0, input.find('\n')));
        fs::remove_all(at("tmp"));
        fs::create_directories(at("tmp"));
        writeLines(at("MODELING.PRM"), {"TMP=tmp/"});
        EXPECT_EQ(run(KIVO_DECAY, "DECAY", linesOf(input)), 0);
        EXPECT_TRUE(fs::is_empty(at("tmp")));
        EXPECT_FALSE(fs::exists(at("VCO.TMP")));
        EXPECT_TRUE(fs::exists(at("STATUS.TMP")));
    }
}

// The README's example of a ramped dilution and a start from a stored calculation, with the
// shipped program: the second calculation starts from the first at 120 minutes, in the dark.
TEST_F(VaryingRuns, TheRampExampleRuns) {
    const fs::path run = exampleRun(dir());
    ASSERT_EQ(runIn(run, KIVO_SHIPPED, "RAMP"), 0) << readFile(run / "error.txt");
    EXPECT_EQ(readLines(run / "STATUS.TMP").at(0).substr(0, 6), "INT OK");
    const auto first = dataRecords(run / "CALC0001.CDT");
    const auto second = dataRecords(run / "CALC0002.CDT");
    ASSERT_EQ(first.size(), 25U) << "every 15 minutes from 0 to 360";
    ASSERT_EQ(second.size(), 17U) << "every 15 minutes from 120 to 360";
    EXPECT_EQ(first[8][0], 120.0F);
    EXPECT_EQ(second[0][0], 120.0F);
    // The buildup, other and active species as stored at 120 minutes. The record ends with the first
    // five steady-state species, which the dark recomputes, and the steps.
    const std::size_t steadyAndSteps = 6;
    for (std::size_t c = 1; c + steadyAndSteps < first[8].size(); ++c)
        EXPECT_EQ(second[0][c], first[8][c]) << "channel " << c;
    EXPECT_FALSE(fs::exists(run / "VCO.TMP"));
}

}  // namespace
}  // namespace e2e
