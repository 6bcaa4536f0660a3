// Tests of LSODE's call checks, illegal-input codes, program stops, optional inputs and first step.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/stop.hpp"
#include "solver/solver.hpp"
#include "solver_rig.hpp"

namespace kivo {
namespace {

using test::SolverRig;

// y1' = -y1, y2' = -2 y2.
void decay(float, std::span<const float> y, std::span<float> f) {
    // The rate depends on the position, so the two components decay differently and a mix-up
    // between them would change the results.
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = -static_cast<float>(i + 1) * y[i];
}

// One refused call: the preparation, the time asked for and the code that must come back.
struct IllegalCase {
    const char* what;
    std::int16_t expected;
    std::function<void(SolverRig&)> arrange;  // sets up the call that must be refused
    // Used for the refused call only; calls made inside arrange choose their own end time.
    float tout = 1.0f;
};

class IllegalInput : public ::testing::TestWithParam<IllegalCase> {};

// A refused call must change nothing but ISTATE and the count of illegal calls: the solution and
// the time stay as they were.
TEST_P(IllegalInput, IsRefusedWithItsCodeAndCounted) {
    const IllegalCase& c = GetParam();
    auto rig = std::make_unique<SolverRig>(std::vector<float>{1.0f, 0.5f}, decay);
    c.arrange(*rig);
    // Taken after arrange, because some cases make a successful call first, which moves y and t
    // and affects the count.
    const std::vector<float> yBefore = rig->y;
    const float tBefore = rig->t;
    const std::int16_t illinBefore = rig->state.ILLIN;
    rig->call(c.tout);
    EXPECT_EQ(rig->istate, c.expected) << c.what;
    EXPECT_EQ(rig->state.ILLIN, illinBefore + 1) << c.what;
    EXPECT_EQ(rig->y, yBefore) << c.what;
    EXPECT_EQ(rig->t, tBefore) << c.what;
}

// A successful first call to TOUT 1 with the given task.
void firstCallTo1(SolverRig& r, std::int16_t itask, float tcrit = 10.0f) {
    r.itask = itask;
    // Set for every task, though it matters only for tasks 4 and 5. The default of 10 lies well
    // beyond TOUT, so it does not restrict the call.
    r.rw(RW_TCRIT) = tcrit;
    r.call(1.0f);
    // A failed ASSERT leaves only this helper; the calling case carries on.
    ASSERT_EQ(r.istate, istate::OK);
    // The next call continues this integration unless the case sets another value.
    r.istate = 2;
}

// Each entry spoils one input and leaves the rest valid, since the checks run in sequence and the
// first failure decides the code.
const IllegalCase kIllegalCases[] = {
    {"ISTATE 0", istate::BAD_ISTATE, [](SolverRig& r) { r.istate = 0; }},
    {"ISTATE 4", istate::BAD_ISTATE, [](SolverRig& r) { r.istate = 4; }},
    {"ITASK 0", istate::BAD_ITASK, [](SolverRig& r) { r.itask = 0; }},
    {"ITASK 6", istate::BAD_ITASK, [](SolverRig& r) { r.itask = 6; }},
    {"continuation without a first call", istate::NO_FIRST_CALL, [](SolverRig& r) { r.istate = 2; }},
    {"ISTATE 3 without a first call", istate::NO_FIRST_CALL, [](SolverRig& r) { r.istate = 3; }},
    {"NEQ 0", istate::BAD_NEQ, [](SolverRig& r) { r.state.NEQ = 0; }},
    {"NEQ above the first call's", istate::NEQ_GREW,
     [](SolverRig& r) {
         // The first call fixes the size at 2 equations. ISTATE 3 permits changed inputs, but not
         // a larger system.
         firstCallTo1(r, 1);
         r.istate = 3;
         r.state.NEQ = 3;
     },
     2.0f},
    {"ITOL 5", istate::BAD_ITOL, [](SolverRig& r) { r.itol = 5; }},
    {"ITOL 0", istate::BAD_ITOL, [](SolverRig& r) { r.itol = 0; }},
    {"IOPT 2", istate::BAD_IOPT, [](SolverRig& r) { r.iopt = 2; }},
    {"MF 9", istate::BAD_MF, [](SolverRig& r) { r.mf = 9; }},
    {"MF 13", istate::BAD_MF, [](SolverRig& r) { r.mf = 13; }},
    {"MF 23 (banded)", istate::BAD_MF, [](SolverRig& r) { r.mf = 23; }},
    {"MF 25", istate::BAD_MF, [](SolverRig& r) { r.mf = 25; }},
    {"MF 30", istate::BAD_MF, [](SolverRig& r) { r.mf = 30; }},
    {"MF -22", istate::BAD_MF, [](SolverRig& r) { r.mf = -22; }},
    {"MAXORD -1", istate::BAD_MAXORD,
     [](SolverRig& r) {
         // Optional inputs are read only with IOPT 1; without it the -1 would be ignored and the
         // call accepted.
         r.iopt = 1;
         r.iw(IW_MAXORD) = -1;
     }},
    {"MXSTEP -1", istate::BAD_MXSTEP,
     [](SolverRig& r) {
         r.iopt = 1;
         r.iw(IW_MXSTEP) = -1;
     }},
    {"MXHNIL -1", istate::BAD_MXHNIL,
     [](SolverRig& r) {
         r.iopt = 1;
         r.iw(IW_MXHNIL) = -1;
     }},
    {"H0 pointing away from TOUT", istate::BAD_H0_SIGN,
     [](SolverRig& r) {
         // The run goes from 0 towards 1, so a negative first step has the wrong direction.
         r.iopt = 1;
         r.rw(RW_H0) = -0.1f;
     }},
    {"HMAX -1", istate::BAD_HMAX,
     [](SolverRig& r) {
         r.iopt = 1;
         r.rw(RW_HMAX) = -1.0f;
     }},
    {"HMIN -1", istate::BAD_HMIN,
     [](SolverRig& r) {
         r.iopt = 1;
         r.rw(RW_HMIN) = -1.0f;
     }},
    {"LRW one short", istate::LRW_SHORT, [](SolverRig& r) { r.lrw = 20 + 6 * 2 + 2 + 3 * 2 - 1; }},
    {"LIW one short for a matrix method", istate::LIW_SHORT, [](SolverRig& r) { r.liw = 21; }},
    {"negative RTOL", istate::BAD_RTOL, [](SolverRig& r) { r.rtol = {-1.0E-4f}; }},
    {"negative RTOL component", istate::BAD_RTOL,
     [](SolverRig& r) {
         // With ITOL 3 RTOL is an array, so the second component is read; the first one is valid
         // and would hide the error otherwise.
         r.itol = 3;
         r.rtol = {1.0E-4f, -1.0E-4f};
     }},
    {"negative ATOL", istate::BAD_ATOL, [](SolverRig& r) { r.atol = {-1.0f}; }},
    {"negative ATOL component", istate::BAD_ATOL,
     [](SolverRig& r) {
         // ITOL 2 is the counterpart, with a scalar RTOL and an array ATOL.
         r.itol = 2;
         r.atol = {1.0E-6f, -1.0E-6f};
     }},
    {"zero error weight at the start", istate::FIRST_WEIGHT,
     [](SolverRig& r) {
         // The weight is RTOL times |y| plus ATOL, which is 0 here, and the error test would
         // divide by it.
         r.rtol = {0.0f};
         r.atol = {0.0f};
     }},
    {"TOUT too close to T", istate::TOUT_TOO_CLOSE, [](SolverRig& r) { r.t = 1000.0f; }, 1000.0001f},
    {"ITASK 3 with TOUT behind the last step", istate::TOUT_BEHIND,
     [](SolverRig& r) {
         firstCallTo1(r, 1);
         r.itask = 3;
     },
     -5.0f},
    {"TCRIT behind TN", istate::TCRIT_BEHIND_TN,
     [](SolverRig& r) {
         // The integration has already reached 1, so a critical time of 0.5 can no longer be
         // respected.
         firstCallTo1(r, 4);
         r.rw(RW_TCRIT) = 0.5f;
     },
     2.0f},
    {"ITASK 5: TCRIT behind TN", istate::TCRIT_BEHIND_TN,
     [](SolverRig& r) {
         firstCallTo1(r, 4);
         r.itask = 5;
         r.rw(RW_TCRIT) = 0.5f;
     },
     2.0f},
    {"first call: TCRIT behind TOUT", istate::TCRIT_BEHIND_TOUT,
     [](SolverRig& r) {
         r.itask = 4;
         r.rw(RW_TCRIT) = 0.5f;
     }},
    {"continuation: TCRIT behind TOUT", istate::TCRIT_BEHIND_TOUT,
     [](SolverRig& r) {
         // 3 is still ahead of the integration, so the check against TN passes and the one against
         // TOUT 4 refuses the call.
         firstCallTo1(r, 4);
         r.rw(RW_TCRIT) = 3.0f;
     },
     4.0f},
    {"more accuracy than the arithmetic gives", istate::FIRST_ACCURACY,
     [](SolverRig& r) {
         // For y = 1 this asks for an error of 1E-9, while single precision resolves about 1.2E-7.
         r.rtol = {0.0f};
         r.atol = {1.0E-9f};
     }},
    {"ITASK 1: TOUT far behind the last step", istate::INTERPOLATION,
     [](SolverRig& r) { firstCallTo1(r, 1); }, -5.0f},
    {"ITASK 4: TOUT far behind the last step", istate::INTERPOLATION,
     [](SolverRig& r) { firstCallTo1(r, 4); }, -5.0f},
};

INSTANTIATE_TEST_SUITE_P(Codes, IllegalInput, ::testing::ValuesIn(kIllegalCases),
                         [](const ::testing::TestParamInfo<IllegalCase>& info) {
                             // Test names may not contain a minus sign, so the code is negated.
                             // Several cases share a code, and the index keeps their names
                             // distinct.
                             return "Istate" + std::to_string(-info.param.expected) + "_" + std::to_string(info.index);
                         });

// Runs f and hands back the stop it throws, so that a test can look at its code, text and
// destination.
ProgramStop stopOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramStop& s) {
        return s;
    }
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and an empty stop is returned.
    ADD_FAILURE() << "the program did not stop";
    return {};
}

// Five refused calls return to the caller; the sixth throws.
TEST(IllegalInputRepeated, SixthIllegalCallInARowStopsTheProgram) {
    SolverRig rig({1.0f, 0.5f}, decay);
    for (int k = 1; k <= 5; ++k) {
        // The refused call has overwritten ISTATE with its error code, so it is set again before
        // each attempt.
        rig.istate = 0;
        rig.call(1.0f);
        ASSERT_EQ(rig.istate, istate::BAD_ISTATE) << "call " << k;
    }
    rig.istate = 0;
    const ProgramStop s = stopOf([&] { rig.call(1.0f); });
    EXPECT_EQ(s.code, 0);
    EXPECT_EQ(s.text, "REPEATED OCCURRENCES OF ILLEGAL INPUT TO LSODE");
    EXPECT_EQ(s.where, StopText::ErrorOutput);
}

// Four refusals, one good call, then five more refusals that must all return. If the count had run
// on from 4, the second of those five would already stop the program.
TEST(IllegalInputRepeated, ANormalReturnStartsTheCountAgain) {
    SolverRig rig({1.0f, 0.5f}, decay);
    for (int k = 1; k <= 4; ++k) {
        rig.istate = 1;
        rig.itask = 9;
        rig.call(1.0f);
        ASSERT_EQ(rig.istate, istate::BAD_ITASK);
    }
    rig.itask = 1;
    // ISTATE holds the code of the last refusal and has to be put back to 1 for a first call.
    rig.istate = 1;
    rig.call(1.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    EXPECT_EQ(rig.state.ILLIN, 0);
    for (int k = 1; k <= 5; ++k) {
        rig.istate = 2;
        rig.itask = 9;
        rig.call(2.0f);
        ASSERT_EQ(rig.istate, istate::BAD_ITASK) << "call " << k;
    }
    rig.istate = 2;
    const ProgramStop s = stopOf([&] { rig.call(2.0f); });
    EXPECT_EQ(s.text, TEXT_REPEATED_ILLEGAL);
}

// A first call with nothing to integrate returns at once. Four in a row are tolerated, and the
// fifth stops the program because the caller is apparently not advancing.
TEST(FirstCallWithToutEqualT, ReturnsUntouchedFourTimesThenStops) {
    SolverRig rig({1.0f, 0.5f}, decay);
    rig.t = 3.0f;
    for (int k = 1; k <= 4; ++k) {
        rig.call(3.0f);
        // ISTATE stays 1, so the following call is again a first call and is counted as a
        // repetition.
        EXPECT_EQ(rig.istate, 1);
        EXPECT_EQ(rig.t, 3.0f);
        // The return comes before the derivative is evaluated even once.
        EXPECT_EQ(rig.rhsCalls, 0);
        EXPECT_EQ(rig.state.NTREP, k);
    }
    const ProgramStop s = stopOf([&] { rig.call(3.0f); });
    EXPECT_EQ(s.code, 0);
    EXPECT_EQ(s.text, "APPARENT INFINITE LOOP IN LSODE");
    EXPECT_EQ(s.where, StopText::ErrorOutput);
}

TEST(FirstCallWithToutEqualT, AFirstCallWithAnotherToutResetsTheCount) {
    SolverRig rig({1.0f, 0.5f}, decay);
    // Brings the count to 4, one short of the stop.
    for (int k = 1; k <= 4; ++k) rig.call(0.0f);
    rig.call(1.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    EXPECT_EQ(rig.state.NTREP, 0);
    // ISTATE and T are put back so that the calls below are first calls with TOUT equal to T
    // again.
    rig.istate = 1;
    rig.t = 0.0f;
    for (int k = 1; k <= 4; ++k) {
        rig.call(0.0f);
        ASSERT_EQ(rig.istate, 1);
    }
    // The fifth call of the new series stops, so the count began again at 0 and not at 4.
    EXPECT_THROW(rig.call(0.0f), ProgramStop);
}

// The Adams history needs 13 columns: 44 equations do not fit the driver's 598 reals, while the
// 6 columns of BDF do (20 + 6 x 44 + 2 + 3 x 44 = 418).
class WorkLength : public ::testing::TestWithParam<int> {};

// Runs the same 44 equations with each method flag. The lengths are checked before ISTATE because
// they are reported even when the call is refused for lack of room.
TEST_P(WorkLength, DriverLengthsFitFortyFourEquationsOnlyWithBdf) {
    const auto mf = static_cast<std::int16_t>(GetParam());
    SolverRig rig(std::vector<float>(44, 1.0f), [](float, std::span<const float> y, std::span<float> f) {
        for (std::size_t i = 0; i < f.size(); ++i) f[i] = -y[i];
    });
    rig.mf = mf;
    rig.call(1.0f);
    // The tens digit of MF selects the method, 1 for Adams and 2 for BDF, and the units digit the
    // iteration.
    const int meth = mf / 10;
    const int miter = mf % 10;
    // For Adams this gives 20 + 572 + 132 = 724, or 726 with the matrix part, against 598
    // available. For BDF it gives 416 or 418.
    const int lenrw = 20 + 44 * (meth == 1 ? 13 : 6) + 3 * 44 + (miter == 0 ? 0 : 2);
    EXPECT_EQ(rig.iw(IW_LENRW), lenrw);
    // The integer array needs one entry per equation only when a matrix is used, for its pivots.
    EXPECT_EQ(rig.iw(IW_LENIW), miter == 0 ? 20 : 20 + 44);
    if (meth == 1) {
        EXPECT_EQ(rig.istate, istate::LRW_SHORT);
    } else {
        EXPECT_EQ(rig.istate, istate::OK);
        EXPECT_EQ(rig.t, 1.0f);
        EXPECT_NEAR(rig.y[43], std::exp(-1.0f), 1.0E-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(MethodFlags, WorkLength, ::testing::Values(10, 11, 12, 20, 21, 22),
                         [](const ::testing::TestParamInfo<int>& info) { return "MF" + std::to_string(info.param); });

// 20 + 6 x 64 + 2 + 3 x 64 = 598 reals and 20 + 64 = 84 integers. One more equation would need 607
// reals.
TEST(WorkLength, SixtyFourEquationsFillTheDriverArraysExactly) {
    SolverRig rig(std::vector<float>(64, 1.0f), [](float, std::span<const float> y, std::span<float> f) {
        for (std::size_t i = 0; i < f.size(); ++i) f[i] = -y[i];
    });
    rig.call(1.0f);
    EXPECT_EQ(rig.istate, istate::OK);
    EXPECT_EQ(rig.iw(IW_LENRW), 598);
    EXPECT_EQ(rig.iw(IW_LENIW), 84);
}

// The driver gives MXSTEP on its first call only and passes IOPT 0 afterwards.
TEST(OptionalInputs, MxstepOfTheFirstCallHoldsOnContinuationCalls) {
    SolverRig rig({1.0f, 0.5f}, decay);
    rig.iopt = 1;
    rig.iw(IW_MXSTEP) = 5;
    // The end time is far beyond what five steps can reach, so the limit ends the call.
    rig.call(1000.0f);
    EXPECT_EQ(rig.istate, istate::MXSTEP_REACHED);
    EXPECT_EQ(rig.stepCalls, 5);
    // When the limit is met, T and y are those of the last step taken, not values interpolated at
    // TOUT.
    EXPECT_EQ(rig.t, rig.rw(RW_TN));
    EXPECT_EQ(rig.y[0], rig.yh1(1));

    // Neither the flag nor the array supplies the limit any more, so a stop after five further
    // steps can only come from the value saved at the first call.
    rig.iopt = 0;
    rig.iw(IW_MXSTEP) = 0;
    rig.istate = 2;
    rig.call(1000.0f);
    EXPECT_EQ(rig.istate, istate::MXSTEP_REACHED);
    // The limit applies to each call separately, while the step counter runs on: 5 + 5 = 10.
    EXPECT_EQ(rig.stepCalls, 10);
    EXPECT_EQ(rig.iw(IW_NST), 10);
}

TEST(OptionalInputs, WithoutIoptTheDefaultsHold) {
    SolverRig rig({1.0f, 0.5f}, decay);
    rig.iw(IW_MXSTEP) = 3;  // not read without IOPT
    rig.call(1.0f);
    EXPECT_EQ(rig.istate, istate::OK);
    // The 3 left in the work array had no effect.
    EXPECT_EQ(rig.state.MXSTEP, MXSTEP_DEFAULT);
    EXPECT_EQ(rig.state.MAXORD, MAXORD_BDF);
    EXPECT_EQ(rig.state.MXHNIL, MXHNIL_DEFAULT);
}

// The first step from the tolerances, the distance to TOUT and the initial derivative.
TEST(FirstStep, IsTakenAtOrderOneWithTheComputedH0) {
    SolverRig rig({1.0f}, [](float, std::span<const float> y, std::span<float> f) { f[0] = -y[0]; });
    // Task 2 returns after a single step, so the step size last used is that of the first step.
    rig.itask = 2;
    rig.call(10.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    // w is the weight RTOL times |y| plus ATOL for y = 1, and w0 the larger of |T| and |TOUT|.
    const double tol = 1.0E-4, w = 1.0E-4 * 1.0 + 1.0E-6, w0 = 10.0;
    const double s = 1.0 / w;  // weighted norm of the initial derivative -1
    // The first term is 100 and the second about 9803, so the derivative dominates and h0 is about
    // 0.01005.
    const double h0 = 1.0 / std::sqrt(1.0 / (tol * w0 * w0) + tol * s * s);
    EXPECT_NEAR(rig.rw(RW_HU), h0, 1.0E-5 * h0);
    EXPECT_EQ(rig.iw(IW_NQU), 1);
    EXPECT_EQ(rig.t, rig.rw(RW_TN));
    // The order may rise only after the second step.
    rig.istate = 2;
    rig.call(10.0f);
    EXPECT_EQ(rig.iw(IW_NQU), 1);
}

// The formula to the last bit, in single precision: S^2 is squared before TOL multiplies it, as
// TOL*S**2 evaluates. W0 = 8 makes TOL*W0*W0 exact, so only the S^2 term can round differently.
// These rates are ones where (TOL*S)*S and TOL*(S*S) differ in the last bit.
TEST(FirstStep, H0SquaresTheDerivativeNormBeforeScalingIt) {
    for (float k : {1.1f, 2.2f, 3.9f, 8.2f}) {
        SolverRig rig({1.0f}, [k](float, std::span<const float> y, std::span<float> f) { f[0] = -k * y[0]; });
        rig.itask = 2;
        rig.call(8.0f);
        ASSERT_EQ(rig.istate, istate::OK);
        ASSERT_EQ(rig.iw(IW_NST), 1);
        const float tol = 1.0E-4f, w0 = 8.0f;
        // Kept in float and in this order, with the weight inverted before it multiplies the
        // derivative. Another grouping could change the last bit that the exact comparison depends
        // on.
        const float weight = 1.0f / (1.0E-4f * 1.0f + 1.0E-6f);
        const float fw = -k * weight;
        // The division by 1 is the mean over the single equation.
        const float s = std::sqrt(fw * fw / 1.0f);
        const float s2 = s * s;
        const float h0 = 1.0f / std::sqrt(1.0f / (tol * w0 * w0) + tol * s2);
        EXPECT_EQ(rig.rw(RW_HU), h0) << "rate " << k;
    }
}

// With f = 0 the norm S is 0 and H0 = sqrt(TOL) W0, limited to |TOUT - T|; y' = 0 takes any step.
struct H0Case {
    const char* what;
    std::int16_t itol;
    // The lengths follow ITOL: one value for a scalar tolerance, one per equation for an array.
    std::vector<float> rtol, atol, y0;
    float t, tout;
    // Signed: it is negative when the integration runs backwards.
    double h0;
};

class FirstStepTol : public ::testing::TestWithParam<H0Case> {};

TEST_P(FirstStepTol, ComesFromTheToleranceAsTheRulesPickIt) {
    const H0Case& c = GetParam();
    SolverRig rig(c.y0, [](float, std::span<const float>, std::span<float> f) {
        // A zero derivative removes the second term of the formula, which leaves the tolerance and
        // W0 to decide the step.
        for (float& v : f) v = 0.0f;
    });
    rig.itol = c.itol;
    rig.rtol = c.rtol;
    rig.atol = c.atol;
    rig.t = c.t;
    rig.itask = 2;
    rig.call(c.tout);
    ASSERT_EQ(rig.istate, istate::OK) << c.what;
    // The margin uses the absolute value, since a negative h0 would otherwise give a negative
    // margin and fail.
    EXPECT_NEAR(rig.rw(RW_HU), c.h0, 1.0E-5 * std::fabs(c.h0)) << c.what;
    EXPECT_NEAR(rig.t, c.t + c.h0, 1.0E-5 * std::fabs(c.t + c.h0)) << c.what;
}

// The spacing of single precision numbers at 1, about 1.2E-7. The lower bound for TOL is 100 times
// this, which makes a step of about 0.0276 for W0 = 8.
const double kUround = std::ldexp(1.0, -23);

// With RTOL 0 the ratios are 1E-5 / 1 and 4E-5 / 0.5 = 8E-5; the third component has y = 0 and is
// left out despite its larger ATOL. In the last case the formula gives 0.01 x 100.5 = 1.005, but
// TOUT is only 0.5 away.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstStepTol,
    ::testing::Values(H0Case{"RTOL", 1, {1.0E-4f}, {1.0E-6f}, {1.0f}, 0.0f, 8.0f, 0.01 * 8.0},
                      H0Case{"TOL at most 0.001", 1, {1.0E-2f}, {1.0E-6f}, {1.0f}, 0.0f, 8.0f, std::sqrt(1.0E-3) * 8.0},
                      H0Case{"TOL at least 100 UROUND", 1, {1.0E-9f}, {1.0f}, {1.0f}, 0.0f, 8.0f,
                             std::sqrt(100.0 * kUround) * 8.0},
                      H0Case{"the largest RTOL component", 3, {1.0E-6f, 1.0E-4f}, {1.0E-6f}, {1.0f, 1.0f}, 0.0f, 8.0f,
                             0.01 * 8.0},
                      H0Case{"RTOL 0: the largest ATOL/|Y| over nonzero Y", 2, {0.0f}, {1.0E-5f, 4.0E-5f, 1.0f},
                             {1.0f, 0.5f, 0.0f}, 0.0f, 8.0f, std::sqrt(8.0E-5) * 8.0},
                      H0Case{"W0 the larger of |T| and |TOUT|, towards negative times", 1, {1.0E-4f}, {1.0E-6f}, {1.0f},
                             -2.0f, -8.0f, -0.01 * 8.0},
                      H0Case{"no longer than the distance to TOUT", 1, {1.0E-4f}, {1.0E-6f}, {1.0f}, 100.0f, 100.5f, 0.5}),
    [](const ::testing::TestParamInfo<H0Case>& info) { return "Case" + std::to_string(info.index); });

TEST(FirstStep, HmaxLimitsTheComputedH0) {
    SolverRig rig({1.0f}, [](float, std::span<const float>, std::span<float> f) { f[0] = 1.0f; });
    rig.itask = 2;
    rig.iopt = 1;
    // The formula alone would give about 0.01 here, ten times this limit.
    rig.rw(RW_HMAX) = 1.0E-3f;
    rig.call(10.0f);
    ASSERT_EQ(rig.istate, istate::OK);
    EXPECT_FLOAT_EQ(rig.rw(RW_HU), 1.0E-3f);
}

TEST(FirstStep, AGivenH0IsShortenedToTcrit) {
    // y' = 1 is exact at order 1, so the first step is accepted whatever its size.
    SolverRig rig({0.0f}, [](float, std::span<const float>, std::span<float> f) { f[0] = 1.0f; });
    rig.itask = 5;
    rig.iopt = 1;
    rig.rw(RW_H0) = 1.0f;
    rig.rw(RW_TCRIT) = 0.25f;
    // TOUT 0.2 lies before the critical time, but task 5 returns after one step without stopping
    // at TOUT, so T ends at 0.25.
    rig.call(0.2f);
    ASSERT_EQ(rig.istate, istate::OK);
    // The given step of 1 would pass the critical time and is cut to the remaining distance of
    // 0.25.
    EXPECT_EQ(rig.rw(RW_HU), 0.25f);
    EXPECT_EQ(rig.t, 0.25f);
    EXPECT_FLOAT_EQ(rig.y[0], 0.25f);
}

}  // namespace
}  // namespace kivo
