// Tests of the finite-difference iteration matrix, its factors and the solve with them.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "input/stop.hpp"
#include "solver/solver.hpp"

namespace kivo {
namespace {

using solver::Vec1;

class Prepj : public ::testing::Test {
protected:
    // n equations at TN = 2 with the given step and right-hand side f(y, out).
    void setUp(std::vector<float> y0, float h, std::function<void(std::span<const float>, std::span<float>)> rhs) {
        y = std::move(y0);
        const int n = static_cast<int>(y.size());
        f = std::move(rhs);
        state.N = static_cast<std::int16_t>(n);
        state.NEQ = state.N;
        state.H = h;
        state.EL0 = 1.0f;
        state.TN = 2.0f;
        state.UROUND = R1MACH(4);
        wm = {std::sqrt(state.UROUND), 0.0f};
        ftem.assign(y.size(), 0.0f);
        savf.assign(y.size(), 0.0f);
        f(y, savf);
        bindSolver(state, SolverHooks{[this](float t, std::span<float> out) {
                                          seen.push_back(y);
                                          times.push_back(t);
                                          f(y, out);
                                      },
                                      {}, groups});
    }
    void prepj() {
        PREPJ(Vec1<float>("Y", y), Vec1<float>("EWT", ewt), Vec1<float>("ACOR", ftem), Vec1<float>("SAVF", savf),
              Vec1<float>("WM", wm), Vec1<std::int16_t>("IWORK", iwm), pmat);
    }
    std::vector<float> solve(std::vector<float> b) {
        SOLSY(pmat, Vec1<std::int16_t>("IWORK", iwm), Vec1<float>("X", b));
        return b;
    }
    // The increment of component j in the j-th evaluation.
    float increment(int j) const { return seen[static_cast<std::size_t>(j)][static_cast<std::size_t>(j)] - y[static_cast<std::size_t>(j)]; }

    SolverState state{};
    std::vector<float> y, ewt, ftem, savf, wm;
    std::array<std::int16_t, 84> iwm{};
    std::vector<float> pmat = std::vector<float>(64 * 64, 0.0f);
    std::function<void(std::span<const float>, std::span<float>)> f;
    std::vector<std::vector<float>> seen;
    std::vector<float> times;
    ColumnGroups groups;
};

// Column groups as the generator writes them: per column its rows, then the groups.
struct GroupTable {
    std::vector<std::int16_t> rowStart, rows, groupStart, columns;
    GroupTable(const std::vector<std::vector<std::int16_t>>& reach, const std::vector<std::vector<std::int16_t>>& grps) {
        rowStart.push_back(0);
        for (const auto& r : reach) {
            rows.insert(rows.end(), r.begin(), r.end());
            rowStart.push_back(static_cast<std::int16_t>(rows.size()));
        }
        groupStart.push_back(0);
        for (const auto& g : grps) {
            columns.insert(columns.end(), g.begin(), g.end());
            groupStart.push_back(static_cast<std::int16_t>(columns.size()));
        }
    }
    ColumnGroups view() const { return ColumnGroups{rowStart, rows, groupStart, columns}; }
};

// f_i = -y_i^2 + 0.5 y_(i-1) + 2 y_(i+1) y_i, and + 1/y_3 in row 3: column j reaches rows j-1 to j+1.
void chain(std::span<const float> y, std::span<float> out) {
    const std::size_t n = y.size();
    for (std::size_t i = 0; i < n; ++i) {
        float v = -y[i] * y[i];
        if (i > 0) v = v + 0.5f * y[i - 1];
        if (i + 1 < n) v = v + 2.0f * y[i + 1] * y[i];
        if (i == 2) v = v + 1.0f / y[i];
        out[i] = v;
    }
}
const GroupTable kChainGroups({{1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {4, 5, 6}, {5, 6}}, {{1, 4}, {2, 5}, {3}, {6}});

// f = A y with a column that changes nothing (y3 feeds no derivative).
constexpr double kA[3][3] = {{-2.0, 1.0, 0.0}, {0.5, -3.0, 0.0}, {0.0, 4.0, 0.0}};

void linear(std::span<const float> y, std::span<float> out) {
    for (int i = 0; i < 3; ++i) {
        float s = 0.0f;
        for (int j = 0; j < 3; ++j) s += static_cast<float>(kA[i][j]) * y[static_cast<std::size_t>(j)];
        out[static_cast<std::size_t>(i)] = s;
    }
}

// x with (I - hl0 A) x = b, in double precision by Cramer's rule.
std::array<double, 3> exactSolve(double hl0, const std::array<double, 3>& b) {
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = (i == j ? 1.0 : 0.0) - hl0 * kA[i][j];
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    std::array<double, 3> x{};
    for (int k = 0; k < 3; ++k) {
        double c[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) c[i][j] = (j == k) ? b[static_cast<std::size_t>(i)] : m[i][j];
        x[static_cast<std::size_t>(k)] = det(c) / d;
    }
    return x;
}

TEST_F(Prepj, BuildsAndFactorsIMinusHl0JOfALinearSystem) {
    // y2 lies far below its increment, so y + r - r would not give it back.
    setUp({0.3f, 3.0E-10f, 0.0f}, 0.05f, linear);
    for (float v : y) ewt.push_back(1.0f / (1.0E-3f * std::fabs(v) + 1.0E-6f));
    const std::vector<float> before = y;
    prepj();

    EXPECT_EQ(y, before) << "Y must come back exactly";
    EXPECT_EQ(state.IERPJ, 0);
    EXPECT_EQ(state.JCUR, 1);
    EXPECT_EQ(state.NJE, 1);
    EXPECT_EQ(state.NFE, 3);
    ASSERT_EQ(seen.size(), 3u);
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(times[j], 2.0f);
        for (std::size_t i = 0; i < 3; ++i) {
            if (i != j) {
                EXPECT_EQ(seen[j][i], before[i]) << "evaluation " << j << " moved component " << i;
            }
        }
        EXPECT_GT(seen[j][j], before[j]);
    }
    for (int i = 1; i <= 3; ++i) {
        EXPECT_GE(iwm[static_cast<std::size_t>(IW_PIVOTS - 2 + i)], i);
        EXPECT_LE(iwm[static_cast<std::size_t>(IW_PIVOTS - 2 + i)], 3);
    }

    const std::array<double, 3> b = {1.0, -2.0, 0.5};
    const std::vector<float> x = solve({1.0f, -2.0f, 0.5f});
    const std::array<double, 3> e = exactSolve(0.05, b);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(x[i], e[i], 1.0E-4 * (1.0 + std::fabs(e[i]))) << "x" << i + 1;
}

TEST_F(Prepj, IncrementsAreTheLargerOfTheRelativeAndTheWeightedOne) {
    setUp({0.3f, 0.7f, 0.0f}, 0.05f, linear);
    for (float v : y) ewt.push_back(1.0f / (1.0E-3f * std::fabs(v) + 1.0E-6f));
    prepj();
    // R0 = 1000 |H| UROUND N |f|_w; a component at 0 is moved by R0 times its weight (ATOL here).
    float sum = 0.0f;
    for (std::size_t i = 0; i < 3; ++i) sum += (savf[i] * ewt[i]) * (savf[i] * ewt[i]);
    const float r0 = 1000.0f * 0.05f * state.UROUND * 3.0f * std::sqrt(sum / 3.0f);
    EXPECT_FLOAT_EQ(increment(2), r0 * 1.0E-6f);
    for (int j = 0; j < 2; ++j) {
        const float rel = wm[0] * y[static_cast<std::size_t>(j)];
        const float weighted = r0 / ewt[static_cast<std::size_t>(j)];
        EXPECT_NEAR(increment(j), std::max(rel, weighted), 1.0E-3f * std::max(rel, weighted)) << "component " << j + 1;
    }
}

TEST_F(Prepj, WithAZeroDerivativeNormEachIncrementIsTheErrorWeight) {
    setUp({0.0f, 1.0E6f}, 0.05f, [](std::span<const float>, std::span<float> out) {
        out[0] = 0.0f;
        out[1] = 0.0f;
    });
    ewt = {0.5f, 1.0f};  // weights 2 and 1
    prepj();
    EXPECT_EQ(increment(0), 2.0f);
    EXPECT_EQ(seen[1][1], 1.0E6f + wm[0] * 1.0E6f) << "SRUR |y| is the larger";
    // Nothing depends on anything: P is the identity.
    EXPECT_EQ(solve({3.0f, -4.0f}), (std::vector<float>{3.0f, -4.0f}));
}

TEST_F(Prepj, AnExactlySingularMatrixSetsIerpj) {
    // f = y with H EL0 = 1 and power-of-two increments gives P = I - J = 0 exactly.
    setUp({0.0f, 0.0f}, 1.0f, [](std::span<const float> v, std::span<float> out) {
        out[0] = v[0];
        out[1] = v[1];
    });
    ewt = {0.5f, 0.25f};
    prepj();
    EXPECT_EQ(state.IERPJ, 1);
    EXPECT_EQ(state.NJE, 1);
    EXPECT_EQ(state.NFE, 2);
    EXPECT_EQ(y, (std::vector<float>{0.0f, 0.0f}));
}

// The grouped matrix against the column-by-column one of the same inputs, bit for bit, at a state
// with every derivative finite and at one where row 3 is infinite (y3 = 0), whose entries are then
// NaN in every column, reached or not.
TEST_F(Prepj, GroupedColumnsGiveTheColumnByColumnMatrixInFewerEvaluations) {
    const std::vector<std::vector<float>> states = {{0.3f, 3.0E-10f, 0.7f, 1.5f, 0.0f, 2.0f},
                                                     {0.3f, 0.2f, 0.0f, 1.5f, 0.1f, 2.0f}};
    for (const std::vector<float>& y0 : states) {
        std::vector<std::vector<std::uint32_t>> matrices;
        for (bool grouped : {false, true}) {
            groups = grouped ? kChainGroups.view() : ColumnGroups{};
            seen.clear();
            ewt.clear();
            state = SolverState{};
            setUp(y0, 0.05f, chain);
            for (float v : y) ewt.push_back(1.0f / (1.0E-3f * std::fabs(v) + 1.0E-6f));
            prepj();
            EXPECT_EQ(y, y0) << "Y must come back exactly";
            EXPECT_EQ(state.NFE, 6) << "every column counts as an evaluation";
            EXPECT_EQ(seen.size(), grouped ? 4u : 6u);
            // The last evaluation moves the last column only, as the column-by-column one does.
            for (std::size_t i = 0; i + 1 < y0.size(); ++i) EXPECT_EQ(seen.back()[i], y0[i]);
            std::vector<std::uint32_t> b;
            for (std::size_t k = 0; k < 36; ++k) b.push_back(std::bit_cast<std::uint32_t>(pmat[k]));
            for (std::size_t k = 0; k < 6; ++k) b.push_back(static_cast<std::uint32_t>(iwm[IW_PIVOTS - 1 + k]));
            matrices.push_back(b);
        }
        EXPECT_EQ(matrices[0], matrices[1]);
    }
    // The first group moved columns 1 and 4 together and nothing else.
    EXPECT_GT(seen[0][0], 0.3f);
    EXPECT_GT(seen[0][3], 1.5f);
    EXPECT_EQ(seen[0][1], 0.2f);
    EXPECT_EQ(seen[0][2], 0.0f);
}

TEST_F(Prepj, ColumnGroupsThatAreNotWhatTheyClaimAreFaults) {
    const std::vector<std::vector<std::int16_t>> reach = {{1, 2}, {1, 2, 3}, {2, 3}};
    struct Bad {
        const char* what;
        GroupTable table;
    };
    const Bad bad[] = {
        {"two columns of a group reach row 2", GroupTable(reach, {{1, 2}, {3}})},
        {"a column in two groups", GroupTable(reach, {{1}, {1, 2}, {3}})},
        {"a column in no group", GroupTable(reach, {{1}, {3}})},
        {"the last column not alone at the end", GroupTable(reach, {{3}, {1}, {2}})},
        {"a row outside the matrix", GroupTable({{1, 4}, {2}, {3}}, {{1}, {2}, {3}})},
        {"an empty group", GroupTable(reach, {{1}, {}, {2}, {3}})},
    };
    SolverState s{};
    for (const Bad& b : bad) EXPECT_THROW(bindSolver(s, SolverHooks{{}, {}, b.table.view()}), FaultReport) << b.what;
    EXPECT_NO_THROW(bindSolver(s, SolverHooks{{}, {}, GroupTable(reach, {{1}, {2}, {3}}).view()}));
    // Groups of another order than the matrix's.
    groups = kChainGroups.view();
    setUp({0.3f, 0.7f, 0.0f}, 0.05f, linear);
    for (float v : y) ewt.push_back(1.0f / (1.0E-3f * std::fabs(v) + 1.0E-6f));
    EXPECT_THROW(prepj(), FaultReport);
}

TEST_F(Prepj, ASolveWithAPivotOutsideTheMatrixIsRefused) {
    setUp({0.3f, 0.7f, 0.0f}, 0.05f, linear);
    for (float v : y) ewt.push_back(1.0f / (1.0E-3f * std::fabs(v) + 1.0E-6f));
    prepj();
    iwm[static_cast<std::size_t>(IW_PIVOTS - 1)] = 99;
    EXPECT_THROW(solve({1.0f, 1.0f, 1.0f}), FaultReport);
}

}  // namespace
}  // namespace kivo
