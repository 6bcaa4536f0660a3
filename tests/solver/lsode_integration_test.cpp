// Tests of LSODE on problems with known answers: Robertson's stiff kinetics, a stiff linear chain,
// the critical time, changed inputs, the counters and the run failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "solver/solver.hpp"
#include "solver_rig.hpp"

namespace kivo {
namespace {

using test::SolverRig;

// ---- Robertson: y1' = -0.04 y1 + 1e4 y2 y3, y2' = 0.04 y1 - 1e4 y2 y3 - 3e7 y2^2, y3' = 3e7 y2^2.

void robertson(float, std::span<const float> y, std::span<float> f) {
    f[0] = -0.04f * y[0] + 1.0E4f * y[1] * y[2];
    f[2] = 3.0E7f * y[1] * y[1];
    f[1] = -f[0] - f[2];
}

using D3 = std::array<double, 3>;

D3 robertsonF(const D3& y) {
    const double a = -0.04 * y[0] + 1.0E4 * y[1] * y[2];
    const double c = 3.0E7 * y[1] * y[1];
    return {a, -a - c, c};
}

// Solves (I - c J(y)) d = r, J the Jacobian of the Robertson system, by elimination with pivoting.
D3 solveShifted(const D3& y, double c, D3 r) {
    double m[3][3] = {{-0.04, 1.0E4 * y[2], 1.0E4 * y[1]},
                      {0.04, -1.0E4 * y[2] - 6.0E7 * y[1], -1.0E4 * y[1]},
                      {0.0, 6.0E7 * y[1], 0.0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = (i == j ? 1.0 : 0.0) - c * m[i][j];
    for (int k = 0; k < 3; ++k) {
        int p = k;
        for (int i = k + 1; i < 3; ++i)
            if (std::fabs(m[i][k]) > std::fabs(m[p][k])) p = i;
        std::swap(m[k], m[p]);
        std::swap(r[static_cast<std::size_t>(k)], r[static_cast<std::size_t>(p)]);
        for (int i = k + 1; i < 3; ++i) {
            const double q = m[i][k] / m[k][k];
            for (int j = k; j < 3; ++j) m[i][j] -= q * m[k][j];
            r[static_cast<std::size_t>(i)] -= q * r[static_cast<std::size_t>(k)];
        }
    }
    D3 d{};
    for (int i = 2; i >= 0; --i) {
        double s = r[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < 3; ++j) s -= m[i][j] * d[static_cast<std::size_t>(j)];
        d[static_cast<std::size_t>(i)] = s / m[i][i];
    }
    return d;
}

// Newton's method for z - c f(z) = rhs, from the guess z.
D3 newton(D3 z, double c, const D3& rhs) {
    for (int it = 0; it < 20; ++it) {
        const D3 f = robertsonF(z);
        D3 res{};
        for (std::size_t i = 0; i < 3; ++i) res[i] = rhs[i] - (z[i] - c * f[i]);
        const D3 d = solveShifted(z, c, res);
        double big = 0.0;
        for (std::size_t i = 0; i < 3; ++i) {
            z[i] += d[i];
            big = std::max(big, std::fabs(d[i]) / (std::fabs(z[i]) + 1.0E-20));
        }
        if (big < 1.0E-13) break;
    }
    return z;
}

// An independent reference: TR-BDF2 in double precision on a geometric grid (h = 2e-4 t + 1e-9).
std::vector<D3> robertsonReference(const std::vector<double>& outputs) {
    const double g = 2.0 - std::sqrt(2.0);
    const double d = (1.0 - g) / (2.0 - g);
    D3 y{1.0, 0.0, 0.0};
    double t = 0.0;
    std::vector<D3> out;
    for (double tout : outputs) {
        while (t < tout) {
            const double h = std::min(2.0E-4 * t + 1.0E-9, tout - t);
            const D3 f0 = robertsonF(y);
            D3 rhs1{};
            for (std::size_t i = 0; i < 3; ++i) rhs1[i] = y[i] + 0.5 * g * h * f0[i];
            const D3 yg = newton(y, 0.5 * g * h, rhs1);
            D3 rhs2{};
            for (std::size_t i = 0; i < 3; ++i)
                rhs2[i] = (yg[i] - (1.0 - g) * (1.0 - g) * y[i]) / (g * (2.0 - g));
            y = newton(yg, d * h, rhs2);
            t += h;
        }
        out.push_back(y);
    }
    return out;
}

struct RobertsonRun {
    std::vector<std::vector<float>> y;
    std::array<std::int16_t, 3> counters{};
};

const std::vector<double> kRobertsonTimes = {0.4, 4.0, 40.0, 400.0, 4.0E3, 4.0E4, 4.0E5};

RobertsonRun runRobertson(std::int16_t mf) {
    SolverRig rig({1.0f, 0.0f, 0.0f}, robertson);
    rig.mf = mf;
    rig.itol = 2;
    rig.rtol = {1.0E-4f};
    rig.atol = {1.0E-6f, 1.0E-10f, 1.0E-6f};
    RobertsonRun run;
    for (double tout : kRobertsonTimes) {
        rig.call(static_cast<float>(tout));
        EXPECT_EQ(rig.istate, istate::OK) << "MF " << mf << " at " << tout;
        EXPECT_EQ(rig.t, static_cast<float>(tout));
        run.y.push_back(rig.y);
    }
    run.counters = {rig.iw(IW_NST), rig.iw(IW_NFE), rig.iw(IW_NJE)};
    return run;
}

TEST(Robertson, ReferenceAgreesWithTheLiteratureAtForty) {
    const D3 r = robertsonReference({40.0})[0];
    EXPECT_NEAR(r[0], 0.7158, 5.0E-5);
    EXPECT_NEAR(r[1], 9.185E-6, 1.0E-9);
    EXPECT_NEAR(r[2], 0.2842, 5.0E-5);
}

TEST(Robertson, BdfReachesTheReferenceWithinTheTolerances) {
    const RobertsonRun run = runRobertson(22);
    const std::vector<D3> ref = robertsonReference(kRobertsonTimes);
    const std::array<double, 3> atol = {1.0E-6, 1.0E-10, 1.0E-6};
    for (std::size_t k = 0; k < ref.size(); ++k) {
        double sum = 0.0;
        for (std::size_t i = 0; i < 3; ++i) {
            // Global errors of a few times the local tolerance are what the method promises.
            const double allowed = 20.0 * (1.0E-4 * std::fabs(ref[k][i]) + atol[i]);
            EXPECT_NEAR(run.y[k][i], ref[k][i], allowed) << "component " << i + 1 << " at t = " << kRobertsonTimes[k];
            sum += run.y[k][i];
        }
        EXPECT_NEAR(sum, 1.0, 1.0E-5) << "mass at t = " << kRobertsonTimes[k];
    }
    // The literature values at t = 40.
    EXPECT_NEAR(run.y[2][0], 0.7158, 1.0E-3);
    EXPECT_NEAR(run.y[2][1], 9.185E-6, 2.0E-8);
    EXPECT_NEAR(run.y[2][2], 0.2842, 1.0E-3);
}

TEST(Robertson, Mf21AndMf22GiveTheSameResultsBitForBit) {
    const RobertsonRun a = runRobertson(21);
    const RobertsonRun b = runRobertson(22);
    ASSERT_EQ(a.y.size(), b.y.size());
    for (std::size_t k = 0; k < a.y.size(); ++k)
        EXPECT_EQ(std::memcmp(a.y[k].data(), b.y[k].data(), 3 * sizeof(float)), 0) << "output " << k;
    EXPECT_EQ(a.counters, b.counters);
}

// ---- A stiff linear chain A -> B -> C with k1 = 1, k2 = 1000, in closed form.

constexpr double kK1 = 1.0;
constexpr double kK2 = 1000.0;

void chain(float, std::span<const float> y, std::span<float> f) {
    f[0] = -static_cast<float>(kK1) * y[0];
    f[1] = static_cast<float>(kK1) * y[0] - static_cast<float>(kK2) * y[1];
    if (f.size() > 2) f[2] = static_cast<float>(kK2) * y[1];
}

D3 chainExact(double t) {
    const double a = std::exp(-kK1 * t);
    const double b = kK1 / (kK2 - kK1) * (std::exp(-kK1 * t) - std::exp(-kK2 * t));
    return {a, b, 1.0 - a - b};
}

void expectChainAt(const SolverRig& rig, double t, const char* what) {
    const D3 e = chainExact(t);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(rig.y[i], e[i], 20.0 * (1.0E-4 * std::fabs(e[i]) + 1.0E-7))
            << what << ": component " << i + 1 << " at t = " << t;
}

class LinearChain : public ::testing::TestWithParam<int> {};

TEST_P(LinearChain, EveryMethodFlagReachesTheClosedFormWithConsistentCounters) {
    SolverRig rig({1.0f, 0.0f, 0.0f}, chain);
    rig.mf = static_cast<std::int16_t>(GetParam());
    rig.atol = {1.0E-7f};
    rig.iopt = 1;
    rig.iw(IW_MXSTEP) = 20000;  // functional iteration is held to steps of about 1/k2
    for (int k = 1; k <= 5; ++k) {
        rig.call(static_cast<float>(k));
        ASSERT_EQ(rig.istate, istate::OK) << "MF " << rig.mf << " at " << k;
        EXPECT_EQ(rig.t, static_cast<float>(k));
        expectChainAt(rig, k, "chain");
    }
    const int nst = rig.iw(IW_NST), nfe = rig.iw(IW_NFE), nje = rig.iw(IW_NJE);
    ASSERT_LT(rig.rhsCalls, 32768) << "the counters would wrap";
    EXPECT_EQ(nst, rig.stepCalls);
    EXPECT_EQ(nfe, rig.rhsCalls);
    if (rig.mf % 10 == 0) {
        EXPECT_EQ(nje, 0);
        EXPECT_GE(nfe, nst + 1);
    } else {
        EXPECT_GE(nje, 1);
        EXPECT_LE(nje, nst);
        EXPECT_GE(nfe, nst + 1 + 3 * nje);  // every matrix costs one evaluation per column
    }
}

INSTANTIATE_TEST_SUITE_P(MethodFlags, LinearChain, ::testing::Values(10, 11, 12, 20, 21, 22),
                         [](const ::testing::TestParamInfo<int>& info) { return "MF" + std::to_string(info.param); });

// ---- The critical time, as the driver uses it: task 4 towards output times, TCRIT a segment end.

// Runs the chain with task 4 and TCRIT, or with task 1, which never cuts a step, to the same outputs.
std::vector<float> chainSteps(std::int16_t itask, float tcrit, const std::vector<float>& touts) {
    SolverRig rig({1.0f, 0.0f, 0.0f}, chain);
    rig.itask = itask;
    rig.rw(RW_TCRIT) = tcrit;
    for (float tout : touts) {
        rig.call(tout);
        EXPECT_EQ(rig.istate, istate::OK);
        EXPECT_EQ(rig.t, tout);
        rig.istate = 2;
    }
    if (itask == 4) {
        EXPECT_LE(rig.rw(RW_TN), tcrit);
        expectChainAt(rig, touts.back(), "task 4");
    }
    return rig.stepTimes;
}

// A step cut short to end on TCRIT must rescale the history, or the cut step fails its error test
// and the solver creeps up to TCRIT. Up to the cut both runs take the same steps; then the task-4
// run takes exactly one step, ending on TCRIT.
void expectOneCutStep(const std::vector<float>& cut, const std::vector<float>& free, float tcrit) {
    std::size_t m = 0;
    while (m < free.size() && free[m] < tcrit) ++m;
    ASSERT_GT(m, 10u);
    ASSERT_EQ(cut.size(), m + 1) << "steps after the cut";
    for (std::size_t k = 0; k < m; ++k) EXPECT_EQ(cut[k], free[k]) << "step " << k + 1;
    EXPECT_NEAR(cut[m], tcrit, 1.0E-6f * tcrit);
}

TEST(CriticalTime, TaskFourNeverStepsPastTcritAndInterpolatesAtTout) {
    SolverRig rig({1.0f, 0.0f, 0.0f}, chain);
    rig.itask = 4;
    float tcrit = 2.5f;
    rig.rw(RW_TCRIT) = tcrit;
    rig.onStep = [&](float t, std::span<const float>) { EXPECT_LE(t, tcrit) << "a step passed TCRIT"; };
    bool interpolatedOnce = false;
    for (float tout : {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f, 5.0f}) {
        rig.call(tout);
        ASSERT_EQ(rig.istate, istate::OK) << "at " << tout;
        EXPECT_EQ(rig.t, tout);
        EXPECT_LE(rig.rw(RW_TN), tcrit);
        if (rig.rw(RW_TN) > tout) interpolatedOnce = true;
        expectChainAt(rig, tout, "task 4");
        rig.istate = 2;
        if (tout == tcrit) {
            // The segment ends: the next one runs to 5 without a restart.
            EXPECT_NEAR(rig.rw(RW_TN), tcrit, 1.0E-6f * tcrit);
            tcrit = 5.0f;
            rig.rw(RW_TCRIT) = tcrit;
        }
    }
    EXPECT_TRUE(interpolatedOnce) << "no output was interpolated back from a step beyond it";
}

TEST(CriticalTime, ShorteningHOnTheFirstCallRescalesTheHistory) {
    const std::vector<float> touts = {1.7f};
    expectOneCutStep(chainSteps(4, 1.7f, touts), chainSteps(1, 1.7f, touts), 1.7f);
}

TEST(CriticalTime, ShorteningHBeforeSteppingRescalesTheHistory) {
    // Outputs closer together than the steps: each call finds TN short of TOUT and cuts the step
    // before taking it, as a continuation call does.
    std::vector<float> touts;
    for (int k = 1; k <= 20; ++k) touts.push_back(0.05f * static_cast<float>(k));
    touts.back() = 1.0f;
    expectOneCutStep(chainSteps(4, 1.0f, touts), chainSteps(1, 1.0f, touts), 1.0f);
}

TEST(CriticalTime, ACutStepEndingWithinTheHitWindowCountsAsReachingTcrit) {
    // y' = 1 is exact, so the steps grow at once: the third passes TCRIT and is cut to
    // (TCRIT - TN)(1 - 4 UROUND). It ends short of TCRIT by 4 UROUND of its size, within
    // 100 UROUND (|TN| + |H|): the call returns at TCRIT itself.
    SolverRig rig({0.0f}, [](float, std::span<const float>, std::span<float> f) { f[0] = 1.0f; });
    rig.itask = 5;
    rig.iopt = 1;
    rig.rw(RW_H0) = 0.01f;
    rig.rw(RW_TCRIT) = 1.0f;
    for (int k = 1; k <= 3; ++k) {
        rig.call(1.0f);
        ASSERT_EQ(rig.istate, istate::OK);
        rig.istate = 2;
    }
    EXPECT_EQ(rig.iw(IW_NST), 3);
    EXPECT_EQ(rig.t, 1.0f);
    const float tn = rig.rw(RW_TN);
    EXPECT_LT(tn, 1.0f);
    EXPECT_LE(1.0f - tn, 100.0f * rig.state.UROUND * (tn + rig.rw(RW_HU)));
    EXPECT_FLOAT_EQ(rig.y[0], tn) << "Y is the solution at TN";
    // A further call with the same TCRIT finds it hit before stepping.
    rig.call(1.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    EXPECT_EQ(rig.iw(IW_NST), 3);
    EXPECT_EQ(rig.t, 1.0f);
}

TEST(CriticalTime, TaskFiveTakesOneStepAndStopsOnTcrit) {
    SolverRig rig({1.0f, 0.0f, 0.0f}, chain);
    rig.itask = 5;
    rig.rw(RW_TCRIT) = 0.01f;
    for (int k = 0; k < 1000 && rig.t < 0.01f; ++k) {
        rig.call(0.01f);
        ASSERT_EQ(rig.istate, istate::OK);
        EXPECT_LE(rig.t, 0.01f);
        rig.istate = 2;
    }
    EXPECT_EQ(rig.t, 0.01f);
    expectChainAt(rig, 0.01, "task 5");
}

TEST(Tasks, TaskThreeStopsAtTheFirstStepAtOrPastTout) {
    SolverRig rig({1.0f, 0.0f, 0.0f}, chain);
    rig.itask = 3;
    rig.call(0.3f);
    ASSERT_EQ(rig.istate, istate::OK);
    EXPECT_GE(rig.t, 0.3f);
    EXPECT_EQ(rig.t, rig.rw(RW_TN));
    EXPECT_LT(rig.rw(RW_TN) - rig.rw(RW_HU), 0.3f);
    expectChainAt(rig, rig.t, "task 3");
}

TEST(IterationMatrix, IsRenewedAtLeastEveryTwentySteps) {
    // Exponential decay under pure relative control keeps the step nearly constant, so only the
    // age of the matrix asks for a new one.
    SolverRig rig({1.0f}, [](float, std::span<const float> y, std::span<float> f) { f[0] = -y[0]; });
    rig.atol = {0.0f};
    std::vector<int> renewedAt;
    int nje = 0;
    rig.onStep = [&](float, std::span<const float>) {
        if (rig.state.NJE != nje) renewedAt.push_back(rig.state.NST);
        nje = rig.state.NJE;
    };
    rig.call(30.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    ASSERT_GT(renewedAt.size(), 3u);
    int longest = 0;
    for (std::size_t k = 1; k < renewedAt.size(); ++k) longest = std::max(longest, renewedAt[k] - renewedAt[k - 1]);
    EXPECT_EQ(longest, 20);
    EXPECT_LE(rig.iw(IW_NST) - renewedAt.back(), 20) << "steps after the last new matrix";
}

TEST(IterationMatrix, IsRenewedWhenHTimesL0HasMovedMoreThanThirtyPercent) {
    // RC, as the step hook sees it, is h*l0 of the coming step over that of the last matrix.
    SolverRig rig({1.0f, 0.0f, 0.0f}, robertson);
    rig.itol = 2;
    rig.atol = {1.0E-6f, 1.0E-10f, 1.0E-6f};
    float rc = 1.0f;
    int nje = 0;
    int renewals = 0;
    int reuses = 0;
    rig.onStep = [&](float t, std::span<const float>) {
        if (std::fabs(rc - 1.0f) > 0.3f) {
            EXPECT_GT(rig.state.NJE, nje) << "no new matrix in the step to " << t << " after RC " << rc;
            ++renewals;
        } else if (rc != 1.0f && rig.state.NJE == nje) {
            ++reuses;
        }
        rc = rig.state.RC;
        nje = rig.state.NJE;
    };
    rig.call(4.0E5f);
    ASSERT_EQ(rig.istate, istate::OK);
    EXPECT_GT(renewals, 10);
    EXPECT_GT(reuses, 10) << "a smaller change keeps the matrix";
}

// y' = -y from 1 with the computed first step: h = 0.01 puts the first correction near the local
// tolerance, above what the convergence test takes at once (DEL <= TESCO(2,1) CONIT = 1/3) and
// below what the error test rejects (DSM = DEL/2 <= 1), so a second iteration is made. For a linear
// right-hand side the fresh matrix gives the corrected value in one correction, the second is only
// rounding, and the rate estimate falls to its floor of a fifth of the 0.7 a new matrix starts with.
TEST(ConvergenceRate, FallsToItsFloorOfAFifthAndRestartsWithEachMatrix) {
    SolverRig rig({1.0f}, [](float, std::span<const float> y, std::span<float> f) { f[0] = -y[0]; });
    rig.itask = 2;
    std::vector<float> crate;
    std::vector<int> nje;
    rig.onStep = [&](float, std::span<const float>) {
        crate.push_back(rig.state.CRATE);
        nje.push_back(rig.state.NJE);
    };
    for (int k = 0; k < 12; ++k) {
        rig.call(10.0f);
        ASSERT_EQ(rig.istate, istate::OK);
        rig.istate = 2;
    }
    ASSERT_EQ(nje[0], 1);
    EXPECT_EQ(crate[0], 0.2f * 0.7f);
    bool restarted = false;
    for (std::size_t k = 1; k < crate.size(); ++k)
        if (nje[k] != nje[k - 1] && crate[k] == 0.7f) restarted = true;
    EXPECT_TRUE(restarted) << "no step converged at once with a new matrix";
}

// Functional iteration on y' = -1000 (y - 2) with h = 0.003 contracts by a factor of 3 per
// iteration: the second correction is three times the first, so the iteration is given up after
// two evaluations at the new time, not after the third, and the step is retried at a quarter.
TEST(ConvergenceRate, ADivergingCorrectorIsGivenUpAtTheSecondIteration) {
    std::vector<float> times;
    SolverRig rig({1.0f}, [&](float t, std::span<const float> y, std::span<float> f) {
        times.push_back(t);
        f[0] = -1000.0f * (y[0] - 2.0f);
    });
    rig.mf = 20;
    rig.itask = 2;
    rig.iopt = 1;
    rig.rw(RW_H0) = 0.003f;
    rig.call(1.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    ASSERT_GE(times.size(), 4u);
    EXPECT_EQ(times[0], 0.0f) << "the initial derivative";
    EXPECT_EQ(times[1], 0.003f);
    EXPECT_EQ(times[2], 0.003f);
    EXPECT_EQ(times[3], 0.00075f);
}

// ---- Changed inputs (ISTATE 3).

TEST(ChangedInputs, LoweredOrderLimitAndMethodContinueTheSolution) {
    SolverRig rig({1.0f, 0.0f, 0.0f}, chain);
    rig.call(1.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    ASSERT_GT(rig.iw(IW_NQ), 1);
    const float aAt1 = rig.y[0];
    rig.istate = 3;
    rig.iopt = 1;
    rig.iw(IW_MAXORD) = 1;
    rig.call(2.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    EXPECT_EQ(rig.iw(IW_NQ), 1);
    // Order 1 gathers a larger global error from the same local tolerance.
    EXPECT_NEAR(rig.y[0] / aAt1, std::exp(-1.0), 2.0E-2);
    EXPECT_NEAR(rig.y[0] + rig.y[1] + rig.y[2], 1.0, 1.0E-5);

    rig.istate = 3;
    rig.iw(IW_MAXORD) = 0;
    rig.mf = 12;
    const float aAt2 = rig.y[0];
    rig.call(3.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    EXPECT_GT(rig.iw(IW_NQ), 1);
    EXPECT_NEAR(rig.y[0] / aAt2, std::exp(-1.0), 2.0E-3);
    EXPECT_NEAR(rig.y[0] + rig.y[1] + rig.y[2], 1.0, 1.0E-5);
}

TEST(ChangedInputs, FewerEquationsLeaveTheDroppedOnesAlone) {
    SolverRig rig({1.0f, 0.0f, 0.0f}, chain);
    rig.call(1.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    const float cAt1 = rig.y[2];
    rig.istate = 3;
    rig.state.NEQ = 2;  // C feeds nothing back
    rig.call(2.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    const D3 e = chainExact(2.0);
    EXPECT_NEAR(rig.y[0], e[0], 2.0E-3 * e[0]);
    EXPECT_NEAR(rig.y[1], e[1], 2.0E-3 * e[1] + 2.0E-6);
    EXPECT_EQ(rig.y[2], cAt1);

    // Back to the equation count of the first call, which is allowed.
    rig.istate = 3;
    rig.state.NEQ = 3;
    rig.call(3.0f);
    EXPECT_EQ(rig.istate, istate::OK);
}

TEST(ChangedInputs, FewerEquationsClearTheUnusedHistoryBeyondTheColumnsInUse) {
    SolverRig rig({1.0f, 0.0f, 0.0f}, chain);
    rig.call(0.05f);
    ASSERT_EQ(rig.istate, istate::OK);
    const int l = rig.state.L;
    const int columns = rig.state.MAXORD + 1;
    ASSERT_LT(l, columns);
    auto yh3 = [&](int j) { return rig.rw(RW_YH + (j - 1) * 3 + 2); };
    bool anySet = false;
    for (int j = l + 1; j <= columns; ++j) anySet = anySet || yh3(j) != 0.0f;
    ASSERT_TRUE(anySet) << "nothing to clear";
    rig.istate = 3;
    rig.state.NEQ = 2;
    rig.call(1.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    // The steps after it never write the dropped row's higher columns again.
    for (int j = l + 1; j <= columns; ++j) EXPECT_EQ(yh3(j), 0.0f) << "column " << j;
}

TEST(ChangedInputs, ALoweredOrderLimitSizesTheNextStepFromTheColumnBeyondIt) {
    SolverRig rig({1.0f, 0.0f, 0.0f}, chain);
    rig.call(1.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    ASSERT_GE(rig.iw(IW_NQ), 3);
    // Order limit 2: the step ratio comes from YH column 4, DDN = its weighted norm (weights of the
    // current values) over TESCO(1,3) = 1/2! of BDF, RH = min(1, 1/(1.3 DDN^(1/3) + 1.3e-6)).
    const int n = 3;
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double w = 1.0 / (1.0E-4 * std::fabs(rig.yh1(i)) + 1.0E-6);
        const double v = rig.rw(RW_YH + 3 * n + i - 1) * w;
        sum += v * v;
    }
    const double ddn = std::sqrt(sum / n) / 0.5;
    const double rh = std::min(1.0, 1.0 / (1.3 * std::cbrt(ddn) + 1.3E-6));
    ASSERT_LT(rh, 0.9) << "the lower order must shorten the step";
    const float h = rig.rw(RW_H);
    rig.istate = 3;
    rig.iopt = 1;
    rig.iw(IW_MAXORD) = 2;
    rig.itask = 2;
    rig.call(2.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    EXPECT_EQ(rig.iw(IW_NQU), 2);
    EXPECT_NEAR(rig.rw(RW_HU), h * rh, 1.0E-5 * h * rh);
}

// ---- Run failures: Y and T are those of the last accepted step.

void expectAtLastStep(SolverRig& rig) {
    EXPECT_EQ(rig.t, rig.rw(RW_TN));
    for (std::size_t i = 0; i < rig.y.size(); ++i) EXPECT_EQ(rig.y[i], rig.yh1(static_cast<int>(i) + 1));
    EXPECT_EQ(rig.state.ILLIN, 0);
}

// A right-hand side of the time only, without any smoothness: h f(t) keeps a size of 50 to 100
// whatever the step, so no step size passes the error test.
float roughness(float t) {
    if (t == 0.0f) return 0.0f;
    std::uint32_t u = 0;
    std::memcpy(&u, &t, sizeof u);
    u ^= u >> 16;
    u *= 0x7feb352du;
    u ^= u >> 15;
    u *= 0x846ca68bu;
    u ^= u >> 16;
    const float size = 0.5f + 0.5f * static_cast<float>(u % 1000u) / 1000.0f;
    return ((u & 0x10000u) != 0 ? 100.0f : -100.0f) * size / t;
}

TEST(RunFailures, TenErrorTestFailuresInOneStep) {
    // Component 1 stands still; component 2 is rough and carries the largest weighted error.
    std::vector<float> tried;
    SolverRig rig({1.0f, 1.0f}, [&](float t, std::span<const float>, std::span<float> f) {
        if (t > 0.0f && std::find(tried.begin(), tried.end(), t) == tried.end()) tried.push_back(t);
        f[0] = 0.0f;
        f[1] = roughness(t);
    });
    rig.itask = 2;
    rig.call(1.0f);
    EXPECT_EQ(rig.istate, istate::ERROR_TEST);
    EXPECT_EQ(rig.iw(IW_NST), 0);
    EXPECT_EQ(rig.iw(IW_IMXER), 2);
    ASSERT_EQ(tried.size(), 10u) << "attempts of the step";
    // From T = 0 each attempt's time is its step. After two failures the step shrinks at least five
    // times; from the third on the restart at order 1 takes a tenth of the last.
    EXPECT_LE(tried[2], 0.2f * tried[1]);
    for (std::size_t k = 3; k < tried.size(); ++k) EXPECT_EQ(tried[k], tried[k - 1] * 0.1f) << "attempt " << k + 1;
    expectAtLastStep(rig);
    EXPECT_EQ(rig.y, (std::vector<float>{1.0f, 1.0f}));
}

TEST(RunFailures, TenConvergenceFailuresCutTheStepByAQuarterEachTime) {
    bool broken = false;
    SolverRig rig({1.0f, 0.0f, 0.0f}, [&](float t, std::span<const float> y, std::span<float> f) {
        chain(t, y, f);
        if (broken) f[1] = std::numeric_limits<float>::quiet_NaN();
    });
    rig.call(0.4f);
    ASSERT_EQ(rig.istate, istate::OK);
    const float h = rig.rw(RW_H);
    const float tn = rig.rw(RW_TN);
    const int nst = rig.iw(IW_NST);
    broken = true;
    rig.istate = 2;
    rig.itask = 2;
    rig.call(1.0f);
    EXPECT_EQ(rig.istate, istate::CONVERGENCE);
    EXPECT_EQ(rig.rw(RW_TN), tn);
    EXPECT_EQ(rig.iw(IW_NST), nst);
    EXPECT_EQ(rig.rw(RW_H), h * std::ldexp(1.0f, -18)) << "nine cuts to a quarter";
    EXPECT_GE(rig.iw(IW_IMXER), 1);
    EXPECT_LE(rig.iw(IW_IMXER), 3);
    expectAtLastStep(rig);
}

TEST(RunFailures, AnErrorWeightThatBecomesZero) {
    // Pure relative control: once the decaying value is cleared below 1e-25 its weight is 0.
    SolverRig rig({1.0f}, [](float, std::span<const float> y, std::span<float> f) { f[0] = -y[0]; });
    rig.atol = {0.0f};
    rig.iopt = 1;
    rig.iw(IW_MXSTEP) = 5000;
    rig.call(1000.0f);
    EXPECT_EQ(rig.istate, istate::WEIGHT_ZERO);
    EXPECT_EQ(rig.y[0], 0.0f);
    EXPECT_GT(rig.t, 57.0f);  // e^-t reaches 1e-25 near t = 57.6
    expectAtLastStep(rig);
}

TEST(RunFailures, TooMuchAccuracyOnceTheSolutionHasGrown) {
    // UROUND * |y| / (1e-8 |y| + 1) passes 1 near y = 9e6.
    SolverRig rig({0.0f}, [](float, std::span<const float>, std::span<float> f) { f[0] = 1.0f; });
    rig.rtol = {1.0E-8f};
    rig.atol = {1.0f};
    rig.iopt = 1;
    rig.rw(RW_HMAX) = 1.0E6f;
    rig.call(1.0E9f);
    EXPECT_EQ(rig.istate, istate::TOO_MUCH_ACCURACY);
    EXPECT_GT(rig.rw(RW_TOLSF), 1.0f);
    // Twice UROUND times the weighted norm of the last accepted value, the weight 1/(1e-8 y + 1).
    const double y = rig.y[0];
    EXPECT_NEAR(rig.rw(RW_TOLSF), 2.0 * rig.state.UROUND * y / (1.0E-8 * y + 1.0), 1.0E-5 * rig.rw(RW_TOLSF));
    EXPECT_GT(rig.y[0], 9.0E6f);
    EXPECT_LT(rig.y[0], 2.0E7f);
    expectAtLastStep(rig);
}

}  // namespace
}  // namespace kivo
