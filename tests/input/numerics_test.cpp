// Tests of the in-place matrix inversion and the interval means of a piecewise-linear function.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/numerics.hpp"
#include "input/stop.hpp"

namespace kivo {
namespace {

// Column-major storage of a matrix given row by row.
std::vector<float> columnMajor(const std::vector<std::vector<double>>& rows) {
    // The matrix must be square, as the row count also serves as the column count.
    const std::size_t n = rows.size();
    std::vector<float> a(n * n);
    for (std::size_t i = 0; i < n; ++i) {
        // Element (i, c) goes to c * n + i, so {{4, 7}, {2, 6}} is stored as 4, 2, 7, 6.
        for (std::size_t c = 0; c < n; ++c) a[c * n + i] = static_cast<float>(rows[i][c]);
    }
    return a;
}

// Takes the result in column-major order but the expected inverse row by row, as the tests write
// it. A tol of 0 demands equality.
void expectInverse(const std::vector<float>& got, const std::vector<std::vector<double>>& inverse, double tol) {
    const std::size_t n = inverse.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t c = 0; c < n; ++c) {
            // Names the element counting from 1, as VERTX does with the rows it returns.
            SCOPED_TRACE("element (" + std::to_string(i + 1) + "," + std::to_string(c + 1) + ")");
            EXPECT_NEAR(got[c * n + i], inverse[i][c], tol);
        }
    }
}

TEST(Vertx, InvertsTwoByTwo) {
    std::vector<float> a = columnMajor({{4, 7}, {2, 6}});
    // The inverse replaces the matrix in a. The determinant is 4 x 6 - 7 x 2 = 10, which gives the
    // tenths expected below.
    VERTX(2, a);
    expectInverse(a, {{0.6, -0.7}, {-0.2, 0.4}}, 1e-6);
}

TEST(Vertx, PivotsFromTheLastDiagonalElement) {
    // a(1,1) = 0: only an elimination that starts with a(2,2) gets through without pivoting.
    std::vector<float> a = columnMajor({{0, 1}, {1, 1}});
    VERTX(2, a);
    // No tolerance is needed: the pivots are 1 and then 0 - 1 x 1 = -1, so each step is exact in
    // float.
    expectInverse(a, {{-1, 1}, {1, 0}}, 0.0);
}

TEST(Vertx, MatchesTheAdjugateInverse) {
    const std::vector<std::vector<double>> m = {{5, 1, 2}, {1, 4, -1}, {2, -1, 6}};
    // The inverse by cofactors, in double precision.
    auto cof = [&m](int i, int c) {
        // Taking the other two rows and columns in cyclic order builds the cofactor's sign in, so
        // no factor of -1 is needed: cof(0, 1) is (-1) x 2 - 1 x 6 = -8.
        const int r0 = (i + 1) % 3, r1 = (i + 2) % 3, c0 = (c + 1) % 3, c1 = (c + 2) % 3;
        return m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0];
    };
    const double det = m[0][0] * cof(0, 0) + m[0][1] * cof(0, 1) + m[0][2] * cof(0, 2);
    std::vector<std::vector<double>> inv(3, std::vector<double>(3));
    for (int i = 0; i < 3; ++i) {
        // The indices are swapped because the inverse is the transposed matrix of cofactors over
        // the determinant, here 89.
        for (int c = 0; c < 3; ++c) inv[i][c] = cof(c, i) / det;
    }
    std::vector<float> a = columnMajor(m);
    VERTX(3, a);
    expectInverse(a, inv, 1e-6);
}

TEST(Vertx, ReportsTheRowOfAZeroPivot) {
    struct Case {
        const char* what;
        std::vector<std::vector<double>> m;
        std::int16_t row;
    };
    // The result is 0 for success, otherwise the row, counted from 1, whose pivot came to zero.
    // Elimination runs from the last row up, so a dependence among rows shows at row 1. In the
    // last case the pivots are 2, 0.5 and then 0.5 - 0.5 x 0.5 / 0.5 = 0, with no rounding in
    // float.
    const Case cases[] = {
        {"regular", {{4, 7}, {2, 6}}, 0},
        {"last diagonal element 0", {{1, 1}, {1, 0}}, 2},
        {"rows equal", {{1, 1}, {1, 1}}, 1},                     // 1 - 1 x 1 after the first pivot
        {"third row the sum of the others", {{1, 0, 1}, {0, 1, 1}, {1, 1, 2}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> a = columnMajor(c.m);
        EXPECT_EQ(VERTX(static_cast<std::int16_t>(c.m.size()), a), c.row);
        // Also holds for the singular cases: the zero pivot must be noticed before anything is
        // divided by it.
        for (const float v : a) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(Vertx, OrderZeroAndShortStorage) {
    std::vector<float> a = {1, 2, 3};
    VERTX(0, a);
    EXPECT_EQ(a, (std::vector<float>{1, 2, 3}));
    // Order 2 needs four elements and a has three.
    EXPECT_THROW(VERTX(2, a), FaultReport);
}

struct PfalinCase {
    const char* what;
    // Points x with values y describe the function; edges has one entry more than there are bins,
    // since neighbouring bins share an edge.
    std::vector<float> x, y, edges;
    std::vector<float> expected;
};

TEST(Pfalin, MeansOverBins) {
    // Outside its points the function counts as zero, but the mean is still taken over the full
    // width of the bin. In the first case the bin 0.5 to 2 holds an area of 0.5 over a width of
    // 1.5. In the second, the bin 0.5 to 1.5 collects 0.75 under 2x and 0.875 under 3 - x, giving
    // 1.625. A single point spans no interval and so contributes nothing.
    const std::vector<PfalinCase> cases = {
        {"function zero past the last point", {0, 1}, {1, 1}, {0.25F, 0.5F, 2}, {1, 0.5F / 1.5F}},
        // y = 2x on 0..1, 3 - x on 1..3; each mean is the exact integral over the bin's width.
        {"interpolated at the edges", {0, 1, 3}, {0, 2, 0}, {0.5F, 1.5F, 2.5F, 3.5F}, {1.625F, 1.0F, 0.125F}},
        {"data start inside the first bin", {1, 3}, {2, 2}, {0, 2, 4}, {1, 1}},
        {"one data interval over several bins", {0, 4}, {0, 4}, {0, 1, 2, 3, 4}, {0.5F, 1.5F, 2.5F, 3.5F}},
        {"bins after the data", {0, 1}, {1, 1}, {0, 1, 2, 3}, {1, 0, 0}},
        {"data after the bins", {0, 4}, {0, 4}, {0, 1, 2}, {0.5F, 1.5F}},
        {"first point above a whole bin", {2, 3}, {1, 1}, {0, 1, 3}, {0, 0.5F}},
        {"all points below the bins", {0, 1}, {1, 1}, {2, 3, 4}, {0, 0}},
        {"last point on the first edge", {0, 1}, {5, 5}, {1, 2}, {0}},
        {"a single point", {0.5F}, {7}, {0, 1}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled with 99 so that a bin PFALIN fails to write cannot pass for a zero mean.
        std::vector<float> out(c.expected.size(), 99.0F);
        PFALIN(out, static_cast<std::int16_t>(c.x.size()), c.x, c.y, static_cast<std::int16_t>(out.size()), c.edges);
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t k = 0; k < out.size(); ++k) EXPECT_NEAR(out[k], c.expected[k], 1e-6) << "bin " << k + 1;
    }
}

TEST(Pfalin, ZeroWidthBinStops) {
    // The second bin runs from 1 to 1, and a mean over it would divide by zero.
    const std::vector<float> x = {0, 2}, y = {1, 1}, edges = {0, 1, 1, 2};
    std::vector<float> out(3);
    try {
        PFALIN(out, 2, x, y, 3, edges);
        ADD_FAILURE() << "no stop";
    } catch (const ProgramStop& s) {
        EXPECT_EQ(s.code, 0);
        EXPECT_EQ(s.text, "BAD SWL ON CALL TO PFALIN");
        EXPECT_EQ(s.where, StopText::ErrorOutput);
    }
    // The bin holding the last point: the same stop rather than a NaN.
    const std::vector<float> x2 = {0, 0, 0}, y2 = {1, 1, 1}, edges2 = {0, 0};
    std::vector<float> out2(1);
    // The points and both edges coincide at 0, so the mean would be 0 / 0.
    EXPECT_THROW(PFALIN(out2, 3, x2, y2, 1, edges2), ProgramStop);
}

TEST(Pfalin, CountsBeyondTheArraysAreFaults) {
    const std::vector<float> x = {0, 1}, y = {1, 1}, edges = {0, 1};
    std::vector<float> out(1);
    // Three points are announced but x and y hold two. Such a mismatch is a FaultReport, unlike
    // the ProgramStop for bad edges.
    EXPECT_THROW(PFALIN(out, 3, x, y, 1, edges), FaultReport);
    // Two bins would need two results and three edges; out has one element and edges two.
    EXPECT_THROW(PFALIN(out, 2, x, y, 2, edges), FaultReport);
}

}  // namespace
}  // namespace kivo
