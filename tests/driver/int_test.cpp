// Tests of INT, NEWSTP and NEWST in process, on the buildup test mechanism: A -> B at k = 0.1/min,
// counted by CNT (one per reaction) and CNT2 (HALF = 0.5 per reaction); NONE is never produced.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "driver_rig.hpp"
#include "input/helpers.hpp"
#include "solver/solver.hpp"

namespace kivo::testing {
namespace {

// Single precision on purpose: the expected values below are built from K in float arithmetic and
// compared with sums the routines keep in float.
constexpr float K = 0.1F;

// Drives the integration routines in two ways: the helpers call NEWSTP and NEWST by hand at chosen
// times and concentrations, while the later tests let INT run the solver. The integration control
// is state apart from the program state, so it is reset both before and after a test.
class Integration : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        resetIntegrationControl();
        // Must follow the base SetUp, whose startProgram resets the program state and would wipe
        // the model.
        model(state());
    }
    void TearDown() override {
        resetIntegrationControl();
        DriverTest::TearDown();
    }

    // The layout the generated routines of the buildup mechanism address: buildup species CNT,
    // CNT2 and NONE in X(1..3), the active species A and B in X(4..5); the coefficients DIL,
    // SSMIN, TEMP, LIGHT and HALF.
    static void model(ProgramState& ps) {
        ModelData& md = ps.model;
        md.NSPEC = 5;
        md.NBLD = 3;
        md.NACT = 2;
        // A first index above its last marks an empty class: constant species here (1 to 0),
        // steady-state species below (6 to 5).
        md.ICON1 = 1, md.ICONN = 0;
        md.IBLD0 = 0, md.IBLD1 = 1, md.IBLDN = 3;
        md.IACT0 = 3, md.IACT1 = 4, md.IACTN = 5;
        md.ISS0 = 5, md.ISS1 = 6, md.ISSN = 5;
        md.NRXN = 1;
        md.NCOEF = 5;
        const char* names[] = {"CNT", "CNT2", "NONE", "A", "B"};
        for (int i = 1; i <= 5; ++i) ps.names.SPNAME(i) = names[i - 1];
        // In the order DIL, SSMIN, TEMP, LIGHT, HALF. Dilution is 0, so A decays by the reaction
        // alone until a test loads segments that change it.
        const float coef[] = {0.0F, 1.0E-20F, 298.0F, 1.0F, 0.5F};
        for (int i = 1; i <= 5; ++i) md.COEF(i) = coef[i - 1];
        md.RK(1) = K;
        ps.rates.RTYPE(1) = 3;
        ps.integ.NEQ = 2;
        ps.run.TEMP = 298.0F;
        ps.run.EPS = 1.0E-6F;
        ps.run.SHOWT = false;
        md.X(4) = 1.0F;
    }

    // The view covers X(4..5), so its element 0 is A and element 1 is B, the order the routines
    // number the active species in.
    static std::span<const float> active() { return state().model.X.slice(4, 2); }

    // The solver's step at time t with A = a (B is not read by the counters).
    static void step(float t, float a) {
        // A goes into the state before the view is taken, so the array and the argument agree on
        // it.
        state().model.X(4) = a;
        NEWSTP(t, active());
    }
    static void output(float t, float a) {
        state().model.X(4) = a;
        NEWST(t, active());
    }
    // The first output of a calculation. FIRST makes NEWST set up the sums and the starting
    // production rate; it is lowered again so that later outputs do not count as a start.
    static void start(float a) {
        state().run.FIRST = true;
        output(state().run.T0, a);
        state().run.FIRST = false;
    }

    static long count(const Lines& lines, const std::string& prefix) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
    }

    // The records of a coefficient segment file for quantity 1, loaded up to its first segment.
    static void segments(const std::vector<std::array<float, 3>>& records) {
        // In each record the first number is the time the segment ends and the second the
        // coefficient's value in it. Reading the first segment here leaves its end in TNEXT, as
        // INT expects on entry; the last record needs an end beyond the run, hence 1.0E30.
        ASSERT_TRUE(io::openRecord(11, "VCO.TMP", io::RecordOpen::WriteFromStart));
        for (const auto& r : records) io::record(11).write(fmt::OutList(r[0], r[1], r[2]));
        state().model.NVCO = 1;
        state().model.IVCO(1) = 1;  // the dilution coefficient
        rewindCoefSegments();
        readCoefSegment();
    }
};

// The trapezoid sum of k*A over the steps, in the order the rule adds it.
struct Trapezoid {
    float t = 0.0F;
    float rate = 0.0F;
    float sum = 0.0F;
    // Adds the mean of the old and new rates times the interval. From rate 0.1 at t = 0, add(0.5,
    // 0.9) gives (0.09 + 0.1) * 0.25 = 0.0475. A repeated time has width 0, so it changes the rate
    // and not the sum.
    void add(float t1, float a) {
        const float r = K * a;
        sum = sum + (r + rate) * ((t1 - t) * 0.5F);
        // Replaced after the sum, which still needs the previous time and rate.
        t = t1;
        rate = r;
    }
};

TEST_F(Integration, BuildupAndRatesFollowTheStepsByTheTrapezoidRule) {
    ProgramState& ps = state();
    ps.run.INTRATE = true;
    start(1.0F);
    EXPECT_EQ(ps.model.X(1), 0.0F);
    EXPECT_EQ(rateIntegrals().RINTOUT(1), 0.0F);

    // Starts from the rate that start(1.0) left, 0.1. The three steps then add 0.0475, 0.06375 and
    // 0.05625, so CNT reaches 0.1675 and CNT2 half of that.
    Trapezoid cnt{0.0F, K * 1.0F, 0.0F};
    for (const auto& [t, a] : std::vector<std::pair<float, float>>{{0.5F, 0.9F}, {1.25F, 0.8F}, {2.0F, 0.7F}}) {
        step(t, a);
        cnt.add(t, a);
    }
    EXPECT_FLOAT_EQ(ps.integ.BCONC(1), cnt.sum);
    EXPECT_FLOAT_EQ(ps.integ.BCONC(2), cnt.sum * 0.5F);
    EXPECT_EQ(ps.integ.BCONC(3), 0.0F);
    EXPECT_FLOAT_EQ(rateIntegrals().RSUM(1), cnt.sum);
    EXPECT_EQ(ps.model.X(1), 0.0F) << "steps leave the concentrations to the output times";

    output(2.0F, 0.7F);  // an output time at the last step
    EXPECT_EQ(ps.model.X(1), ps.integ.BCONC(1));
    EXPECT_EQ(rateIntegrals().RINTOUT(1), rateIntegrals().RSUM(1));

    // The solver stepped to 3.0 and interpolates back to the output time 2.5.
    step(3.0F, 0.6F);
    cnt.add(3.0F, 0.6F);
    // The width is negative, so the trapezoid between 2.5 and 3.0 is taken off again: 0.2325 -
    // 0.125 * 0.25 = 0.20125.
    const float back = cnt.sum + (K * 0.65F + K * 0.6F) * ((2.5F - 3.0F) * 0.5F);
    output(2.5F, 0.65F);
    EXPECT_FLOAT_EQ(ps.model.X(1), back);
    EXPECT_FLOAT_EQ(rateIntegrals().RINTOUT(1), back);
    EXPECT_FLOAT_EQ(ps.integ.BCONC(1), cnt.sum) << "the interpolation does not move the sums";
    // TB is the time of the last step, not of the last output; the next trapezoid has to start
    // from there.
    EXPECT_EQ(ps.run.TB, 3.0F);

    // A repeated step time refreshes the production rate only; the next step goes on from it.
    step(3.0F, 0.62F);
    EXPECT_FLOAT_EQ(ps.integ.BRATE(1), K * 0.62F);
    EXPECT_FLOAT_EQ(ps.integ.BCONC(1), cnt.sum);
    // Mirrors the refresh in the expected sum. The next step then adds (0.055 + 0.062) * 0.25;
    // with the old rate of 0.06 it would come out smaller.
    cnt.rate = K * 0.62F;
    step(3.5F, 0.55F);
    cnt.add(3.5F, 0.55F);
    EXPECT_FLOAT_EQ(ps.integ.BCONC(1), cnt.sum);

    // A step behind the last one is reported and changes nothing.
    step(3.25F, 0.1F);
    EXPECT_FLOAT_EQ(ps.integ.BCONC(1), cnt.sum);
    EXPECT_EQ(ps.run.TB, 3.5F);
    // Taken last, since listing closes channel 4 and later messages would have nowhere to go.
    const Lines l = listing();
    ASSERT_EQ(l.size(), 1U);
    EXPECT_TRUE(l[0].starts_with(" PGM ERR.  LSODE CALLED NEWSTP WITH T =")) << l[0];
    EXPECT_NE(l[0].find(", WHICH IS LESS THAN"), std::string::npos);
}

TEST_F(Integration, RateIntegralsRestartUnlessTheCalculationContinues) {
    ProgramState& ps = state();
    ps.run.INTRATE = true;
    // Stands for the sum an earlier calculation left behind. With CONTIN set the start output
    // passes it on; without it the start clears both the sum and its output copy.
    rateIntegrals().RSUM(1) = 0.75F;
    ps.run.CONTIN = true;
    start(1.0F);
    EXPECT_EQ(rateIntegrals().RINTOUT(1), 0.75F);
    ps.run.CONTIN = false;
    start(1.0F);
    EXPECT_EQ(rateIntegrals().RINTOUT(1), 0.0F);
    EXPECT_EQ(rateIntegrals().RSUM(1), 0.0F);
}

TEST_F(Integration, RatesAreIntegratedInAModelWithoutBuildupSpecies) {
    ProgramState& ps = state();
    ModelData& md = ps.model;
    md.NSPEC = 2;
    md.NBLD = 0;
    md.IBLD0 = 0, md.IBLD1 = 1, md.IBLDN = 0;
    // With no buildup species the active ones move to X(1..2). The step and output helpers address
    // X(4), so this test calls the routines directly.
    md.IACT0 = 0, md.IACT1 = 1, md.IACTN = 2;
    md.ISS0 = 2, md.ISS1 = 3, md.ISSN = 2;
    ps.run.INTRATE = true;
    rateIntegrals().RINTOUT(1) = 9.0F;  // left over from an earlier calculation
    md.X(1) = 1.0F;
    ps.run.FIRST = true;
    NEWST(0.0F, md.X.slice(1, 2));
    ps.run.FIRST = false;
    EXPECT_EQ(rateIntegrals().RINTOUT(1), 0.0F);
    md.X(1) = 0.5F;
    NEWSTP(2.0F, md.X.slice(1, 2));
    NEWST(2.0F, md.X.slice(1, 2));
    // One trapezoid of width 2 between the rates 0.1 and 0.05, which is 0.15.
    EXPECT_FLOAT_EQ(rateIntegrals().RINTOUT(1), (K * 0.5F + K * 1.0F) * (2.0F * 0.5F));
}

TEST_F(Integration, TrackedMaximaKeepTheFirstTimeOfTheLargestValue) {
    ProgramState& ps = state();
    ModelData& md = ps.model;
    md.NMAX = 2;
    md.MAXIDX(1) = 1;
    md.MAXIDX(2) = 2;
    ps.run.MAXONLY = true;
    // The values of steps 1 to 4. Species 1 reaches 0.7 at t = 2 and equals it at t = 3, so a
    // later tie must not move the time. Species 2 never rises above the starting maximum of 0.
    const float y[][2] = {{0.5F, 0.0F}, {0.7F, 0.0F}, {0.7F, 0.0F}, {0.6F, -1.0F}};
    for (int i = 0; i < 4; ++i) NEWSTP(static_cast<float>(i + 1), std::span<const float>(y[i], 2));
    EXPECT_EQ(md.MAXVAL(1), 0.7F);
    EXPECT_EQ(md.TATMAX(1), 2.0F);
    EXPECT_EQ(md.MAXVAL(2), 0.0F) << "a species that stays at 0 reports 0 at time 0";
    EXPECT_EQ(md.TATMAX(2), 0.0F);
    EXPECT_EQ(ps.run.TB, 0.0F) << "a MAX-only run integrates nothing else";

    md.NMAX = -2;  // tracking switched off by .NOLOGMAX
    const float higher[2] = {5.0F, 5.0F};
    NEWSTP(9.0F, std::span<const float>(higher, 2));
    EXPECT_EQ(md.MAXVAL(1), 0.7F);

    // Index 3 lies outside the two values passed in, which must end in a fault report instead of a
    // read past the view.
    md.NMAX = 1;
    md.MAXIDX(1) = 3;
    EXPECT_EQ(run([&] { NEWSTP(10.0F, std::span<const float>(higher, 2)); }), kFaultExitCode);
}

TEST_F(Integration, ProgressAndDebugLines) {
    ProgramState& ps = state();
    ps.run.SHOWT = true;
    ps.run.DEBUG = true;
    ps.run.CALCNO = 7;
    // The clock is fixed by the base class, so the elapsed time in the progress line is 0.00.
    ps.run.CALCSTART = SECNDS(0.0F);
    ps.names.TITLE = "TITLE123XYZ";
    // The counters are set by hand because no solver runs here.
    ps.integ.NST = 12;
    ps.integ.NFE = 40;
    ps.integ.NJE = 3;
    const float y[2] = {0.25F, 0.125F};
    NEWSTP(1.5F, std::span<const float>(y, 2));
    // Overprinted: a carriage return and no line end.
    const std::string head = "\rTITLE123 (#   7):   0.00     1.5000   12   3";
    ASSERT_TRUE(console_.starts_with(head)) << console_;
    EXPECT_EQ(console_.find('\n'), std::string::npos);
    const std::string values = console_.substr(head.size());
    // Three fields of 11 characters follow the head. They are compared as numbers, so their exact
    // notation is left open.
    ASSERT_EQ(values.size(), 33U);
    EXPECT_EQ(std::stof(values.substr(0, 11)), 0.25F);
    EXPECT_EQ(std::stof(values.substr(11, 11)), 0.125F);
    EXPECT_EQ(std::stof(values.substr(22, 11)), 0.0F) << "no third active species";

    const Lines l = listing();
    ASSERT_EQ(l.size(), 1U);
    EXPECT_TRUE(l[0].starts_with(" STEP   12:  T =")) << l[0];
    EXPECT_TRUE(l[0].ends_with("          40 EVALUATIONS, AND           3 INVERSIONS")) << l[0];
}

TEST_F(Integration, OutputTimesUpToAnEndThatTheIntervalDoesNotDivide) {
    ProgramState& ps = state();
    ps.run.T0 = 0.0F;
    ps.run.TEND = 25.0F;
    ps.run.DPR = 10.0F;
    INT();
    EXPECT_FALSE(ps.run.ABORT);
    // Outputs at 0, 10, 20 and the shortened last one at 25.
    EXPECT_EQ(ps.model.NPRINT, 4);
    EXPECT_EQ(ps.run.T, 25.0F);
    EXPECT_NEAR(ps.model.X(4), std::exp(-K * 25.0F), 1.0E-5);
    // The tolerance is wider than for A because CNT is a trapezoid sum over the solver's steps,
    // whose error the solver does not control.
    EXPECT_NEAR(ps.model.X(1), 1.0F - std::exp(-K * 25.0F), 1.0E-3) << "CNT counts every reaction";
    const Lines l = listing();
    EXPECT_EQ(count(l, " T ="), 4);
    for (const char* t : {" T =  0.000 ", " T =  10.00 ", " T =  20.00 ", " T =  25.00 "}) EXPECT_EQ(count(l, t), 1) << t;
    EXPECT_EQ(count(l, " INTEGRATION COMPLETE:"), 1);
}

TEST_F(Integration, AnOutputTimeNextToTheEndBecomesTheEnd) {
    ProgramState& ps = state();
    ps.run.TEND = 3.0F;
    ps.run.DPR = 0.3F;  // ten steps of 0.3 add up to 2.99999976 in single precision
    ps.run.MAXONLY = true;
    INT();
    // The start plus ten intervals. Were 2.99999976 not taken as the end, a twelfth output would
    // follow at 3.0.
    EXPECT_EQ(ps.model.NPRINT, 11);
    EXPECT_EQ(ps.run.T, 3.0F);
}

TEST_F(Integration, StartEqualToEndGivesTheStartOutputAlone) {
    ProgramState& ps = state();
    ps.run.T0 = 5.0F;
    ps.run.TEND = 5.0F;
    INT();
    EXPECT_EQ(ps.model.NPRINT, 1);
    EXPECT_EQ(ps.integ.NFE, 0) << "the solver is not called";
    EXPECT_EQ(ps.model.X(4), 1.0F);
    const Lines l = listing();
    EXPECT_EQ(count(l, " T ="), 1);
    EXPECT_EQ(count(l, " INTEGRATION COMPLETE:"), 0);
}

TEST_F(Integration, TheSolverNeverStepsAcrossASegmentEnd) {
    ProgramState& ps = state();
    ps.run.TEND = 40.0F;
    ps.run.DPR = 15.0F;
    ps.run.DEBUG = true;
    ps.run.MAXONLY = false;
    // The segment end at 20 falls between the outputs at 15 and 30, so the output times alone
    // would not make the solver stop there.
    segments({{20.0F, 0.0F, 0.0F}, {1.0E30F, 0.02F, 0.0F}});  // dilution from t = 20 on
    INT();
    EXPECT_FALSE(ps.run.ABORT);
    EXPECT_EQ(ps.model.NPRINT, 4);
    const double a20 = std::exp(-0.1 * 20.0);
    // A is lost at 0.1 up to t = 20 and at 0.1 + 0.02 after it. The reaction only turns A into B,
    // so their sum falls by dilution alone, to exp(-0.4).
    EXPECT_NEAR(ps.model.X(4), a20 * std::exp(-0.12 * 20.0), 1.0E-5);
    EXPECT_NEAR(ps.model.X(4) + ps.model.X(5), std::exp(-0.02 * 20.0), 1.0E-5);
    EXPECT_EQ(ps.model.TNEXT, 1.0E30F);
    const Lines l = listing();
    EXPECT_EQ(count(l, " STEP"), ps.integ.IWORK(IW_NST)) << "one debug line per step";
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.starts_with(" STEP") && s.find(" 20.0000 ") != std::string::npos; }), 1)
        << "a step ends exactly at the segment end";
}

TEST_F(Integration, ASolverFailureEndsTheCalculationAtTheTimeReached) {
    ProgramState& ps = state();
    ps.run.TEND = 20.0F;
    // Three steps are too few to reach t = 5, which forces the failure inside the first interval.
    ps.run.MAXSTP = 3;
    segments({{5.0F, 0.0F, 0.0F}, {1.0E30F, 0.0F, 0.0F}});  // the first interval ends at the segment end
    INT();
    EXPECT_TRUE(ps.run.ABORT);
    EXPECT_EQ(ps.run.ISTATE, istate::MXSTEP_REACHED) << "the failed state went back to the solver";
    EXPECT_LT(ps.run.T, 5.0F);
    // TEND is pulled back to the time reached, so a continuation that starts from TEND goes on
    // from there. The two outputs are the start and this time.
    EXPECT_EQ(ps.run.TEND, ps.run.T);
    EXPECT_EQ(ps.model.NPRINT, 2);
    EXPECT_EQ(ps.model.TNEXT, 5.0F) << "no segment is read after a failure";
    const Lines l = listing();
    EXPECT_EQ(count(l, " INTEGRATION FAILED AT T ="), 1);
    EXPECT_EQ(count(l, " INTEGRATION COMPLETE:"), 1);
    EXPECT_NE(l.end(), std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.ends_with(",  KFLAG =   -1"); }));
    EXPECT_NE(console_.find("\r\nINTEGRATION FAILED AT T ="), std::string::npos);
}

TEST_F(Integration, BadStartOrIntervalStopsTheProgram) {
    struct Case {
        float t0, dpr;
    };
    // The last interval is lost in the single-precision time at T0 = 10.
    for (const Case c : {Case{-1.0F, 10.0F}, Case{0.0F, 0.0F}, Case{0.0F, -5.0F}, Case{10.0F, 1.0E-7F}}) {
        SCOPED_TRACE(c.dpr);
        // Each case needs a fresh state and a newly opened listing, since the case before stopped
        // midway and closed channel 4. The model is set again after the reset.
        startProgram();
        resetIntegrationControl();
        model(state());
        state().run.T0 = c.t0;
        state().run.TEND = 20.0F;
        state().run.DPR = c.dpr;
        // 0 is the code of the program stop; a plain return would give -1.
        EXPECT_EQ(run(INT), 0);
        EXPECT_EQ(stopText_, "BAD T0 OR DPRN IN INT");
        const Lines l = listing();
        EXPECT_EQ(count(l, "ILLEGAL T0 ="), 1);
        EXPECT_EQ(count(l, " INTEGRATION FAILED"), 0);
    }
}

TEST_F(Integration, RateIntegralsOfACalculationAndItsContinuation) {
    ProgramState& ps = state();
    ps.run.INTRATE = true;
    ps.run.MAXONLY = true;
    ps.run.TEND = 10.0F;
    INT();
    const float first = rateIntegrals().RINTOUT(1);
    EXPECT_NEAR(first, 1.0F - std::exp(-1.0F), 1.0E-3);
    // Exact equality holds because both sums add the same rate over the same steps, one count per
    // reaction.
    EXPECT_EQ(first, ps.model.X(1)) << "the rate of R1 is what CNT counts";

    ps.run.CONTIN = true;  // a ".CONT" block: T0 and X from the end of the last calculation
    // Must come before TEND is moved on, as it takes the old end as the new start.
    ps.run.T0 = ps.run.TEND;
    ps.run.TEND = 20.0F;
    ps.run.FIRST = true;
    NEWST(ps.run.T0, active());
    EXPECT_EQ(rateIntegrals().RINTOUT(1), first);
    INT();
    // The integral covers both calculations, from 0 to 20; a restart at 10 would leave only the
    // second part, about 0.23.
    EXPECT_NEAR(rateIntegrals().RINTOUT(1), 1.0F - std::exp(-2.0F), 1.0E-3);
}

TEST_F(Integration, TheProgressLineOfTheLastCalculationStaysVisible) {
    ProgramState& ps = state();
    ps.run.SHOWT = true;
    ps.run.TEND = 5.0F;
    ps.run.DPR = 5.0F;
    INT();
    ASSERT_FALSE(console_.empty());
    EXPECT_EQ(console_.find('\n'), std::string::npos);
    // The first calculation used up part of A, so the second is given its starting value back.
    ps.model.X(4) = 1.0F;
    INT();
    EXPECT_EQ(std::count(console_.begin(), console_.end(), '\n'), 1);
    EXPECT_NE(console_.find("\r\n\r"), std::string::npos) << "a new line before the second calculation";
}

}  // namespace
}  // namespace kivo::testing
