// The pen state machine: moves, origins, polylines, dashes, thickness, colours and plot ends.
#include <initializer_list>
#include <utility>

#include "input/stop.hpp"
#include "recording_rig.hpp"

namespace krt::kit {
namespace {

using testing::dashedLength;
using testing::Recorded;
using testing::RecordingTest;

class PenTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        PLOTS(0, 91, 91);
    }
};

void expectPoint(const Point& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-5);
    EXPECT_NEAR(p.y, y, 1e-5);
}

// The stroke is exactly this polyline.
void expectPolyline(const Recorded& s, std::initializer_list<std::pair<double, double>> points) {
    ASSERT_EQ(s.points.size(), points.size());
    std::size_t i = 0;
    for (const auto& [x, y] : points) expectPoint(s.points[i++], x, y);
}

TEST_F(PenTest, OriginsAddUpAndEachPlotStartsAtThePageCorner) {
    PLOT(1.0F, 1.0F, -3);
    PLOT(0.5F, 0.25F, -3);
    PLOT(1.0F, 0.0F, 3);
    PLOT(1.0F, 1.0F, 2);
    PLOT(2.0F, 1.0F, 2);  // joins the same polyline
    PLOT(0.0F, 0.0F, 3);
    PLOT(0.0F, 1.0F, 2);
    PLOT(0.0F, 0.0F, 999);
    const auto s = take();
    ASSERT_EQ(s.size(), 2U);
    expectPolyline(s[0], {{2.5, 1.25}, {2.5, 2.25}, {3.5, 2.25}});
    expectPolyline(s[1], {{1.5, 1.25}, {1.5, 2.25}});

    PLOTS(0, 91, 91);
    PLOT(1.0F, 1.0F, 2);
    PLOT(0.0F, 0.0F, -999);  // a new page starts at the corner too
    PLOT(2.0F, 0.0F, 2);
    PLOT(0.0F, 0.0F, 999);
    const auto t = take();
    ASSERT_EQ(t.size(), 2U);
    expectPolyline(t[0], {{0.0, 0.0}, {1.0, 1.0}});
    expectPolyline(t[1], {{0.0, 0.0}, {2.0, 0.0}});
}

TEST_F(PenTest, PageAndPlotEndsReachTheBackEndOnce) {
    PLOT(1.0F, 0.0F, 2);
    PLOT(0.0F, 0.0F, -999);
    PLOT(0.0F, 0.0F, 999);
    PLOT(0.0F, 0.0F, 999);  // nothing open any more
    const auto calls = testing::callsOf(log_);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "end page"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "end plot"), 1);
    EXPECT_THROW(PLOT(1.0F, 1.0F, 2), kivo::FaultReport);  // drawing with the device closed
}

TEST_F(PenTest, DashPatternsOverAStraightLine) {
    const struct {
        float dash, gap;
        int pieces;  // over 3 inches
    } patterns[] = {{10.0F, 0.0F, 1}, {0.2F, 0.2F, 8},  {0.01F, 0.1F, 28}, {0.25F, 0.1F, 9},
                    {0.08F, 0.2F, 11}, {0.3F, 0.1F, 8}, {0.1F, 0.3F, 8},   {0.4F, 0.3F, 5}};
    for (const auto& p : patterns) {
        SCOPED_TRACE(std::to_string(p.dash) + "/" + std::to_string(p.gap));
        STDASH(p.dash, p.gap);
        PLOT(0.0F, 1.0F, 3);
        PLOTD(3.0F, 1.0F, 2);
        PLOT(0.0F, 0.0F, 3);
        const auto s = take();
        EXPECT_EQ(static_cast<int>(s.size()), p.pieces);
        const double expected = p.gap == 0.0F ? 3.0 : dashedLength(3.0, p.dash, p.gap);
        EXPECT_NEAR(testing::totalLength(s), expected, 1e-4);
    }
}

TEST_F(PenTest, DashPhaseRunsOnOverSegmentsAndRestartsAtPenUpAndStdash) {
    STDASH(0.2F, 0.2F);
    PLOT(0.0F, 0.0F, 3);
    PLOTD(0.5F, 0.0F, 2);
    PLOTD(0.5F, 0.5F, 2);  // a corner inside the dash from 0.4 to 0.6
    PLOT(0.0F, 0.0F, 3);
    auto s = take();
    ASSERT_EQ(s.size(), 3U);  // [0, 0.2], [0.4, 0.6] around the corner, [0.8, 1.0]
    expectPolyline(s[1], {{0.4, 0.0}, {0.5, 0.0}, {0.5, 0.1}});
    expectPolyline(s[2], {{0.5, 0.3}, {0.5, 0.5}});

    // Stopping inside a gap: a pen-up move starts the next line with a dash.
    PLOT(0.0F, 0.0F, 3);
    PLOTD(0.3F, 0.0F, 2);
    PLOT(1.0F, 0.0F, 3);
    PLOTD(1.1F, 0.0F, 2);
    PLOTD(1.3F, 0.0F, 2);
    STDASH(0.2F, 0.2F);
    PLOTD(1.5F, 0.0F, 2);
    PLOT(0.0F, 0.0F, 3);
    s = take();
    ASSERT_EQ(s.size(), 3U);
    expectPolyline(s[1], {{1.0, 0.0}, {1.1, 0.0}, {1.2, 0.0}});
    expectPolyline(s[2], {{1.3, 0.0}, {1.5, 0.0}});
}

TEST_F(PenTest, ThicknessAndColourGoWithEachStroke) {
    const struct {
        int pen;
        double width;
    } pens[] = {{1, 0.01}, {2, 0.02}, {0, 0.01}, {-4, 0.01}, {7, 0.02}};
    for (const auto& p : pens) {
        NEWPEN(p.pen);
        PLOT(0.0F, 0.0F, 3);
        PLOT(1.0F, 0.0F, 2);
        PLOT(0.0F, 0.0F, 3);
        const auto s = take();
        ASSERT_EQ(s.size(), 1U) << p.pen;
        EXPECT_NEAR(s[0].width, p.width, 1e-9) << p.pen;
    }
    const struct {
        int colour, error, drawn;
    } colours[] = {{11, 0, 11}, {16, 1, 11}, {-1, 1, 11}, {0, 0, 0}, {15, 0, 15}};
    for (const auto& c : colours) {
        std::int32_t err = -7;
        COLOR(c.colour, err);
        EXPECT_EQ(err, c.error) << c.colour;
        PLOT(1.0F, 1.0F, 2);
        PLOT(0.0F, 0.0F, 3);
        const auto s = take();
        ASSERT_EQ(s.size(), 1U);
        EXPECT_EQ(s[0].colour, c.drawn) << c.colour;
    }
    // A colour change in the middle of a line ends one stroke and starts the next where the pen is.
    std::int32_t err = 0;
    PLOT(0.0F, 0.0F, 3);
    PLOT(1.0F, 0.0F, 2);
    COLOR(12, err);
    PLOT(2.0F, 0.0F, 2);
    PLOT(0.0F, 0.0F, 3);
    const auto s = take();
    ASSERT_EQ(s.size(), 2U);
    EXPECT_EQ(s[0].colour, 15);
    EXPECT_EQ(s[1].colour, 12);
    expectPoint(s[1].points.front(), 1.0, 0.0);
}

TEST(KitPalette, ColoursAreDarkEnoughToReadOnWhite) {
    for (int c = 0; c < kColours; ++c) {
        const Rgb rgb = paletteColour(c);
        // Relative luminance well below white's, so no colour fades into the paper.
        const double y = 0.2126 * rgb.r + 0.7152 * rgb.g + 0.0722 * rgb.b;
        EXPECT_LT(y, 0.6) << c;
    }
    const Rgb black = paletteColour(0);
    EXPECT_EQ(black.r + black.g + black.b, 0.0);
}

}  // namespace
}  // namespace krt::kit
