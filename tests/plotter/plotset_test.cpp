// The per-set preparation: range checks and their messages, the final axis ranges, marker words
// resolved for each plot, the points kept and dropped, error bars, the curve limit, LOWER.
#include <algorithm>
#include <cmath>
#include <string>

#include "graph_rig.hpp"

namespace krt::testing {
namespace {

// Checks the preparation and drawing of one set at a time: a test reads a specification given as
// lines, draws a set by number, then compares the recorded plot calls, console lines or state
// tables with worked results. Both read and draw give -1 when the routine returned and an exit
// code when it stopped, so the read must succeed before the draw means anything. The looping
// fixture tests call fresh() per case, because tables, console text and the last stop would
// otherwise carry over. Expected positions are plot units in an area 8 wide and 5 high. LOWER is
// tested directly, without the fixture.
class PlotSet : public GraphTest {
protected:
    // The centred markers drawn inside the plot area (legend entries stand above it).
    std::vector<std::array<double, 2>> markersInArea() const {
        std::vector<std::array<double, 2>> out;
        // A fifth argument of -1 tells a centred marker from a text. The small tolerance keeps a
        // marker lying exactly on the top edge, at 5, despite rounding.
        for (const Call& c : callsNamed("SYMBOL"))
            if (c.v.at(4) == -1 && c.v.at(1) <= 5.0 + 1e-6) out.push_back({c.v[0], c.v[1]});
        return out;
    }
    long count(const std::string& op) const { return static_cast<long>(callsNamed(op).size()); }
};

TEST_F(PlotSet, SetsWithoutARangeAreReportedAndNotDrawn) {
    // The two axes are checked independently, so one point at 1 1 gives a message for X and
    // another for Y. XMIN 10 over data ending at 5 leaves the low end above the high one, which
    // also counts as no range. Equal or reversed limits given as a pair are dropped instead, and
    // the data's own range is used, so those sets are still drawn.
    const struct {
        const char* what;
        Lines spec;
        Lines console;
        bool drawn;
    } cases[] = {
        {"no data, no limits", {"T", "1 empty", ""}, {"XMIN or XMAX is undefined", "No range in Y values"}, false},
        {"one point", {"T", "1 c", "1 1"}, {"No range in X values", "No range in Y values"}, false},
        {"flat", {"T", "1 c", "0 1", "2 1"}, {"No range in Y values"}, false},
        {"Y words only", {"T", "1 c", "1 MAX", "2 MAX"}, {"YMIN or YMAX is undefined", "No range in Y values"}, false},
        {"XMIN above the data", {"T", "XMIN 10", "1 c", "0 0", "5 1"}, {"No range in X values"}, false},
        {"only XMIN, no data", {"T", "XMIN 10", "1 c", ""}, {"XMIN or XMAX is undefined", "No range in Y values"}, false},
        {"bad X limits", {"T", "XMIN 5", "XMAX 5", "1 c", "0 0", "2 3"}, {"Bad XMIN and XMAX options ignored."}, true},
        {"bad Y limits", {"T", "YMIN 0", "YMAX 0", "1 c", "0 0", "2 3"}, {"Bad YMIN and YMAX options ignored."}, true},
        {"Y limits reversed", {"T", "YMIN 4", "YMAX 1", "1 c", "0 0", "2 3"}, {"Bad YMIN and YMAX options ignored."}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        ASSERT_EQ(read(c.spec), -1);
        // A set that can't be drawn is no stop: the routine returns normally.
        EXPECT_EQ(draw(1), -1);
        EXPECT_EQ(console(), c.console);
        EXPECT_EQ(state().frame.NPLOT, c.drawn ? 1 : 0);
        // A refused set must leave no plot call at all, not even an opening one.
        EXPECT_EQ(calls().empty(), !c.drawn);
    }
}

TEST_F(PlotSet, TheAxisRangeOfTheDataErrorBarsTextsAndLimits) {
    // With plain Y bars, one extra value is a half-width and two are the bar's ends: 2 with 0.5
    // reaches down to 1.5, and 3.25 2.75 reaches up to 3.25. Under #XYERR the two values are
    // half-widths for X and Y, so 4 with 0.1 ends at 4.1. A half-width about MAX widens nothing.
    // In the rounded case 12 is below 0.33 x 37, so that axis starts at 0, and 37 goes up to 40.
    const struct {
        const char* what;
        Lines spec;
        float xlo, xhi, ylo, yhi;
    } cases[] = {
        {"XMIN given", {"T", "XMIN 0", "1 c", "1.5 1", "9.7 2"}, 0, 10, 1, 2},
        {"all rounded", {"T", "1 c", "1.5 12", "9.7 37"}, 0, 10, 0, 40},
        {"both X limits given: not rounded", {"T", "XMIN 0.3", "XMAX 7.7", "1 c", "1 1.5", "2 9.7"}, 0.3F, 7.7F, 0, 10},
        {"Y bars, not rounded", {"T", "#NOYLIM", "1 c", "0 2 0.5", "4 3 3.25 2.75"}, 0, 4, 1.5F, 3.25F},
        {"X bars", {"T", "#XERR", "#NOXYLIM", "1 c", "1 2 0.5", "4 3 5 3.5"}, 0.5F, 5, 2, 3},
        {"half-widths", {"T", "#XYERR", "#NOXYLIM", "1 c", "1 2 0.5 0.25", "4 3 0.1"}, 0.5F, 4.1F, 1.75F, 3},
        {"a half-width about a word's X", {"T", "#XYERR", "#NOXYLIM", "1 c", "1 2", "4 3", "MAX 2.5 0.5"}, 1, 4, 2, 3},
        {"a text widens", {"T", "#NOXYLIM", "TEXT far", "20 7", "TEXT words", "MAX MAX+", "1 c", "0 0", "4 3"}, 0, 20, 0, 7},
        {"YMI and YMA as X", {"T", "1 data", "0 0", "4 10", "", "a diag", "YMI YMI", "YMA YMA"}, 0, 10, 0, 10},
        {"XMA as Y", {"T", "#NOXYLIM", "1 data", "0 0", "9 3", "", "a top", "0 XMA"}, 0, 9, 0, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        ASSERT_EQ(read(c.spec), -1);
        ASSERT_EQ(draw(1), -1) << console_;
        const PlotFrame& f = state().frame;
        EXPECT_FLOAT_EQ(f.XLO, c.xlo);
        EXPECT_FLOAT_EQ(f.XHI, c.xhi);
        EXPECT_FLOAT_EQ(f.YLO, c.ylo);
        EXPECT_FLOAT_EQ(f.YHI, c.yhi);
    }
}

TEST_F(PlotSet, TheWordsYmiYmiAndYmaYmaDrawTheDiagonal) {
    ASSERT_EQ(read({"T", "1 data", "0 0", "4 10", "", "a diag", "YMI YMI", "YMA YMA"}), -1);
    ASSERT_EQ(draw(1), -1);
    // The search runs from the end to find the last line drawn. Since the iterator is reversed,
    // line + 1 is the call made just before it, the move to the start. X has grown from 0..4 to
    // 0..10 to hold YMA, so the diagonal ends at the corner 8 5.
    const auto c = calls();
    const auto line = std::find_if(c.rbegin(), c.rend(), [](const Call& k) { return k.op == "PLOTD"; });
    ASSERT_NE(line, c.rend());
    expectCalls({*(line + 1), *line}, {"PLOT 0 0 3", "PLOTD 8 5 2"});
}

TEST_F(PlotSet, WordsResolveToEachPlotsLimitsAndStayInTheTable) {
    // The second set draws the first one's channels again along with its own wider curve, so the
    // same words must resolve to other limits.
    ASSERT_EQ(read({"T", "* first", "TEXT t", "MAX MIN", "A words", "MAX 5", "MIN 3", "XMI YMA", "", "1 data", "0 0",
                    "10 10", "", "*-1 second", "1 wide", "0 0", "20 40"}),
              -1);
    ASSERT_EQ(draw(1), -1);
    // Y runs from 0 to 10 over 5 units here, so 5 stands at 2.5 and 3 at 1.5.
    const std::vector<std::array<double, 2>> first = {{8, 2.5}, {0, 1.5}, {0, 5}};
    EXPECT_EQ(markersInArea(), first);
    // The text at MAX MIN stands at the lower right corner.
    const auto t = callsNamed("SYMBOL");
    // The corner itself is 8 0; the text starts 0.07 to its right and 0.08 below it.
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const Call& k) {
        return k.text == "t" && std::fabs(k.v[0] - 8.07) < 1e-4 && std::fabs(k.v[1] + 0.08) < 1e-4;
    }));
    ASSERT_EQ(draw(2), -1);
    // Y now runs to 40, so 5 stands at 0.625. Had the first draw stored 10 in place of MAX, the
    // first marker would be at X 4 instead of 8, as this X axis ends at 20.
    const std::vector<std::array<double, 2>> second = {{8, 0.625}, {0, 0.375}, {0, 5}};
    EXPECT_EQ(markersInArea(), second);
    EXPECT_EQ(state().data.DATA(1, 1), CODE_MAX);
    EXPECT_EQ(state().data.DATA(2, 1), CODE_MIN);
    EXPECT_EQ(state().data.DATA(3, 2), CODE_YMA);
    EXPECT_EQ(state().texts.TXTX(1), CODE_MAX);
    EXPECT_EQ(state().texts.TXTY(1), CODE_MIN);
}

TEST_F(PlotSet, PointsOnALimitAreKeptAndPointsJustOutsideDroppedWithTheirBars) {
    // Both limits are given on each axis, so no rounding can widen the range to take in 10.01 or
    // 5.01.
    ASSERT_EQ(read({"T", "XMIN 0", "XMAX 10", "YMIN 0", "YMAX 5", "A c", "10 5 0.5", "10.01 2 0.5", "5 5.01 0.5",
                    "1 0 0.5", "-0.01 2 0.5"}),
              -1);
    ASSERT_EQ(draw(1), -1);
    const std::vector<std::array<double, 2>> kept = {{8, 5}, {0.8, 0}};
    EXPECT_EQ(markersInArea(), kept);
    // Two bars, each clipped at the frame: down from the top edge, up from the bottom edge.
    const auto c = calls();
    // Only moves with the pen up (code 3) and drawn lines are kept. The bars are drawn last, so
    // they are the final five of these calls. The second bar begins below the frame, at -0.5, and
    // gives a repeated move to its entry point at 0.
    std::vector<Call> bars;
    for (const Call& k : c)
        if ((k.op == "PLOT" && k.v[2] == 3) || k.op == "PLOTD") bars.push_back(k);
    expectCalls({bars.end() - 5, bars.end()}, {"PLOT 8 4.5 3", "PLOTD 8 5 2", "PLOT 0.8 0 3", "PLOT 0.8 0 3", "PLOTD 0.8 0.5 2"});
    // One dash setting per bar kept; a capital letter draws no curve that would add another.
    EXPECT_EQ(count("STDASH"), 2);
}

TEST_F(PlotSet, MarkerLettersDrawTheMarkerAndALowerCaseOneTheLineThroughThem) {
    const struct {
        const char* channel;
        long markers, lines;
        const char* dash;
        long colour;
    } cases[] = {
        {"a with line", 4, 1, "STDASH 10 0", 0},   // three points and the legend's marker
        {"A markers", 4, 0, nullptr, 0},
        {"b dashed", 4, 1, "STDASH 0.2 0.2", 10},
        {"2 line only", 0, 2, "STDASH 0.2 0.2", 10},  // the legend's sample and the curve
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        fresh();
        ASSERT_EQ(read({"T", c.channel, "0 0", "1 2", "2 1"}), -1);
        ASSERT_EQ(draw(1), -1);
        const auto s = callsNamed("SYMBOL");
        EXPECT_EQ(std::count_if(s.begin(), s.end(), [](const Call& k) { return k.v[4] == -1; }), c.markers);
        EXPECT_EQ(count("STDASH"), c.lines);
        if (c.dash != nullptr) expectCalls({callsNamed("STDASH").back()}, {c.dash});
        EXPECT_EQ(callsNamed("COLOR").at(1).v[0], c.colour);  // after the device's COLOR 0
    }
}

TEST_F(PlotSet, LegendOnlyEntriesTakeTheirRows) {
    // Rows are 0.3 apart. The entry B has no text but still uses the row at 5.64, so Measured
    // follows at 5.34.
    ASSERT_EQ(read({"T", "A first", "0 0", "1 1", "", "B +", "C +Measured", "D last", "0 1", "1 0"}), -1);
    ASSERT_EQ(draw(1), -1);
    std::vector<std::string> labels;
    for (const Call& k : callsNamed("SYMBOL"))
        if (k.v[0] == 1.3 || std::fabs(k.v[0] - 1.3) < 1e-6) labels.push_back(k.text + "@" + std::to_string(std::lround(k.v[1] * 100)));
    EXPECT_EQ(labels, (std::vector<std::string>{"first@594", "Measured@534", "last@504"}));
}

TEST_F(PlotSet, ACurveOf1998PointsWithErrorBarsIsDrawnAndOneOf1999Stops) {
    // 1998 is the largest curve accepted here, and one point more must stop.
    for (const int points : {1998, 1999}) {
        SCOPED_TRACE(points);
        fresh();
        Lines spec = {"T", "1 many"};
        for (int i = 1; i <= points; ++i) spec.push_back(std::to_string(i) + " " + std::to_string(i % 7) + " 0.5");
        ASSERT_EQ(read(spec), -1);
        if (points == 1998) {
            ASSERT_EQ(draw(1), -1);
            EXPECT_EQ(count("COLOR"), 1 + 1998 + 1 + 1);  // opening, one per bar, the curve, opening again
            EXPECT_EQ(state().frame.NPLOT, 1);
        } else {
            // The stop arrives as an exception, which the rig turns into the exit code and keeps
            // in stop_.
            EXPECT_EQ(draw(1), kExitInputStop);
            EXPECT_EQ(stop_->text, "INCREASE MAXBUF");
            EXPECT_EQ(stop_->where, kivo::StopText::Console);
            // The plot was ended before the stop.
            const auto c = calls();
            ASSERT_FALSE(c.empty());
            EXPECT_TRUE(std::any_of(c.begin(), c.end(), [](const Call& k) { return k.op == "PLOT" && k.v[2] == 999; }));
        }
    }
}

TEST(Lower, MarkerLettersSplitIntoMarkerAndLine) {
    // Codes 97 to 128 count as lower case: the marker is the code less 32 and the line the code
    // less 48, so h (104) gives H (72) and 8 (56). The neighbours 96 and 129 stay as they are and
    // give a blank line character.
    const struct {
        int in;
        bool result;
        int ch, out;
    } cases[] = {
        {'a', true, 'A', '1'}, {'h', true, 'H', '8'}, {'z', true, 'Z', 'J'},  {128, true, 96, 80},
        {'A', false, 'A', ' '}, {'1', false, '1', ' '}, {96, false, 96, ' '}, {129, false, 129, ' '},
    };
    for (const auto& c : cases) {
        char ch = static_cast<char>(c.in);
        // A starting value that no case expects shows that LOWER sets it even when the result is
        // false.
        char out = 'x';
        EXPECT_EQ(LOWER(ch, out), c.result) << c.in;
        // Compared as unsigned, since codes from 128 up would be negative where char is signed.
        EXPECT_EQ(static_cast<unsigned char>(ch), c.ch) << c.in;
        EXPECT_EQ(static_cast<unsigned char>(out), c.out) << c.in;
    }
}

}  // namespace
}  // namespace krt::testing
