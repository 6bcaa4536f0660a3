// Tests of LSODE on hard stiff problems, HIRES and the Van der Pol oscillator with mu = 1000, against
// references computed here in double precision with a method of another family (Radau IIA).
//
// LSODE runs as the driver calls it: one scalar RTOL and ATOL, task 4 with TCRIT at the end of the
// run, optional inputs with MXSTEP 500 per call, MF 22.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "solver/solver.hpp"
#include "solver_rig.hpp"

namespace kivo {
namespace {

using test::SolverRig;
using Vec = std::vector<double>;
using Mat = std::vector<Vec>;

// ---- The reference: Radau IIA of order 5 (three stages, stiffly accurate) with full Newton
// iterations on the analytic Jacobian, and step-doubling error control.

struct Problem {
    std::function<void(const Vec& y, Vec& f)> f;
    std::function<void(const Vec& y, Mat& j)> jac;
};

// Solves m x = b by elimination with partial pivoting; b receives x.
bool solveDense(Mat m, Vec& b) {
    const std::size_t n = b.size();
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t p = k;
        for (std::size_t i = k + 1; i < n; ++i)
            if (std::fabs(m[i][k]) > std::fabs(m[p][k])) p = i;
        if (m[p][k] == 0.0) return false;
        std::swap(m[k], m[p]);
        std::swap(b[k], b[p]);
        for (std::size_t i = k + 1; i < n; ++i) {
            const double q = m[i][k] / m[k][k];
            for (std::size_t j = k; j < n; ++j) m[i][j] -= q * m[k][j];
            b[i] -= q * b[k];
        }
    }
    for (std::size_t i = n; i-- > 0;) {
        double s = b[i];
        for (std::size_t j = i + 1; j < n; ++j) s -= m[i][j] * b[j];
        b[i] = s / m[i][i];
    }
    return true;
}

class RadauReference {
public:
    RadauReference(Problem p, double rtol, double atol) : p_(std::move(p)), rtol_(rtol), atol_(atol) {}

    // Integrates y from t to tout (t < tout).
    void advance(Vec& y, double& t, double tout) {
        const std::size_t n = y.size();
        Vec whole(n), half(n), twice(n);
        while (t < tout) {
            const double h = std::min(h_, tout - t);
            const bool ok = step(y, h, whole) && step(y, 0.5 * h, half) && step(half, 0.5 * h, twice);
            double err = 0.0;
            if (ok) {
                for (std::size_t i = 0; i < n; ++i)
                    err = std::max(err, std::fabs(twice[i] - whole[i]) / 31.0 / (rtol_ * std::fabs(twice[i]) + atol_));
            }
            if (!ok || !(err <= 1.0)) {
                h_ = h * (ok ? std::max(0.1, 0.9 * std::pow(err, -1.0 / 6.0)) : 0.25);
                if (h_ < 1.0E-14 * std::max(1.0, std::fabs(t))) throw std::runtime_error("reference step underflow");
                continue;
            }
            t = (h == tout - t) ? tout : t + h;
            y = twice;
            const double grow = (err == 0.0) ? 4.0 : std::min(4.0, 0.9 * std::pow(err, -1.0 / 6.0));
            // A step cut short by tout does not shrink the step that the error allows.
            h_ = (h == h_ || grow < 1.0) ? h * grow : std::max(h_, h * grow);
        }
    }

private:
    bool step(const Vec& y0, double h, Vec& y1) const {
        const double r6 = std::sqrt(6.0);
        const double a[3][3] = {{(88.0 - 7.0 * r6) / 360.0, (296.0 - 169.0 * r6) / 1800.0, (-2.0 + 3.0 * r6) / 225.0},
                                {(296.0 + 169.0 * r6) / 1800.0, (88.0 + 7.0 * r6) / 360.0, (-2.0 - 3.0 * r6) / 225.0},
                                {(16.0 - r6) / 36.0, (16.0 + r6) / 36.0, 1.0 / 9.0}};
        const std::size_t n = y0.size();
        std::array<Vec, 3> z{Vec(n, 0.0), Vec(n, 0.0), Vec(n, 0.0)};
        std::array<Vec, 3> f{Vec(n), Vec(n), Vec(n)};
        std::array<Mat, 3> jac{Mat(n, Vec(n)), Mat(n, Vec(n)), Mat(n, Vec(n))};
        Vec stage(n);
        for (int it = 0; it < 30; ++it) {
            for (std::size_t s = 0; s < 3; ++s) {
                for (std::size_t i = 0; i < n; ++i) stage[i] = y0[i] + z[s][i];
                p_.f(stage, f[s]);
                p_.jac(stage, jac[s]);
            }
            Mat m(3 * n, Vec(3 * n, 0.0));
            Vec r(3 * n);
            for (std::size_t s = 0; s < 3; ++s)
                for (std::size_t i = 0; i < n; ++i) {
                    double g = z[s][i];
                    for (std::size_t q = 0; q < 3; ++q) {
                        g -= h * a[s][q] * f[q][i];
                        for (std::size_t k = 0; k < n; ++k)
                            m[s * n + i][q * n + k] = (s == q && i == k ? 1.0 : 0.0) - h * a[s][q] * jac[q][i][k];
                    }
                    r[s * n + i] = -g;
                }
            if (!solveDense(m, r)) return false;
            double big = 0.0;
            for (std::size_t s = 0; s < 3; ++s)
                for (std::size_t i = 0; i < n; ++i) {
                    z[s][i] += r[s * n + i];
                    big = std::max(big, std::fabs(r[s * n + i]) / (rtol_ * std::fabs(y0[i] + z[s][i]) + atol_));
                }
            if (!std::isfinite(big)) return false;
            if (big < 1.0E-3) {
                for (std::size_t i = 0; i < n; ++i) y1[i] = y0[i] + z[2][i];
                return true;
            }
        }
        return false;
    }

    Problem p_;
    double rtol_, atol_;
    double h_ = 1.0E-6;
};

constexpr double kRefRtol = 1.0E-11;
constexpr double kRefAtol = 1.0E-13;

struct Tolerances {
    float rtol;
    float atol;
};

std::string tolName(const ::testing::TestParamInfo<Tolerances>& info) {
    return "Rtol1em" + std::to_string(static_cast<int>(std::lround(-std::log10(info.param.rtol))));
}

// The driver's way of calling: task 4 towards each output, TCRIT the end of the run.
void driverSettings(SolverRig& rig, const Tolerances& tol, float tend) {
    rig.rtol = {tol.rtol};
    rig.atol = {tol.atol};
    rig.itask = 4;
    rig.rw(RW_TCRIT) = tend;
    rig.iopt = 1;
    rig.iw(IW_MXSTEP) = 500;
}

// ---- HIRES (Schaefer's plant physiology model, eight reactants).

template <class T>
void hires(const T* y, T* f) {
    const T r = T(280.0) * y[5] * y[7];
    f[0] = T(-1.71) * y[0] + T(0.43) * y[1] + T(8.32) * y[2] + T(0.0007);
    f[1] = T(1.71) * y[0] - T(8.75) * y[1];
    f[2] = T(-10.03) * y[2] + T(0.43) * y[3] + T(0.035) * y[4];
    f[3] = T(8.32) * y[1] + T(1.71) * y[2] - T(1.12) * y[3];
    f[4] = T(-1.745) * y[4] + T(0.43) * y[5] + T(0.43) * y[6];
    f[5] = -r + T(0.69) * y[3] + T(1.71) * y[4] - T(0.43) * y[5] + T(0.69) * y[6];
    f[6] = r - T(1.81) * y[6];
    f[7] = -r + T(1.81) * y[6];
}

Problem hiresProblem() {
    return {[](const Vec& y, Vec& f) { hires(y.data(), f.data()); },
            [](const Vec& y, Mat& j) {
                for (Vec& row : j) std::fill(row.begin(), row.end(), 0.0);
                j[0][0] = -1.71, j[0][1] = 0.43, j[0][2] = 8.32;
                j[1][0] = 1.71, j[1][1] = -8.75;
                j[2][2] = -10.03, j[2][3] = 0.43, j[2][4] = 0.035;
                j[3][1] = 8.32, j[3][2] = 1.71, j[3][3] = -1.12;
                j[4][4] = -1.745, j[4][5] = 0.43, j[4][6] = 0.43;
                j[5][3] = 0.69, j[5][4] = 1.71, j[5][5] = -280.0 * y[7] - 0.43, j[5][6] = 0.69, j[5][7] = -280.0 * y[5];
                j[6][5] = 280.0 * y[7], j[6][6] = -1.81, j[6][7] = 280.0 * y[5];
                j[7][5] = -280.0 * y[7], j[7][6] = 1.81, j[7][7] = -280.0 * y[5];
            }};
}

const Vec kHiresStart = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0057};
const std::vector<double> kHiresTimes = {1.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 321.8122, 421.8122};

std::vector<Vec> hiresReference() {
    RadauReference ref(hiresProblem(), kRefRtol, kRefAtol);
    Vec y = kHiresStart;
    double t = 0.0;
    std::vector<Vec> out;
    for (double tout : kHiresTimes) {
        ref.advance(y, t, tout);
        out.push_back(y);
    }
    return out;
}

TEST(HiresReference, AgreesWithThePublishedSolutionAtTheEndOfTheTestInterval) {
    // The reference solution of the IVP test set (Mazzia and Magherini) at t = 321.8122.
    const Vec published = {0.7371312573325668E-3, 0.1442485726316185E-3, 0.5888729740967575E-4,
                           0.1175651343283149E-2, 0.2386356198831331E-2, 0.6238968252742796E-2,
                           0.2849998395185769E-2, 0.2850001604814231E-2};
    const Vec y = hiresReference()[7];
    for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(y[i], published[i], 1.0E-8 * published[i]) << "y" << i + 1;
}

class Hires : public ::testing::TestWithParam<Tolerances> {};

TEST_P(Hires, StaysWithinAFewTolerancesOfTheReference) {
    const Tolerances tol = GetParam();
    const std::vector<Vec> ref = hiresReference();
    SolverRig rig(std::vector<float>(kHiresStart.begin(), kHiresStart.end()),
                  [](float, std::span<const float> y, std::span<float> f) { hires(y.data(), f.data()); });
    driverSettings(rig, tol, static_cast<float>(kHiresTimes.back()));
    for (std::size_t k = 0; k < kHiresTimes.size(); ++k) {
        const auto tout = static_cast<float>(kHiresTimes[k]);
        rig.call(tout);
        ASSERT_EQ(rig.istate, istate::OK) << "at " << tout;
        EXPECT_EQ(rig.t, tout);
        rig.istate = 2;
        for (std::size_t i = 0; i < 8; ++i) {
            // The global error is a multiple of the local tolerance. Near t = 321.8, where y6 falls
            // steeply, it is the largest and moves between some 5 and 25 tolerances with the rounding
            // of the first step.
            const double allowed = 50.0 * (tol.rtol * std::fabs(ref[k][i]) + tol.atol);
            EXPECT_NEAR(rig.y[i], ref[k][i], allowed) << "y" << i + 1 << " at t = " << tout;
        }
    }
    // The chord iteration reuses its matrix over several steps.
    EXPECT_LE(2 * rig.iw(IW_NJE), rig.iw(IW_NST));
}

INSTANTIATE_TEST_SUITE_P(Tolerances, Hires, ::testing::Values(Tolerances{1.0E-4f, 1.0E-8f}, Tolerances{1.0E-5f, 1.0E-9f}),
                         tolName);

// ---- Van der Pol with mu = 1000 in Lienard form, x' = mu (x - x^3/3 - w), w' = x / mu, starting on
// the slow branch at x = 2. The program's solver clears negative components after every step, so
// the variables are shifted to stay positive: u = x + 3, v = w + 1.

constexpr double kMu = 1000.0;

template <class T>
void vanDerPol(const T* y, T* f) {
    const T x = y[0] - T(3.0);
    const T w = y[1] - T(1.0);
    f[0] = T(kMu) * (x - x * x * x / T(3.0) - w);
    f[1] = x / T(kMu);
}

Problem vanDerPolProblem() {
    return {[](const Vec& y, Vec& f) { vanDerPol(y.data(), f.data()); },
            [](const Vec& y, Mat& j) {
                const double x = y[0] - 3.0;
                j[0][0] = kMu * (1.0 - x * x);
                j[0][1] = -kMu;
                j[1][0] = 1.0 / kMu;
                j[1][1] = 0.0;
            }};
}

const Vec kVdpStart = {5.0, 1.0 - 2.0 / 3.0};
constexpr double kVdpEnd = 3000.0;
constexpr int kCrossings = 3;

// The times at which x passes 0 in the middle of its jumps, located by bisection.
std::vector<double> vanDerPolReferenceCrossings() {
    RadauReference ref(vanDerPolProblem(), kRefRtol, kRefAtol);
    Vec y = kVdpStart;
    double t = 0.0;
    std::vector<double> crossings;
    while (t < kVdpEnd && static_cast<int>(crossings.size()) < kCrossings) {
        const Vec y0 = y;
        const double t0 = t;
        const RadauReference at0 = ref;
        ref.advance(y, t, t0 + 1.0);
        if ((y0[0] - 3.0) * (y[0] - 3.0) >= 0.0) continue;
        double lo = t0, hi = t;
        Vec ylo = y0;
        for (int it = 0; it < 40; ++it) {
            const double mid = 0.5 * (lo + hi);
            RadauReference probe = at0;
            Vec ym = ylo;
            double tm = lo;
            probe.advance(ym, tm, mid);
            if ((ylo[0] - 3.0) * (ym[0] - 3.0) < 0.0) {
                hi = mid;
            } else {
                lo = mid;
                ylo = ym;
            }
        }
        crossings.push_back(0.5 * (lo + hi));
    }
    return crossings;
}

TEST(VanDerPolReference, HalfPeriodAgreesWithTheAsymptoticFormula) {
    // T/2 = (3/2 - ln 2) mu + (3/2) a mu^(-1/3) + O(ln mu / mu), a = 2.338107 the first zero of -Ai.
    const std::vector<double> c = vanDerPolReferenceCrossings();
    ASSERT_EQ(c.size(), 3u);
    const double halfPeriod = (1.5 - std::log(2.0)) * kMu + 1.5 * 2.338107 * std::cbrt(1.0 / kMu);
    EXPECT_NEAR(c[1] - c[0], halfPeriod, 0.02);
    EXPECT_NEAR(c[2] - c[1], halfPeriod, 0.02);
}

class VanDerPol : public ::testing::TestWithParam<Tolerances> {};

TEST_P(VanDerPol, JumpsAtTheReferenceTimesWithinAFewRelativeTolerances) {
    const Tolerances tol = GetParam();
    const std::vector<double> ref = vanDerPolReferenceCrossings();
    ASSERT_EQ(ref.size(), static_cast<std::size_t>(kCrossings));
    SolverRig rig(std::vector<float>(kVdpStart.begin(), kVdpStart.end()),
                  [](float, std::span<const float> y, std::span<float> f) { vanDerPol(y.data(), f.data()); });
    driverSettings(rig, tol, static_cast<float>(kVdpEnd));
    // Steps through a jump are tiny, so a straight line between two accepted steps finds the crossing.
    std::vector<double> crossings;
    double tPrev = 0.0, uPrev = kVdpStart[0];
    rig.onStep = [&](float t, std::span<const float> y) {
        if ((uPrev - 3.0) * (y[0] - 3.0) < 0.0) crossings.push_back(tPrev + (t - tPrev) * (3.0 - uPrev) / (y[0] - uPrev));
        tPrev = t;
        uPrev = y[0];
    };
    for (int k = 1; k <= 60; ++k) {
        const float tout = 50.0f * static_cast<float>(k);
        rig.call(tout);
        ASSERT_EQ(rig.istate, istate::OK) << "at " << tout;
        EXPECT_EQ(rig.t, tout);
        rig.istate = 2;
        EXPECT_GT(rig.y[0], 0.0f);
        EXPECT_GT(rig.y[1], 0.0f);
    }
    ASSERT_EQ(crossings.size(), ref.size());
    // The phase error of the limit cycle grows with time and with the tolerance: some 5 relative
    // tolerances of the time reached.
    for (std::size_t k = 0; k < ref.size(); ++k)
        EXPECT_NEAR(crossings[k], ref[k], 20.0 * tol.rtol * ref[k]) << "jump " << k + 1;
    EXPECT_LE(2 * rig.iw(IW_NJE), rig.iw(IW_NST));
}

INSTANTIATE_TEST_SUITE_P(Tolerances, VanDerPol, ::testing::Values(Tolerances{1.0E-4f, 1.0E-6f}, Tolerances{1.0E-5f, 1.0E-7f}),
                         tolName);

}  // namespace
}  // namespace kivo
