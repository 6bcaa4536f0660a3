// Tests of the step routines' building blocks: unit roundoff, method coefficients, weights, norm
// and interpolation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "solver/solver.hpp"

namespace kivo {
namespace {

using solver::Mat1;
using solver::Vec1;

// The value is the gap between 1 and the next larger float, 2^-23, not half that gap; INTDY's time
// window in the tests below is measured in this unit.
TEST(R1mach, IsTheSinglePrecisionUnitRoundoff) {
    EXPECT_EQ(R1MACH(4), 1.1920929E-7f);
    EXPECT_EQ(R1MACH(4), std::numeric_limits<float>::epsilon());
}

// Nordsieck coefficient vectors l(0..q) and error constants |C(q+1)| of the literature.
struct MethodCase {
    // 1 selects the Adams methods and 2 the BDF methods, as in the suite's test names.
    int meth;
    int q;
    // Entry i is compared with EL(i+1), so an order-q case holds q + 1 values.
    std::vector<double> l;
    double errorConstant;
};

class Cfode : public ::testing::TestWithParam<MethodCase> {};

TEST_P(Cfode, MatchesTheLiteratureCoefficients) {
    const MethodCase& c = GetParam();
    ElcoTable elco;
    TescoTable tesco;
    CFODE(c.meth, elco, tesco);
    // Adams order 2, for example, expects elco(1..3, 2) = 1/2, 1, 1/2. The table is in single
    // precision, so the bound is little more than float rounding, with a small absolute part.
    for (std::size_t i = 0; i < c.l.size(); ++i)
        EXPECT_NEAR(elco(static_cast<int>(i) + 1, c.q), c.l[i], 2.0E-7 * c.l[i] + 1.0E-8)
            << "METH " << c.meth << " order " << c.q << " EL(" << i + 1 << ")";
    // TESCO holds the reciprocal of the error constant: 1/12 for Adams order 2 must appear as 12.
    EXPECT_NEAR(tesco(2, c.q), 1.0 / c.errorConstant, 1.0E-6 / c.errorConstant);
}

INSTANTIATE_TEST_SUITE_P(
    AdamsAndBdf, Cfode,
    ::testing::Values(MethodCase{1, 1, {1.0, 1.0}, 1.0 / 2.0},
                      MethodCase{1, 2, {1.0 / 2.0, 1.0, 1.0 / 2.0}, 1.0 / 12.0},
                      MethodCase{1, 3, {5.0 / 12.0, 1.0, 3.0 / 4.0, 1.0 / 6.0}, 1.0 / 24.0},
                      MethodCase{1, 4, {3.0 / 8.0, 1.0, 11.0 / 12.0, 1.0 / 3.0, 1.0 / 24.0}, 19.0 / 720.0},
                      MethodCase{1, 5, {251.0 / 720.0, 1.0, 25.0 / 24.0, 35.0 / 72.0, 5.0 / 48.0, 1.0 / 120.0},
                                 3.0 / 160.0},
                      MethodCase{2, 1, {1.0, 1.0}, 1.0 / 2.0},
                      MethodCase{2, 2, {2.0 / 3.0, 1.0, 1.0 / 3.0}, 2.0 / 9.0},
                      MethodCase{2, 3, {6.0 / 11.0, 1.0, 6.0 / 11.0, 1.0 / 11.0}, 3.0 / 22.0},
                      MethodCase{2, 4, {12.0 / 25.0, 1.0, 7.0 / 10.0, 1.0 / 5.0, 1.0 / 50.0}, 12.0 / 125.0},
                      MethodCase{2, 5, {60.0 / 137.0, 1.0, 225.0 / 274.0, 85.0 / 274.0, 15.0 / 274.0, 1.0 / 274.0},
                                 10.0 / 137.0}),
    [](const ::testing::TestParamInfo<MethodCase>& info) {
        // The order is part of the name because test names within a suite must be unique.
        return std::string(info.param.meth == 1 ? "Adams" : "Bdf") + std::to_string(info.param.q);
    });

TEST(Cfode, AdamsOfEveryOrderAgreesWithTheMoultonCoefficients) {
    // The Adams-Moulton coefficients g(k) (Gregory's): g(0) = 1, sum of g(j)/(k-j+1) over j = 0..k is 0.
    // The order-q corrector has l0 = g(0) + ... + g(q-1) and the error constant |g(q)|.
    double g[13];
    g[0] = 1.0;
    // The term j = k has divisor 1, so g(k) is minus the sum of the earlier terms: g(1) = -1/2,
    // then g(2) = -(1/3 - 1/4) = -1/12.
    for (int k = 1; k <= 12; ++k) {
        double s = 0.0;
        for (int j = 0; j < k; ++j) s += g[j] / (k - j + 1);
        g[k] = -s;
    }
    ElcoTable elco;
    TescoTable tesco;
    CFODE(1, elco, tesco);
    double l0 = 0.0;
    for (int q = 1; q <= 12; ++q) {
        // Adding g(q-1) before the checks makes l0 the sum for this order: at q = 2 it is 1 - 1/2
        // = 1/2, while the error constant uses the next term, |g(2)| = 1/12.
        l0 += g[q - 1];
        EXPECT_NEAR(elco(1, q), l0, 1.0E-6 * l0) << "order " << q;
        EXPECT_EQ(elco(2, q), 1.0f);
        EXPECT_NEAR(tesco(2, q), 1.0 / std::fabs(g[q]), 1.0E-5 / std::fabs(g[q])) << "order " << q;
    }
}

// ITOL 2 and 4 take ATOL per component, 3 and 4 take RTOL per component; otherwise the first
// element serves for both. The negative y checks that the magnitude is used: ITOL 3 gives 0.01 * 3
// + 1.0E-6 = 0.030001 for the second weight.
TEST(Ewset, TakesScalarOrComponentTolerancesAsItolSays) {
    std::vector<float> y = {2.0f, -3.0f};
    const std::vector<float> rtol = {1.0E-3f, 1.0E-2f};
    const std::vector<float> atol = {1.0E-6f, 1.0E-5f};
    struct Case {
        int itol;
        float e1, e2;
    };
    const Case cases[] = {
        {1, 1.0E-3f * 2.0f + 1.0E-6f, 1.0E-3f * 3.0f + 1.0E-6f},
        {2, 1.0E-3f * 2.0f + 1.0E-6f, 1.0E-3f * 3.0f + 1.0E-5f},
        {3, 1.0E-3f * 2.0f + 1.0E-6f, 1.0E-2f * 3.0f + 1.0E-6f},
        {4, 1.0E-3f * 2.0f + 1.0E-6f, 1.0E-2f * 3.0f + 1.0E-5f},
    };
    for (const Case& c : cases) {
        // No weight can be negative here, so an entry that EWSET leaves unwritten fails the
        // comparison.
        std::vector<float> ewt(2, -1.0f);
        EWSET(2, c.itol, Vec1<const float>("RTOL", rtol), Vec1<const float>("ATOL", atol), Vec1<float>("Y", y),
              Vec1<float>("EWT", ewt));
        EXPECT_FLOAT_EQ(ewt[0], c.e1) << "ITOL " << c.itol;
        EXPECT_FLOAT_EQ(ewt[1], c.e2) << "ITOL " << c.itol;
    }
}

// Values are multiplied by their weights: (3 * 2)^2 + (4 * 0.5)^2 = 40, divided by the count
// passed in, not by the vector's length.
TEST(Vnorm, IsTheWeightedRootMeanSquare) {
    std::vector<float> v = {3.0f, 4.0f, 0.0f};
    std::vector<float> w = {2.0f, 0.5f, 7.0f};
    EXPECT_FLOAT_EQ(VNORM(3, Vec1<float>("V", v), Vec1<float>("W", w)), std::sqrt(40.0f / 3.0f));
    EXPECT_FLOAT_EQ(VNORM(2, Vec1<float>("V", v), Vec1<float>("W", w)), std::sqrt(20.0f));
}

// A history of order 2 for y(s) = a + b s + c s^2, s = (t - TN)/H.
class Intdy : public ::testing::Test {
protected:
    void SetUp() override {
        // INTDY takes no state argument, so the record has to be bound; the fields set afterwards
        // are those it works with.
        bindSolver(state, {});
        state.N = 2;
        state.NQ = 2;
        // L is NQ + 1, the number of history columns.
        state.L = 3;
        state.TN = 1.0f;
        state.H = 0.5f;
        state.HU = 0.5f;
        state.UROUND = R1MACH(4);
    }
    // Columns of two components each hold a, b and c, so component 0 has 1.5, 0.25 and -0.125.
    Mat1<float> yh() { return Mat1<float>(Vec1<float>("YH", history), 2); }
    // Each derivative in t brings a factor 1/H. For component 0 at t = 0.5, s = -1 and the results
    // for k = 0, 1, 2 are 1.125, 1 and -1.
    double value(int i, double t, int k) const {
        const double a = history[static_cast<std::size_t>(i)], b = history[static_cast<std::size_t>(2 + i)],
                     c = history[static_cast<std::size_t>(4 + i)];
        const double s = (t - 1.0) / 0.5;
        if (k == 0) return a + b * s + c * s * s;
        if (k == 1) return (b + 2.0 * c * s) / 0.5;
        return 2.0 * c / 0.25;
    }

    SolverState state{};
    std::vector<float> history = {1.5f, -2.0f, 0.25f, 3.0f, -0.125f, 0.75f};
};

TEST_F(Intdy, GivesThePolynomialAndItsDerivativesWithinTheLastStep) {
    for (float t : {1.0f, 0.875f, 0.7f, 0.5f}) {
        for (int k = 0; k <= 2; ++k) {
            std::vector<float> dky(2, 0.0f);
            // Starting from 7 shows that success is reported by writing 0, not by leaving the flag
            // alone.
            std::int16_t iflag = 7;
            INTDY(t, k, yh(), Vec1<float>("DKY", dky), iflag);
            EXPECT_EQ(iflag, 0);
            for (int i = 0; i < 2; ++i)
                EXPECT_NEAR(dky[static_cast<std::size_t>(i)], value(i, t, k), 1.0E-5 * (1.0 + std::fabs(value(i, t, k))))
                    << "t " << t << " K " << k;
        }
    }
}

TEST_F(Intdy, RefusesAnOrderOutsideTheHistoryOrATimeOutsideTheStep) {
    // The window reaches back over the last step, TN - HU = 0.5, plus a slack of 100 roundoffs of
    // HU. Both ends are accepted, and the slack exists at the old end only: the next float above
    // TN is already refused.
    const float tp = 1.0f - 0.5f * (1.0f + 100.0f * state.UROUND);
    struct Case {
        float t;
        int k;
        std::int16_t iflag;
    };
    const Case cases[] = {
        {0.75f, -1, -1},
        {0.75f, 3, -1},
        {std::nextafter(1.0f, 2.0f), 0, -2},
        {std::nextafter(tp, 0.0f), 0, -2},
        {tp, 0, 0},
        {1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<float> dky = {99.0f, 99.0f};
        std::int16_t iflag = 7;
        INTDY(c.t, c.k, yh(), Vec1<float>("DKY", dky), iflag);
        EXPECT_EQ(iflag, c.iflag) << "t " << c.t << " K " << c.k;
        // A refused call must leave the output array as it was.
        if (c.iflag != 0) {
            EXPECT_EQ(dky, (std::vector<float>{99.0f, 99.0f}));
        }
    }
}

}  // namespace
}  // namespace kivo
