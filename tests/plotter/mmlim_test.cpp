// Axis range rounding: the table of worked ranges, the two table look-ups, and properties over
// many random ranges checked by computations of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "plotter/plotter.hpp"

namespace krt {
namespace {

TEST(Mmlim, WorkedRanges) {
    const struct {
        float lo, hi;
        std::int16_t ndiv;
        float rlo, rhi;
    } cases[] = {
        {100, 110, 8, 100, 110},         // a narrow range is kept
        {1.05F, 1.1F, 8, 1.05F, 1.1F},
        {-8, -7, 5, -8, -7},
        {2, 7, 5, 0, 7},                 // 2 is below 0.33 x 7: the axis starts at zero
        {3, 7, 5, 3, 7},
        {12, 37, 5, 0, 40},
        {15, 37, 5, 15, 40},
        {0.5F, 20, 8, 0, 20},            // mantissa 0.05 has no table value below it
        {0.012F, 0.047F, 5, 0, 0.05F},
        {0, 7, 5, 0, 7},
        {-10, -2, 5, -10, 0},
        {-3, 10, 8, -3.3333333F, 10},    // step 10/6: two steps below zero, six above
        {-2, 7, 8, -2.3333333F, 7},
        {-1, 9.5F, 8, -1.4285715F, 10},
        {-9, 1, 5, -10, 2.5F},
        {-4, 6, 5, -4, 6},
        {-0.3F, 0.9F, 5, -0.6666667F, 1},
        {-5, 5, 8, -5, 5},
        {5, 5, 8, 5, 5},                 // no range
        {7, 3, 8, 7, 3},
    };
    for (const auto& c : cases) {
        float lo = c.lo, hi = c.hi;
        MMLIM(lo, hi, c.ndiv);
        EXPECT_EQ(lo, c.rlo) << c.lo << " " << c.hi << " " << c.ndiv;
        EXPECT_EQ(hi, c.rhi) << c.lo << " " << c.hi << " " << c.ndiv;
    }
}

TEST(Mmlim, TableLookUpsTakeTheNearestValueBelowOrAbove) {
    const auto& tab = niceMantissas().NICE;
    const struct {
        float v, below, above;
    } cases[] = {
        {1.0F, 1.0F, 1.0F},   {1.24F, 1.2F, 1.3F}, {1.75F, 1.75F, 1.75F}, {4.99F, 4.0F, 5.0F},
        {9.5F, 8.0F, 10.0F},  {10.0F, 10.0F, 10.0F}, {0.5F, 0.0F, 1.0F},  {12.0F, 10.0F, 10.0F},
    };
    for (const auto& c : cases) {
        float v = c.v;
        MMLIM1(v, tab, MXNICE);
        EXPECT_EQ(v, c.below) << c.v;
        v = c.v;
        MMLIM2(v, tab, MXNICE);
        EXPECT_EQ(v, c.above) << c.v;
    }
    // Only the first N elements are searched.
    float v = 9.0F;
    MMLIM1(v, tab, 17);
    EXPECT_EQ(v, 8.0F);
    v = 9.0F;
    MMLIM2(v, tab, 16);
    EXPECT_EQ(v, 10.0F);  // no value of 1..7 reaches 9
}

// v is zero or a table mantissa times a power of ten.
bool isNice(float v) {
    if (v == 0.0F) return true;
    const double m = std::fabs(static_cast<double>(v));
    const double mantissas[] = {1.0, 1.1, 1.2, 1.3, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0, 3.5, 4.0, 5.0, 6.0, 7.0, 8.0, 10.0};
    for (int e = -40; e <= 40; ++e)
        for (double t : mantissas)
            if (std::fabs(m / (t * std::pow(10.0, e)) - 1.0) < 1e-6) return true;
    return false;
}

TEST(Mmlim, RandomRangesAreNeverNarrowedAndEndOnNiceValuesWithZeroOnATick) {
    std::mt19937 gen(17);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    std::uniform_int_distribution<int> exp10(-6, 6);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> pick(0, 17);
    // Every fourth value is itself a nice one, the single-precision value nearest it: an end that
    // needs no rounding must not come out a hair inside the data.
    const auto value = [&] {
        const double e = std::pow(10.0, exp10(gen));
        if (pick(gen) % 4 == 0) return static_cast<float>(niceMantissas().NICE(pick(gen) + 1) * e);
        return static_cast<float>(mant(gen) * e);
    };
    int crossing = 0, oneSided = 0;
    for (int n = 0; n < 20000; ++n) {
        const std::int16_t ndiv = n % 2 == 0 ? 8 : 5;
        float lo = value(), hi = value();
        switch (kind(gen)) {
            case 0: lo = -lo; break;          // across zero
            case 1: lo = -lo; hi = -hi; break;  // below zero
            case 2: lo = 0.0F; break;         // from zero
            default: break;                   // above zero
        }
        if (lo > hi) std::swap(lo, hi);
        if (lo == hi) continue;
        float rlo = lo, rhi = hi;
        MMLIM(rlo, rhi, ndiv);
        SCOPED_TRACE(testing::Message() << lo << " .. " << hi << " / " << ndiv << " -> " << rlo << " .. " << rhi);
        ASSERT_LE(rlo, lo);
        ASSERT_GE(rhi, hi);
        const float a = std::fabs(lo), b = std::fabs(hi);
        if (lo * hi > 0.0F && std::max(a, b) < 1.2F * std::min(a, b)) {
            EXPECT_EQ(rlo, lo);
            EXPECT_EQ(rhi, hi);
            continue;
        }
        if (lo < 0.0F && hi > 0.0F) {
            ++crossing;
            // The larger side is a nice value; zero lies on one of the ndiv ticks, except where
            // the range had to become symmetric on an odd number of divisions.
            EXPECT_TRUE(isNice(a > b ? rlo : rhi));
            const double ticks = -static_cast<double>(rlo) / ((static_cast<double>(rhi) - rlo) / ndiv);
            const bool symmetric = rlo == -rhi;
            if (!(symmetric && ndiv % 2 == 1)) {
                EXPECT_NEAR(ticks, std::round(ticks), 1e-4);
            }
            EXPECT_GE(std::round(ticks), 1.0);
            EXPECT_LE(std::round(ticks), ndiv - 1.0);
        } else {
            ++oneSided;
            EXPECT_TRUE(isNice(rlo));
            EXPECT_TRUE(isNice(rhi));
            // An end at most 0.33 of the other away from zero has moved to zero.
            if (rlo != 0.0F && rhi != 0.0F) {
                EXPECT_GT(std::min(std::fabs(rlo), std::fabs(rhi)), 0.33F * std::max(std::fabs(rlo), std::fabs(rhi)));
            }
        }
    }
    EXPECT_GT(crossing, 1000);
    EXPECT_GT(oneSided, 1000);
}

}  // namespace
}  // namespace krt
