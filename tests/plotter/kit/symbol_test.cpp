// SYMBOL: stroke text on a fixed pitch, its rotation, the two fonts, and the centred markers.
#include <algorithm>
#include <cmath>
#include <set>

#include "recording_rig.hpp"

namespace krt::kit {
namespace {

using testing::Box;
using testing::boxOf;
using testing::RecordingTest;
using testing::totalLength;

class SymbolTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        PLOTS(0, 91, 91);
    }
};

// The Hershey "H" in its font units: capitals stand 21 units from the top (y -12) to the baseline
// (y 9). Simplex: stems at x -7 and 7 (a stroke each, 21 long) and the bar at y -2 between them.
// Duplex: each stem is drawn as a thin box of two 21-unit sides one unit apart plus the second
// pass of the outer side, and the bar twice, at y -2 and y -1, 12 units long.
constexpr double kUnit = 1.0 / 21.0;
constexpr double kPitch = 0.95;  // characters follow at 0.95 of their height

TEST_F(SymbolTest, CapitalsStandTheirHeightOnTheBaseline) {
    const float h = 0.42F;
    SYMBOL(1.0F, 2.0F, h, "H", 0.0F, 1);
    const auto s = take();
    ASSERT_EQ(s.size(), 3U);
    const Box b = boxOf(s);
    EXPECT_NEAR(b.ylo, 2.0, 1e-5);
    EXPECT_NEAR(b.yhi, 2.0 + h, 1e-5);
    EXPECT_NEAR(b.xlo, 1.0 + h * (kPitch / 2 - 7 * kUnit), 1e-5);  // centred in its cell
    EXPECT_NEAR(b.xhi, 1.0 + h * (kPitch / 2 + 7 * kUnit), 1e-5);
    EXPECT_NEAR(totalLength(s), h * (21 + 21 + 14) * kUnit, 1e-5);
    EXPECT_NEAR(s[2].points[0].y, 2.0 + h * 11 * kUnit, 1e-5);  // the bar, 11 units above the baseline

    DUPLX();
    SYMBOL(1.0F, 2.0F, h, "H", 0.0F, 1);
    const auto d = take();
    const Box db = boxOf(d);
    EXPECT_NEAR(db.ylo, 2.0, 1e-5);
    EXPECT_NEAR(db.yhi, 2.0 + h, 1e-5);
    EXPECT_GT(totalLength(d), totalLength(s));  // the heavier face draws more
}

TEST_F(SymbolTest, CharactersFollowAtTheirPitchAndTheAngleTurnsTheLine) {
    const float h = 0.2F;
    SYMBOL(1.0F, 1.0F, h, "HHH", 0.0F, 2);  // the count limits the characters drawn
    const auto two = take();
    ASSERT_EQ(two.size(), 6U);
    EXPECT_NEAR(two[3].points[0].x - two[0].points[0].x, kPitch * h, 1e-5);
    // The pen waits where the next character would start.
    PLOT(3.0F, 3.0F, 2);
    PLOT(0.0F, 0.0F, 3);
    const auto after = take();
    ASSERT_EQ(after.size(), 1U);
    EXPECT_NEAR(after[0].points[0].x, 1.0 + 2 * kPitch * h, 1e-5);
    EXPECT_NEAR(after[0].points[0].y, 1.0, 1e-5);

    SYMBOL(4.0F, 1.0F, h, "HH", 90.0F, 2);
    const Box up = boxOf(take());
    // Turned a quarter to the left: the text reads upwards, its baseline on x = 4.
    EXPECT_NEAR(up.xhi, 4.0, 1e-5);
    EXPECT_NEAR(up.xlo, 4.0 - h, 1e-5);
    EXPECT_NEAR(up.ylo, 1.0 + h * (kPitch / 2 - 7 * kUnit), 1e-5);
    EXPECT_NEAR(up.yhi, 1.0 + h * (3 * kPitch / 2 + 7 * kUnit), 1e-5);
}

TEST_F(SymbolTest, AGlyphWiderThanItsCellIsNarrowedToKeepClearOfItsNeighbours) {
    // The simplex "m" reaches 11 units either side of its centre line, beyond its 19.95-unit cell.
    const float h = 2.1F;
    SYMBOL(0.0F, 0.0F, h, "mm", 0.0F, 2);
    const auto s = take();
    ASSERT_FALSE(s.empty());
    const Box b = boxOf(s);
    EXPECT_NEAR(b.xlo, h * kUnit, 1e-5);
    EXPECT_NEAR(b.xhi, 2 * kPitch * h - h * kUnit, 1e-5);
    EXPECT_NEAR(b.yhi - b.ylo, h * 14 * kUnit, 1e-5);  // its height is kept: 14 units, the x-height
}

TEST_F(SymbolTest, BytesOutsidePrintableAsciiLeaveTheirPlaceBlank) {
    const float h = 0.3F;
    const std::string text = std::string("H") + '\xC8' + '\x01' + "H" + '\x7F';
    SYMBOL(0.0F, 0.0F, h, text, 0.0F, static_cast<int>(text.size()));
    const auto s = take();
    ASSERT_EQ(s.size(), 6U);
    EXPECT_NEAR(s[3].points[0].x - s[0].points[0].x, 3 * kPitch * h, 1e-5);
    SYMBOL(0.0F, 0.0F, h, "   ", 0.0F, 3);
    SYMBOL(0.0F, 0.0F, h, "H", 0.0F, 0);   // nothing to draw
    SYMBOL(0.0F, 0.0F, 0.0F, "H", 0.0F, 1);
    EXPECT_TRUE(take().empty());
}

TEST_F(SymbolTest, EightDistinctMarkersCentredOnThePoint) {
    const float h = 0.5F;
    std::set<std::string> shapes;
    for (const int m : {0, 1, 2, 3, 4, 5, 7, 9}) {
        SYMBOL(3.0F, 2.0F, h, std::string(1, static_cast<char>(m)), 0.0F, -1);
        const auto s = take();
        ASSERT_FALSE(s.empty()) << m;
        const Box b = boxOf(s);
        EXPECT_NEAR(b.xhi - b.xlo, h, 1e-5) << m;  // as wide as its size
        EXPECT_LE(b.yhi - b.ylo, h + 1e-5) << m;
        EXPECT_NEAR((b.xlo + b.xhi) / 2, 3.0, 0.06 * h) << m;
        EXPECT_NEAR((b.ylo + b.yhi) / 2, 2.0, 0.06 * h) << m;
        std::string shape = std::to_string(s.size());
        for (const auto& r : s) shape += ":" + std::to_string(std::lround(testing::lengthOf(r) / h * 100));
        shapes.insert(shape);
        if (m == 0) {
            EXPECT_NEAR(totalLength(s), 4 * h, 1e-5);  // the square
        }
    }
    EXPECT_EQ(shapes.size(), 8U);
    SYMBOL(3.0F, 2.0F, h, std::string(1, '\x06'), 0.0F, -1);  // no marker of that number
    EXPECT_TRUE(take().empty());
}

}  // namespace
}  // namespace krt::kit
