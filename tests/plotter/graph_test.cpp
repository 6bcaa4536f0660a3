// The graph layer on its own: the axes with their tick numbers, the clipped dashed lines, and the
// frame's title, texts, legend and curves, each through the kit calls it makes.
#include <sstream>

#include "graph_rig.hpp"

namespace krt::testing {
namespace {

std::string n(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// A centred kit marker as the recording shows it: its number is the code of a one-character text.
std::string marker(const std::string& at, int number, const char* size = "0.15") {
    return "SYMBOL " + at + " " + size + " '" + std::string(1, static_cast<char>(number)) + "' 0 -1";
}

// One X tick as GENAXES draws it: along the axis, the tick, its number centred below, back up.
Lines xTick(double x, const std::string& number) {
    const double len = static_cast<double>(number.size());
    return {"PLOT " + n(x) + " 0 2", "PLOT " + n(x) + " -0.04 2",
            "SYMBOL " + n(x - 0.039 * len - 0.1) + " -0.3 0.13 '" + number + "' 0 " + n(len), "PLOT " + n(x) + " 0 3"};
}

class Axes : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        openKit();
    }
    // The text of the first Y tick number of an axis starting at v.
    std::string yNumber(float v, std::int16_t dig) {
        mark();
        std::int16_t xdig = 0;
        GENAXES(0, 0, Text<60>(), 0, 8, 0, 1, 0, xdig, Text<60>("Y"), 1, 5, v, 1, 1, dig);
        return callsNamed("SYMBOL").at(0).text;
    }
};

TEST_F(Axes, EightXDivisionsWithTheirNumbersCentredUnderTheTicks) {
    std::int16_t xdig = 1, ydig = 1;
    GENAXES(0, 0, Text<60>("Time"), 4, 8, 0, 2.5F, 8, xdig, Text<60>("Y"), 1, 5, 0, 1, 0, ydig);
    Lines expected = {"PLOT 0 0 -3"};
    const char* numbers[] = {"0.0", "2.5", "5.0", "7.5", "10.0", "12.5", "15.0", "17.5", "20.0"};
    for (int i = 0; i <= 8; ++i) {
        const Lines t = xTick(i, numbers[i]);
        expected.insert(expected.end(), t.begin(), t.end());
    }
    expected.push_back("SYMBOL " + n(4 - 0.052 * 4) + " -0.55 0.13 'Time' 0 4");
    expected.push_back("PLOT 0 0 3");
    expectCalls(calls(), expected);
}

TEST_F(Axes, YTicksWithNineColumnNumbersAndTheLabelUpright) {
    std::int16_t xdig = 0, ydig = 1;
    GENAXES(2, 1, Text<60>(), 0, 8, 0, 1, 0, xdig, Text<60>("ppm"), 3, 5, 0, 5, 1, ydig);
    expectCalls(calls(), {
                             "PLOT 2 1 -3",
                             "PLOT 0 0 2", "PLOT -0.04 0 2", "SYMBOL -1.18 -0.05 0.13 '      0.0' 0 9", "PLOT 0 0 3",
                             "PLOT 0 5 2", "PLOT -0.04 5 2", "SYMBOL -1.18 4.95 0.13 '      5.0' 0 9", "PLOT 0 5 3",
                             "SYMBOL -0.8 " + n(2.5 - 0.052 * 3) + " 0.13 'ppm' 90 3",
                         });
}

TEST_F(Axes, AxesWithoutDivisionsAreLeftOut) {
    std::int16_t xdig = 0, ydig = 0;
    GENAXES(0, 0, Text<60>("X"), 1, 8, 0, 1, 0, xdig, Text<60>("Y"), 1, 5, 0, 1, 0, ydig);
    expectCalls(calls(), {"PLOT 0 0 -3"});  // only the origin moves
    mark();
    GENAXES(0, 0, Text<60>("X"), 1, 8, 0, 1, 1, xdig, Text<60>("Y"), 1, 5, 0, 1, 0, ydig);
    for (const Call& c : calls()) {
        EXPECT_NE(c.op == "SYMBOL" ? c.v.at(3) : 0.0, 90.0) << "no Y label";
        EXPECT_NE(c.op == "PLOT" ? c.v.at(0) : 0.0, -0.04) << "no Y tick";
    }
}

TEST_F(Axes, DigitCountsAboveFourAreFourInTheCallersVariable) {
    std::int16_t xdig = 6, ydig = 9;
    GENAXES(0, 0, Text<60>(), 0, 8, 0, 1, 1, xdig, Text<60>(), 0, 5, 0, 1, 1, ydig);
    EXPECT_EQ(xdig, 4);
    EXPECT_EQ(ydig, 4);
    const auto s = callsNamed("SYMBOL");
    ASSERT_EQ(s.size(), 4U);
    EXPECT_EQ(s[0].text, "0.0000");
    EXPECT_EQ(s[3].text, "   1.0000");
}

TEST_F(Axes, TickNumbersRoundedAndInEFormWhenTooWide) {
    const struct {
        float v;
        std::int16_t dig;
        const char* text;
    } cases[] = {
        {5, 1, "      5.0"},           {5, -1, "        5"},          {2.9999998F, -1, "        3"},
        {-2.6F, -1, "       -3"},      {0.4F, -1, "        0"},          {-12345678, -1, "-12345678"},
        {-1.0E8F, -1, "  -1.00E8"},    {1.0E10F, -1, "  1.00E10"},       {123456.7F, 2, "123456.70"},
        {1234567, 2, "   1.23E6"},     {3.4E38F, -1, "  3.40E38"},       {-1.0E30F, 0, " -1.00E30"},
        {0.00125F, 3, "    0.001"},    {-0.05F, 4, "  -0.0500"},
    };
    for (const auto& c : cases) EXPECT_EQ(yNumber(c.v, c.dig), c.text) << c.v << " " << c.dig;
}

TEST_F(Axes, TheTickAtZeroReadsZeroWhateverTheSumLeft) {
    // -10/3 + 2 x 5/3 is a hair from zero in single precision.
    std::int16_t xdig = 2, ydig = 2;
    GENAXES(0, 0, Text<60>(), 0, 8, -3.3333333F, 1.6666666F, 8, xdig, Text<60>(), 0, 5, -3.3333333F, 1.6666666F,
            8, ydig);
    const auto s = callsNamed("SYMBOL");
    ASSERT_EQ(s.size(), 18U);
    EXPECT_EQ(s[2].text, "0.00");
    EXPECT_EQ(s[11].text, "     0.00");
}

class Lines88 : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        openKit();
        PlotFrame& f = state().frame;
        f.XLO = 0;
        f.XHI = 8;
        f.YLO = 0;
        f.YHI = 5;
    }
    // The polyline in inches (offset 0, one unit per inch); the calls after the dash pattern.
    std::vector<Call> draw88(const std::vector<std::array<float, 2>>& pts, int style = 1) {
        std::vector<float> x, y;
        for (const auto& p : pts) {
            x.push_back(p[0]);
            y.push_back(p[1]);
        }
        x.insert(x.end(), {0.0F, 1.0F});
        y.insert(y.end(), {0.0F, 1.0F});
        mark();
        DASH88(x, y, static_cast<int>(pts.size()), style);
        std::vector<Call> c = calls();
        EXPECT_EQ(c.at(0).op, "STDASH");
        c.erase(c.begin());
        return c;
    }
};

TEST_F(Lines88, SegmentsClippedToThePlotArea) {
    const struct {
        const char* what;
        std::vector<std::array<float, 2>> pts;
        Lines calls;
    } cases[] = {
        {"inside", {{1, 1}, {2, 3}, {4, 2}}, {"PLOT 1 1 3", "PLOTD 2 3 2", "PLOTD 4 2 2"}},
        {"wholly left", {{-2, 1}, {-1, 3}}, {}},
        {"in from the left", {{-1, 1}, {1, 3}}, {"PLOT 0 2 3", "PLOTD 1 3 2"}},
        {"out at the right", {{7, 1}, {9, 3}}, {"PLOT 7 1 3", "PLOTD 8 2 2"}},
        {"out through the top and back",
         {{1, 1}, {2, 7}, {3, 7}, {4, 1}},
         {"PLOT 1 1 3", "PLOTD " + n(1 + 4.0 / 6.0) + " 5 2", "PLOT " + n(3 + 2.0 / 6.0) + " 5 3", "PLOTD 4 1 2"}},
        {"on the left edge", {{0, 1}, {0, 4}}, {}},
        {"on the right edge", {{8, 1}, {8, 4}}, {"PLOT 8 1 3", "PLOTD 8 4 2"}},
        {"on the bottom edge", {{1, 0}, {4, 0}}, {}},
        {"on the top edge", {{1, 5}, {4, 5}}, {"PLOT 1 5 3", "PLOTD 4 5 2"}},
        // Past a corner: each edge alone would let a piece of it through.
        {"past the upper left corner", {{-1, 4}, {1, 7}}, {}},
        {"past the lower right corner", {{7, -1}, {9, 0.5F}}, {}},
        {"past the upper right corner", {{9, 4}, {7, 7}}, {}},
        {"past the corner, then in", {{-1, 4}, {1, 7}, {1, 4}}, {"PLOT 1 5 3", "PLOTD 1 4 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectCalls(draw88(c.pts), c.calls);
    }
}

TEST_F(Lines88, DataUnitsGoThroughTheOffsetAndScaleBehindThePoints) {
    PlotFrame& f = state().frame;
    f.XLO = 100;
    f.XHI = 180;
    f.YLO = -1;
    f.YHI = 1;
    std::vector<float> x = {90, 140, 100, 10};   // offset 100, 10 units per inch
    std::vector<float> y = {0, 0.8F, -1, 0.4F};  // offset -1, 0.4 per inch
    DASH88(x, y, 2, 2);
    // From (-1, 2.5) to (4, 4.5) in inches, entering at x = 0.
    expectCalls(calls(), {"STDASH 0.2 0.2", "PLOT 0 2.9 3", "PLOTD 4 4.5 2"});
}

TEST_F(Lines88, TheStylesDashPatterns) {
    const char* patterns[] = {"10 0", "0.2 0.2", "0.01 0.1", "0.25 0.1", "0.08 0.2", "0.3 0.1", "0.1 0.3", "0.4 0.3"};
    for (int style = 1; style <= 8; ++style) {
        std::vector<float> x = {1, 5, 0, 1}, y = {1, 1, 0, 1};
        mark();
        DASH88(x, y, 2, style);
        expectCalls({calls().at(0)}, {std::string("STDASH ") + patterns[style - 1]});
    }
    // Style 1 is one solid stroke; style 3 a row of dots, one every 0.11 inch.
    std::vector<float> x = {1, 5, 0, 1}, y = {1, 1, 0, 1};
    mark();
    DASH88(x, y, 2, 1);
    kit::PLOT(0, 0, 3);
    EXPECT_EQ(strokes().size(), 1U);
    mark();
    DASH88(x, y, 2, 3);
    kit::PLOT(0, 0, 3);
    EXPECT_EQ(strokes().size(), 37U);  // 4 inches: dots at 0, 0.11, ..., 3.96
}

// A frame of the given range drawn by WMNT on the screen device, for the curves that follow.
class Frame : public GraphTest {
protected:
    // Its calls.
    std::vector<Call> frame(float xlo, float xhi, float ylo, float yhi) {
        PlotFrame& f = state().frame;
        f.XLO = xlo;
        f.XHI = xhi;
        f.YLO = ylo;
        f.YHI = yhi;
        std::int16_t xdig = -9, ydig = -9;
        mark();
        WMNT(1, Text<60>("X"), 1, Text<60>("Y"), {}, {}, {}, xdig, ydig, {}, Text<80>());
        EXPECT_EQ(xdig, -9);  // given back as the caller had them
        EXPECT_EQ(ydig, -9);
        std::vector<Call> c = calls();
        mark();
        return c;
    }
    std::vector<Call> curve(unsigned char sym, std::vector<float> x, std::vector<float> y, const char* label) {
        const int n = static_cast<int>(x.size());
        x.resize(x.size() + 2, 77.0F);
        y.resize(y.size() + 2, 77.0F);
        mark();
        const Text<60> l(label);
        CURVE(sym, n, x, y, l.lenTrim(), l);
        // The two elements behind the points are lent, and given back.
        EXPECT_EQ(x[x.size() - 1], 77.0F);
        EXPECT_EQ(y[y.size() - 2], 77.0F);
        return calls();
    }
};

TEST_F(Frame, TheFirstFrameOpensTheDeviceWithItsDefaultsAndMakesTheOrigin) {
    state().title = "TWENTY CHARS OF TEXT";
    state().frame.LTITLE = 20;
    const std::vector<Call> c = frame(0, 8, 0, 5);
    ASSERT_GE(c.size(), 6U);
    expectCalls({c.begin(), c.begin() + 6}, {"PLOTS 0 91 91", "COLOR 0 0", "SIMPLX", "NEWPEN 1", "PLOT 1 1 -3",
                                             "SYMBOL 2 6.5 0.18 'TWENTY CHARS OF TEXT' 0 20"});
    EXPECT_EQ(state().frame.FONT, 1);
    EXPECT_EQ(state().frame.THICK, 1);
    // The automatic divisions are the frame's while it is drawn, and the set's again after it.
    EXPECT_EQ(state().frame.XTIC, 8);
    CLOSER();
    EXPECT_EQ(state().frame.XTIC, -9);
    EXPECT_EQ(state().frame.YTIC, -9);
    // The next frame finds the kit open again.
    state().frame.NPLOT = 1;
    for (const Call& k : frame(0, 8, 0, 5)) EXPECT_NE(k.op, "PLOTS");
}

TEST_F(Frame, TitlesAreCentredAsFifthsOfAnInchAndNeverStartOffThePage) {
    const struct {
        int length;
        double x;
    } cases[] = {{1, 3.9}, {20, 2.0}, {40, 0.0}, {49, -0.9}, {60, -0.9}};
    for (const auto& c : cases) {
        state().title.assign(std::string(static_cast<std::size_t>(c.length), 'T'));
        state().frame.LTITLE = static_cast<std::int16_t>(c.length);
        const auto s = [&] {
            std::vector<Call> out;
            for (const Call& k : frame(0, 8, 0, 5))
                if (k.op == "SYMBOL" && k.v.at(2) > 0.15) out.push_back(k);
            return out;
        }();
        ASSERT_EQ(s.size(), 1U) << c.length;
        EXPECT_NEAR(s[0].v[0], c.x, 1e-5) << c.length;
        EXPECT_NEAR(s[0].v[1], 6.5, 1e-5);
        EXPECT_EQ(s[0].text.size(), static_cast<std::size_t>(c.length));
    }
}

TEST_F(Frame, SymbolsPickMarkerOrLineAndTheStylesColour) {
    frame(0, 8, 0, 5);
    const struct {
        unsigned char sym;
        Lines calls;
    } cases[] = {
        {'C', {"COLOR 11 0", marker("2 3", 0), marker("4 1", 0)}},
        {'H', {"COLOR 7 0", marker("2 3", 9), marker("4 1", 9)}},
        {'c', {"COLOR 11 0", "STDASH 0.01 0.1", "PLOT 2 3 3", "PLOTD 4 1 2"}},
        {'1', {"COLOR 0 0", "STDASH 10 0", "PLOT 2 3 3", "PLOTD 4 1 2"}},
        {'8', {"COLOR 7 0", "STDASH 0.4 0.3", "PLOT 2 3 3", "PLOTD 4 1 2"}},
        // A character marker: the character itself, its lower left corner 0.3 of its size off.
        {'X' + 128, {"COLOR 0 0", "SYMBOL 1.955 2.955 0.15 'X' 0 1", "SYMBOL 3.955 0.955 0.15 'X' 0 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sym);
        expectCalls(curve(c.sym, {2, 4}, {3, 1}, ""), c.calls);
    }
    EXPECT_TRUE(console().empty());
}

TEST_F(Frame, MarkersBeyondTheAreaStandJustOutsideItAndOnesOnALimitOnItsEdge) {
    frame(0.1F, 0.7F, 0.1F, 0.7F);
    const auto c = curve('A', {0.4F, 9.0F, -9.0F, 0.4F, 0.7F, 0.1F}, {99.0F, 0.4F, 0.4F, -99.0F, 0.7F, 0.1F}, "");
    Lines expected = {"COLOR 0 0"};
    for (const char* at : {"4 5.5", "8.4 2.5", "-0.4 2.5", "4 -0.5", "8 5", "0 0"}) expected.push_back(marker(at, 1));
    expectCalls(c, expected);
}

TEST_F(Frame, LegendEntriesFillTheColumnsRowByRowAndAPlusKeepsItsRowBlank) {
    state().frame.LAB = 2;
    frame(0, 8, 0, 5);
    std::vector<Call> legend;
    const struct {
        unsigned char sym;
        const char* label;
    } curves[] = {{'A', "first"}, {'2', "second"}, {'B', "+"}, {'$' + 128, "fourth"}, {'C', ""}, {'D', "fifth"}};
    for (const auto& k : curves) {
        for (const Call& c : curve(k.sym, {}, {}, k.label))
            if (c.op != "COLOR") legend.push_back(c);
    }
    expectCalls(legend, {
                            marker("1 6", 1), "SYMBOL 1.3 5.94 0.15 'first' 0 5",
                            // A line sample in inches, clipped to the page around the area; then
                            // the curve's own pattern, for its (no) points.
                            "STDASH 0.2 0.2", "PLOT 4.3 6 3", "PLOTD 5.2 6 2", "SYMBOL 5.3 5.94 0.15 'second' 0 6",
                            "STDASH 0.2 0.2",
                            // "+": row 2, column 1 stays blank; the character marker takes column 2.
                            "SYMBOL 4.955 5.655 0.15 '$' 0 1", "SYMBOL 5.3 5.64 0.15 'fourth' 0 6",
                            // No label, no entry; the next one takes row 3.
                            marker("1 5.4", 5), "SYMBOL 1.3 5.34 0.15 'fifth' 0 5",
                        });
    // The frame's range came back after the line sample.
    EXPECT_EQ(state().frame.XHI, 8.0F);
    EXPECT_EQ(state().frame.YLO, 0.0F);
}

TEST_F(Frame, AnUnknownSymbolIsReportedAndDrawsNothingButKeepsItsLegendRow) {
    frame(0, 8, 0, 5);
    EXPECT_TRUE(curve('Z', {1}, {1}, "zed").empty());
    EXPECT_EQ(console(), Lines{"BAD PLTCHR=Z"});
    const auto c = curve('A', {}, {}, "next");
    expectCalls({c.begin() + 1, c.end()}, {marker("1 5.7", 1), "SYMBOL 1.3 5.64 0.15 'next' 0 4"});
}

TEST_F(Frame, ACurveLongerThanThePlotDataTableStops) {
    frame(0, 8, 0, 5);
    std::vector<float> x(4001, 1.0F), y(4001, 1.0F);
    EXPECT_EQ(run([&] { CURVE('1', 3999, x, y, 0, Text<60>()); }), kExitInputStop);
    EXPECT_EQ(stop_->text, "INCREASE MAXDAT IN WMNTSPEC");
    EXPECT_EQ(stop_->where, kivo::StopText::ErrorOutput);
}

TEST_F(Frame, FreeTextsInDataUnitsAboveThePlotAndJustified) {
    PlotFrame& f = state().frame;
    f.XLO = 0;
    f.XHI = 16;
    f.YLO = 0;
    f.YHI = 10;
    f.NTXTSET = 5;
    f.HITXTINCH = 0.2F;
    const Text<60> txt[5] = {"left", "high", "plus", "right", "none"};
    const float tx[5] = {2, 4, 6, 8, UNDEF};
    const float ty[5] = {5, 1.0E9F, CODE_MAXP, 2, 5};
    const char just[5] = {'\0', ' ', ' ', 'R', 'C'};
    std::int16_t xdig = 1, ydig = 1;
    WMNT(1, Text<60>("X"), 1, Text<60>("Y"), txt, tx, ty, xdig, ydig, just, Text<80>());
    auto s = callsNamed("SYMBOL");
    s.erase(s.begin(), s.end() - 4);
    expectCalls(s, {"SYMBOL 1.07 2.42 0.15 'left' 0 4", "SYMBOL 2.07 5.12 0.15 'high' 0 4",
                    "SYMBOL 3.07 5.12 0.15 'plus' 0 4", "SYMBOL " + n(4 - 0.75 + 0.07) + " 0.92 0.15 'right' 0 5"});
}

TEST_F(Frame, AutomaticDecimalsByTheLargestMagnitudeOnTheAxis) {
    const struct {
        float lo, hi;
        int xdecimals, ydecimals;
    } cases[] = {
        {0, 0.005F, 3, 3},          {-0.0005F, 0.0008F, 4, 4}, {0, 400, 2, 2},
        {-2000, 0, 2, 2},  // the X digits go by the magnitude too, not by the signed last tick
        {0, 0.01F, 3, 3},           {0, 0.0101F, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lo << " " << c.hi);
        // Nine X numbers, the X label, six Y numbers, the Y label.
        std::vector<Call> numbers;
        for (const Call& k : frame(c.lo, c.hi, c.lo, c.hi))
            if (k.op == "SYMBOL") numbers.push_back(k);
        ASSERT_EQ(numbers.size(), 17U);
        const auto decimals = [](const std::string& t) {
            const std::size_t p = t.find('.');
            return p == std::string::npos ? 0 : static_cast<int>(t.size() - p - 1);
        };
        EXPECT_EQ(decimals(numbers[8].text), c.xdecimals) << numbers[8].text;
        EXPECT_EQ(decimals(numbers[15].text), c.ydecimals) << numbers[15].text;
        CLOSER();
    }
}

}  // namespace
}  // namespace krt::testing
