// Tests of the clearing of small and negative components from the history after a step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solver/solver.hpp"
#include "solver_rig.hpp"

namespace kivo {
namespace {

using solver::Mat1;
using solver::Vec1;
using test::SolverRig;

TEST(ClipSmallHistory, ClearsColumnsOneToFiveOfComponentsBelowTheLimit) {
    const float first[] = {5.0E-26f, 1.0E-25f, -3.0f, 0.0f, 2.0f};
    const bool cleared[] = {true, false, true, true, false};
    std::vector<float> store(5 * 7);
    Mat1<float> yh(Vec1<float>("YH", store), 5);
    for (int i = 1; i <= 5; ++i) {
        yh(i, 1) = first[i - 1];
        for (int j = 2; j <= 7; ++j) yh(i, j) = static_cast<float>(10 * i + j);
    }
    clipSmallHistory(yh, 5);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(yh(i, 1), cleared[i - 1] ? 0.0f : first[i - 1]) << "row " << i;
        for (int j = 2; j <= 7; ++j) {
            const float kept = static_cast<float>(10 * i + j);
            EXPECT_EQ(yh(i, j), (cleared[i - 1] && j <= 5) ? 0.0f : kept) << "row " << i << " column " << j;
        }
    }
}

// y1 decays and drives the steps; the others have zero derivatives, so only the clearing moves them.
void driven(float, std::span<const float> y, std::span<float> f) {
    f[0] = -y[0];
    for (std::size_t i = 1; i < f.size(); ++i) f[i] = 0.0f;
}

TEST(ClipSmallHistory, TheHookSeesClearedValuesWhileYStillHoldsTheIterate) {
    SolverRig rig({1.0f, 5.0E-26f, 1.0E-25f, -1.0f}, driven);
    rig.itask = 2;
    std::vector<std::vector<float>> hookSaw, yAtHook;
    rig.onStep = [&](float, std::span<const float> yh1) {
        hookSaw.emplace_back(yh1.begin(), yh1.end());
        yAtHook.push_back(rig.y);
    };
    rig.call(10.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    ASSERT_EQ(hookSaw.size(), 1u);
    EXPECT_EQ(hookSaw[0][1], 0.0f);
    EXPECT_EQ(hookSaw[0][2], 1.0E-25f);
    EXPECT_EQ(hookSaw[0][3], 0.0f);
    EXPECT_EQ(yAtHook[0][1], 5.0E-26f) << "Y holds the corrector iterate at the hook";
    EXPECT_EQ(yAtHook[0][3], -1.0f);
    EXPECT_EQ(rig.y[1], 0.0f) << "the cleared values reach Y at the return";
    EXPECT_EQ(rig.y[2], 1.0E-25f);
    EXPECT_EQ(rig.y[3], 0.0f);

    rig.istate = 2;
    rig.call(10.0f);
    ASSERT_EQ(yAtHook.size(), 2u);
    EXPECT_EQ(yAtHook[1][3], 0.0f) << "the next prediction starts from 0";
    EXPECT_EQ(yAtHook[1][1], 0.0f);
}

TEST(ClipSmallHistory, ColumnSixOfAClearedComponentSurvives) {
    // y1 = cos t, y2 = sin t: y1 turns negative after pi/2. Below order 5 the sixth BDF column
    // holds the correction saved for the next order choice; it is not cleared.
    SolverRig rig({1.0f, 0.0f}, [](float, std::span<const float> y, std::span<float> f) {
        f[0] = -y[1];
        f[1] = y[0];
    });
    rig.itask = 2;
    for (int k = 0; k < 200; ++k) {
        rig.call(10.0f);
        ASSERT_EQ(rig.istate, istate::OK);
        rig.istate = 2;
        if (rig.yh1(1) == 0.0f) break;
    }
    ASSERT_EQ(rig.yh1(1), 0.0f);
    ASSERT_LT(rig.state.NQ, 5);
    auto yh = [&](int i, int j) { return rig.rw(RW_YH + (j - 1) * 2 + i - 1); };
    for (int j = 2; j <= 5; ++j) EXPECT_EQ(yh(1, j), 0.0f) << "column " << j;
    EXPECT_NE(yh(1, 6), 0.0f);
    EXPECT_NE(yh(2, 2), 0.0f) << "the other component keeps its history";
}

TEST(ClipSmallHistory, AShortHistoryIsClearedOnlyAsFarAsItReaches) {
    // Order limit 2: three history columns, then WM, whose first value must survive the clearing.
    SolverRig rig({1.0f, -1.0f}, driven);
    rig.iopt = 1;
    rig.iw(IW_MAXORD) = 2;
    rig.call(2.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    EXPECT_EQ(rig.state.LWM, RW_YH + 3 * 2);
    EXPECT_EQ(rig.rw(rig.state.LWM), std::sqrt(rig.state.UROUND));
    EXPECT_EQ(rig.y[1], 0.0f);
    EXPECT_NEAR(rig.y[0], std::exp(-2.0f), 1.0E-2f * std::exp(-2.0f));
}

}  // namespace
}  // namespace kivo
