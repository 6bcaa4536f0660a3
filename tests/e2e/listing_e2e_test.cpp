// End-to-end runs checking the listing of a calculation line by line: legend, time lines and tables.
//
// The chain mechanism (tests/mechanisms/chain) has a constant, a buildup, six active and one
// steady-state species, so every table of an output time appears and the active ones wrap onto a
// second line. Values come from the mechanism's closed forms within the listing's four digits; the
// layout is compared exactly by writing each line again from the values read. Texts of fixed
// values are those the gfortran runtime writes for the same layouts, except that an nX at the end of
// a line keeps its blanks here (the layouts' nX is n blanks wherever it stands).
#include <cmath>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "run_rig.hpp"

namespace e2e {
namespace {

using Entries = std::vector<std::pair<int, double>>;

void expectValue(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, 2.0E-3 * std::fabs(want) + 1.0E-9) << what;
}

// Walks a listing from a line on, comparing line after line.
class ListingCursor {
public:
    ListingCursor(const Lines& lines, std::size_t row) : lines_(lines), row_(row) {}

    bool more() const { return row_ < lines_.size(); }
    const std::string& peek() const { return lines_.at(row_); }
    std::string next() { return more() ? lines_[row_++] : std::string("<end of the listing>"); }

    void expectLines(const Lines& want) {
        for (const auto& w : want) EXPECT_EQ(next(), w) << "line " << row_;
    }

    // A table of (number, tag, value) entries, five to a line in 16 columns each, the first line
    // opening with " ." and a 3-column number: (' .',I3,'C',1P,E10.3,4(I5,'C',E10.3),/,(5(I5,'C',E10.3))).
    void expectTable(char tag, const Entries& want, const std::string& what) {
        std::string rebuilt, got;
        for (std::size_t k = 0; k < want.size(); ++k) {
            if (k % 5 == 0) {
                got = next();
                rebuilt.clear();
            }
            const std::size_t col = 16 * (k % 5);
            const double v = got.size() >= col + 16 ? std::stod(got.substr(col + 6, 10)) : 0.0;
            expectValue(v, want[k].second, what + " " + std::to_string(want[k].first));
            rebuilt += (k == 0 ? " ." + printed("%3.0f", want[k].first) : printed("%5.0f", want[k].first)) + tag +
                       printed("%10.3E", v);
            if (k % 5 == 4 || k + 1 == want.size()) {
                EXPECT_EQ(got, rebuilt) << what << ", line " << row_;
            }
        }
    }

    // Derivative lines, (5(5X,'D',1P,E10.3)): values alone under the entries above them; a last line
    // that is not full goes on to the "D" of the next entry before it runs out of values.
    void expectDerivatives(const std::vector<double>& want, const std::string& what) {
        std::string rebuilt, got;
        for (std::size_t k = 0; k < want.size(); ++k) {
            if (k % 5 == 0) {
                got = next();
                rebuilt.clear();
            }
            const std::size_t col = 16 * (k % 5);
            const double v = got.size() >= col + 16 ? std::stod(got.substr(col + 6, 10)) : 0.0;
            expectValue(v, want[k], what + " derivative " + std::to_string(k + 1));
            rebuilt += "     D" + printed("%10.3E", v);
            if (k % 5 == 4) {
                EXPECT_EQ(got, rebuilt) << what << ", line " << row_;
            } else if (k + 1 == want.size()) {
                EXPECT_EQ(got, rebuilt + "     D") << what << ", line " << row_;
            }
        }
    }

    // The time line with its exact time field; the fields of the solver's progress, returned.
    TimeLine expectTimeLine(const std::string& timeField) {
        EXPECT_EQ(next(), "");
        TimeLine t;
        const std::string l = next();
        EXPECT_TRUE(parseTimeLine(l, t)) << l;
        EXPECT_EQ(t.t, timeField);
        // G11.4: the F form and four blanks, or the E form with one digit before the point
        EXPECT_TRUE(std::regex_match(t.solverT, std::regex(R"( *[0-9]+\.[0-9]+    | [0-9]\.[0-9]{4}E[-+][0-9]{2})")))
            << t.solverT;
        EXPECT_GE(std::stod(t.solverT), std::stod(t.t) * (1.0 - 1.0E-4)) << "the solver reaches the output time";
        EXPECT_EQ(next(), " ");
        return t;
    }

private:
    const Lines& lines_;
    std::size_t row_;
};

std::size_t indexOf(const Lines& lines, const std::string& l) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == l) return i;
    ADD_FAILURE() << "no line \"" << l << "\"";
    return lines.size();
}

class Listing : public RunDir {};

TEST_F(Listing, EveryTableAtEveryOutputTime) {
    ASSERT_EQ(run(KIVO_CHAIN, "CHAIN",
                  {"CHAIN", "EPS=1E-6", "WRITDY", "WRITR", "WRITCO", ".",  //
                   ".TITLE", "CHAIN ONE", "A 1.0", "D 0.5", "F 0.25", ".TEND 20", ".DPR 10", ".INT"}),
              0);
    const Lines l = listing();
    ListingCursor c(l, indexOf(l, " INPUT = \".DPR 10\"") + 1);
    c.expectLines({"", " ", " " + padded("CHAIN ONE", 64) + TEST_STAMP,
                   "+",  // the constant-light photolysis step of ".INT"
                   // the legend: constant species with their values, then number and name of the others
                   "", "  1 CONSTANT SPECIES:", "    1M        2.000E+00", "",
                   " .  3) A            4) B            5) C            6) D            7) E        ",
                   "    8) F        ", " .  2) CNT      ", " .  9) I        ",
                   " .  1) R(R1  )      2) R(R2  )      3) R(R3  )      4) R(R4  )  "});

    const double a0 = 1.0, d0 = 0.5, f0 = 0.25;
    const char* timeFields[] = {"  0.000    ", "  10.00    ", "  20.00    "};
    TimeLine last;
    for (int i = 0; i < 3; ++i) {
        const double t = 10.0 * i;
        const std::string at = "at " + std::to_string(t);
        const double a = a0 * std::exp(-0.02 * t), b = 2.0 * a0 * (std::exp(-0.01 * t) - std::exp(-0.02 * t));
        const double d = d0 * std::exp(-0.05 * t), ss = 0.05 * d / 100.0;
        last = c.expectTimeLine(timeFields[i]);
        c.expectTable('C', {{3, a}, {4, b}, {5, a0 - a - b}, {6, d}, {7, d0 - d}, {8, f0}}, "active " + at);
        c.expectDerivatives({-0.02 * a, 0.02 * a - 0.01 * b, 0.01 * b, -0.05 * d, 0.05 * d, 0.0}, "active " + at);
        c.expectTable('C', {{2, a0 - a}}, "buildup " + at);
        c.expectDerivatives({0.02 * a}, "buildup " + at);
        c.expectTable('C', {{9, ss}}, "steady state " + at);
        // (/,(3(4X,A8,1P,G12.4))): the line ends after the last value, before the next 4X
        c.expectLines({"", "    DIL        0.000        SSMIN     1.0000E-20    TEMP       298.0    ",
                       "    LIGHT      1.000    ", ""});
        c.expectTable('R', {{1, 0.02 * a}, {2, 0.01 * b}, {3, 0.05 * d}, {4, 0.05 * d}}, "rates " + at);
    }
    EXPECT_GT(last.steps, 0);
    c.expectLines({"",
                   " INTEGRATION COMPLETE:" + printed("%7.0f", static_cast<double>(last.inversions)) +
                       " INVERSIONS, AND" + printed("%7.0f", static_cast<double>(last.steps)) + " STEPS",
                   " INT RUN      :   1 CALCS.  INT, TOT TIMES =   0.00,   0.00"});
    EXPECT_FALSE(c.more()) << c.peek();
    EXPECT_TRUE(endsLinesWithCrLf(at("RUN.OUT")));
}

// Without the tables (NOPRINTT) a solver failure still gets them all at the failure time.
TEST_F(Listing, ASolverFailureListsTheFailureTimeWhateverNoprintSays) {
    ASSERT_EQ(run(KIVO_DECAY, "DECAY", {"DECAY", "NOPRINTT", "MAXSTP 1", ".", "A 1.0", ".TEND 10", ".INT"}), 0);
    const Lines l = listing();
    const std::vector<TimeLine> times = timeLines(l);
    ASSERT_EQ(times.size(), 1U) << "the failure time alone";
    EXPECT_EQ(countPrefix(l, " .  1)"), 0) << "no legend";
    std::size_t row = 0;
    while (row < l.size() && !l[row].starts_with(" T =")) ++row;
    ListingCursor c(l, row - 1);
    const double t = std::stod(times[0].t);
    EXPECT_GT(t, 0.0);
    EXPECT_LT(t, 10.0);
    const std::string timeField = times[0].t;
    c.expectTimeLine(timeField);
    const double a = std::exp(-0.01 * t);
    c.expectTable('C', {{1, a}, {2, 1.0 - a}}, "at the failure");
    c.expectDerivatives({-0.01 * a, 0.01 * a}, "at the failure");
    c.expectTable('R', {{1, 0.01 * a}}, "at the failure");
    EXPECT_EQ(c.next(), "");
    EXPECT_TRUE(c.next().starts_with(" INTEGRATION FAILED AT T ="));
}

}  // namespace
}  // namespace e2e
