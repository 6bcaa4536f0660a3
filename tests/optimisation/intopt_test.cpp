// Tests of INTOPT in process: the section read by OPTINI, then the passes of the fit, each run's
// integration played by OPTSAV and OPTSV1 with concentrations from a model function of the pass's
// parameter values, so that every step of the iteration can be steered and checked.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "opt_rig.hpp"

namespace kivo::testing {
namespace {

// The concentration of a species at a time, for the parameter values of the pass.
using Model = std::function<float(std::span<const float> parm, int species, float t)>;

class FitSteps : public OptTest {
protected:
    void SetUp() override {
        OptTest::SetUp();
        // The program runs with underflows flushed to zero; so does the fit here.
        platform::flushUnderflowToZero();
        state().model.NSPEC = 2;
        state().names.SPNAME(1) = "A";
        state().names.SPNAME(2) = "B";
        state().files.INFILE = "RUN";
        state().optlog.OPTLOGFN = "RUN.LOG";
        writeFile("RUN.LOG", "");
    }

    // A fresh run directory and program state for the next case of a table.
    void restart() {
        TearDown();
        SetUp();
        between = {};
        failAfter = [] { return -1; };
        passes = 0;
        trials = 0;
        console_.clear();
        stopText_.clear();
    }

    // Called before every INTOPT call but the first, as an operator would act between passes.
    std::function<void()> between;
    // The number of OPTSV1 calls after which the solver fails in a pass, or -1.
    std::function<int()> failAfter = [] { return -1; };
    int passes = 0;
    int trials = 0;

    // OPTINI on the section, then the passes until the fit ends; -1 then, else the exit code of
    // the stop.
    int fit(const Lines& section, const Model& model) {
        input(section);
        if (run(OPTINI) != -1 || state().run.ABORT) {
            ADD_FAILURE() << "the section failed: " << console_;
            return -2;
        }
        return run([&] {
            ProgramState& ps = state();
            for (bool first = true; passes < 1000; first = false) {
                if (!first && between) between();
                INTOPT();
                if (ps.opt.INDOPT == -3) return;
                ++passes;
                if (ps.opt.INDOPT == -2) ++trials;
                for (int r = 1; r <= ps.opt.NRUN; ++r) integrate(model);
            }
            ADD_FAILURE() << "the fit never ends";
        });
    }

    // One run's integration as INT drives the recording, from T0 = 0.
    void integrate(const Model& model) {
        ProgramState& ps = state();
        RunControl& rc = ps.run;
        OPTSAV();
        rc.ABORT = false;
        rc.T = 0.0F;
        ps.model.TPRINT = 0.0F;
        const int fail = failAfter();
        const std::span<const float> parm = ps.fit.PARM.slice(1, std::max<int>(ps.opt.NPARM, 1));
        for (int n = 0;; ++n) {
            if (n == fail) rc.ABORT = true;
            for (int i = 1; i <= 2; ++i) ps.model.X(i) = model(parm, i, rc.T);
            OPTSV1();
            if (ps.model.TPRINT > rc.TEND) return;
            rc.T = ps.model.TPRINT;
        }
    }

    static Lines log() { return fileLines("RUN.LOG"); }
    // How the fit ended, as its closing log line says it (14 columns after the run name).
    static std::string outcome() {
        for (const std::string& l : log())
            if (l.starts_with(" RUN      ")) return l.substr(10, 14);
        return "no closing line";
    }
};

// A section: the option and parameter lines, then one run R1 observing A at 10 and 20 minutes
// with the given values (weights 1).
Lines section(Lines head, const char* values = "1 3") {
    head.insert(head.end(), {"", "R1", "A", "2 0 0", "10 20", values, "", "*END"});
    return head;
}

float linear(std::span<const float> p, int, float) { return p[0]; }

// The log's first line group, its line of an accepted step and its closing lines for one
// parameter P, as the layouts give them (1P in force for the reals after it).
TEST_F(FitSteps, OneParameterStepLogAndListing) {
    // y = 1 and 3, model A = P from P = 1: BETA = 2, ALPHA = 2, so the step is
    // BETA / ((1 + lambda) ALPHA) = 1 / 1.001 and the standard error sqrt(1 / (1.001 x 2)).
    ASSERT_EQ(fit(section({"P 1 0.25"}), linear), -1) << stopText_;
    const float p1 = 1.0F + 1.0F / 1.001F;
    EXPECT_NEAR(state().fit.PBEST(1), p1, 1.0E-6F);
    EXPECT_EQ(trials, 1);
    EXPECT_EQ(state().opt.ITER, 2);
    const std::string blank4(4, ' ');
    const std::string name = "P" + std::string(15, ' ');
    const Lines expectedLog = {
        " ",
        " ITER   CHISQR     FLAMDA   TRIES  PARAMETER          VALUE      SSQDeriv",
        "",
        "    0    2.00     1.000E-03        " + name + "   1.000" + blank4,
        "",
        // ITER, CHISQR (about 1.000001), FLAMDA / 10, TRIES, then P, its SSQD sqrt(2 / 10), no mark.
        "    1    1.00     1.000E-04   1    " + name + "   1.999" + blank4 + "   0.4472  ",
        "",
        " RUN          completed.  [01/02/03 (04:05)]  1.00E+00    P          1.999" + blank4,
        std::string(79, '-'),
    };
    EXPECT_EQ(log(), expectedLog);

    const Lines l = listing();
    const auto at = std::find(l.begin(), l.end(), " " + std::string(27, '-') + " I T E R A T I O N    1 " + std::string(27, '-'));
    ASSERT_NE(at, l.end());
    const Lines iteration1(at, at + 22);
    const Lines expectedListing = {
        " " + std::string(27, '-') + " I T E R A T I O N    1 " + std::string(27, '-'),
        "",
        " INITIAL CHISQR =   2.000" + blank4,
        "",
        " ",
        "",
        " OPTIMIZATION ARRAYS:",
        "",
        " ALPHA:         P         ",  // the 2X after the last name writes nothing
        " P         " "  " "    2.00" + blank4,  // A10, 2X, G12.3
        "",
        " BETA:           2.00" + blank4,
        "",
        " SSQDERIV      0.447" + blank4,
        "",
        " ITERATION:   1, CHISQR =    1.000" + blank4 + ", FLAMDA =   1.000E-03",
        "",
        "  PARM:   P         ",
        " VALUE:     2.00" + blank4,
        " SIGMA:    0.707" + blank4,
        "",
        " ",
    };
    EXPECT_EQ(iteration1, expectedListing);
    EXPECT_EQ(l.back(), " PARMS LESS THAN CHANGE USED TO CALCULATE DERIVATIVES.");
    // The console shows group 1 from its heading and group 2 without its empty line.
    const Lines con = consoleLines();
    EXPECT_NE(std::find(con.begin(), con.end(), expectedLog[1].substr(1)), con.end());
    EXPECT_NE(std::find(con.begin(), con.end(), expectedLog[5].substr(1)), con.end());
}

TEST_F(FitSteps, TrialAlwaysWorseEndsWithLambdaTooLarge) {
    // y = -1, A = |P| from P = 0: the derivative 1 points down, and every step down makes A larger;
    // lambda grows tenfold per trial until lambda + 0.1 is lambda, at 1.0E7 from 0.001: ten trial
    // passes. The step -1 / (1 + lambda) stays above the derivative step, so no small-change end.
    auto vee = [](std::span<const float> p, int, float) { return std::fabs(p[0]); };
    EXPECT_EQ(fit(section({"P 0 1E-20 0 -10"}, "-1 -1"), vee), 0);
    EXPECT_EQ(stopText_, "OPT FAILED.  FLAMDA TOO LARGE.");
    EXPECT_EQ(trials, 10);
    EXPECT_EQ(state().opt.TRIES, 11);
    const Lines l = listing();
    std::vector<std::string> tries;
    for (const std::string& s : l)
        if (s.starts_with(" TRY AGAIN WITH FLAMDA =")) tries.push_back(s.substr(24));
    const std::vector<std::string> expected = {"   1.000E-02", "   0.100    ", "    1.00    ", "    10.0    ",
                                               "    100.    ", "   1.000E+03", "   1.000E+04", "   1.000E+05",
                                               "   1.000E+06", "   1.000E+07"};
    EXPECT_EQ(tries, expected);
    EXPECT_EQ(std::count(l.begin(), l.end(), " EST NEW PARMS HAS HIGHER CHISQR."), 10);
}

// A = exp(P) towards y = 0, with B = 1 observed as 1: each Gauss-Newton step lowers P by about 1
// and CHISQR by e^2, so steps are accepted one after the other.
Lines expSection(Lines options) {
    options.push_back("P 0 1E-3 0 -100");
    for (const char* l : {"", "R1", "A", "1 0 0", "10", "0", "B", "1 0 0", "10", "1", "", "*END"}) options.push_back(l);
    return options;
}
float expModel(std::span<const float> p, int species, float) { return species == 1 ? std::exp(p[0]) : 1.0F; }

TEST_F(FitSteps, FortyAcceptedStepsThenRejectionsEnd) {
    // After 40 accepted steps lambda / 10^40 would have flushed to 0, and a rejection could then
    // never raise it: the trials of iteration 41 are made worse. Lambda grows from its floor until
    // the step is smaller than the derivative step.
    const Model model = [](std::span<const float> p, int species, float t) {
        return state().opt.ITER > 40 && state().opt.INDOPT == -2 && species == 1 ? 10.0F : expModel(p, species, t);
    };
    ASSERT_EQ(fit(expSection({}), model), -1) << stopText_;
    EXPECT_EQ(state().opt.ITER, 41);
    EXPECT_NEAR(state().fit.PBEST(1), -40.0F, 0.1F);
    EXPECT_EQ(outcome(), "    completed.");
    const Lines l = listing();
    EXPECT_NE(std::find(l.begin(), l.end(), " TRY AGAIN WITH FLAMDA =   1.000E-09"), l.end());
    // Trials at lambda 1E-10 to 1E+2; at 1E+3 the step is below the derivative step 0.001.
    EXPECT_EQ(std::count(l.begin(), l.end(), " EST NEW PARMS HAS HIGHER CHISQR."), 13);
}

TEST_F(FitSteps, StopTests) {
    struct Case {
        const char* what;
        Lines options;
        const char* listingLine;
        const char* outcome;  // as the closing log line shows it, in 14 columns
        int iterations;
    };
    const Case cases[] = {
        {"MAXITR 1", {"*MAXITR 1"}, " MAXIMUM NUMBER OF ITERATIONS EXCEEDED.", "not completed.", 1},
        {"CHISQR goal", {"*MINCHI 1E-3"}, " CHISQR LESS THAN MINIMUM SPECIFIED.", "    completed.", 4},
        {"improvement factor", {"*MINFAC 8"}, " CHISQR CHANGED BY LESS THAN A FACTOR OF 8.00000", "    completed.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        ASSERT_EQ(fit(expSection(c.options), expModel), -1) << stopText_;
        const Lines l = listing();
        EXPECT_NE(std::find(l.begin(), l.end(), c.listingLine), l.end());
        EXPECT_EQ(state().opt.ITER, c.iterations);
        EXPECT_EQ(outcome(), c.outcome);
    }
}

TEST_F(FitSteps, OperatorFileCommands) {
    between = [] {
        const ProgramState& ps = state();
        if (ps.opt.ITER == 2 && ps.opt.INDOPT == 1) {
            writeFile("OPT.CMD", "\r\nHELLO\r\nMINFAC 0.5\r\nMINCHI x\r\n  MAXITR=40\r\n@OTHER.CMD\r\n");
        }
    };
    ASSERT_EQ(fit(expSection({"*MAXITR 3"}), expModel), -1) << stopText_;
    EXPECT_FALSE(std::filesystem::exists("OPT.CMD")) << "deleted once read";
    const Lines expected = {"UNRECOGNIZED INPUT IN OPT.CMD.  IGNORED", "", "NEW MINFAC =   0.500    ",
                            "ERROR IN DECODING OPT.CMD LINE.  IGNORED", "", "NEW MAXITR =  40",
                            "UNRECOGNIZED INPUT IN OPT.CMD.  IGNORED"};
    const Lines con = consoleLines();
    const auto at = std::search(con.begin(), con.end(), expected.begin(), expected.end());
    EXPECT_NE(at, con.end());
    EXPECT_FLOAT_EQ(state().opt.MINFAC, 0.5F) << "taken as it is";
    EXPECT_EQ(state().opt.MAXITR, 40);
    EXPECT_GT(state().opt.ITER, 3);
    const Lines l = listing();
    EXPECT_NE(std::find(l.begin(), l.end(), " NEW MAXITR =  40"), l.end());
}

TEST_F(FitSteps, OperatorStopAndNewIterationLimit) {
    struct Case {
        const char* what;
        const char* command;
        int iter, indopt;  // when it is written: before the call that ends this pass
        const char* outcome;
        int iterations;
    };
    const Case cases[] = {
        // STOP read after derivative pass 1 of iteration 2: the trial pass that follows does not run.
        {"STOP", "STOP", 2, 1, "      aborted.", 2},
        {"QUIT", "QUIT", 2, 1, "      aborted.", 2},
        // MAXITR 3 read in iteration 5 ends the fit at that iteration's accepted step.
        {"MAXITR 3 in iteration 5", "MAXITR 3", 5, 1, "not completed.", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        bool written = false;
        between = [&] {
            if (!written && state().opt.ITER == c.iter && state().opt.INDOPT == c.indopt) {
                writeFile("OPT.CMD", std::string(c.command) + "\r\n");
                written = true;
            }
        };
        ASSERT_EQ(fit(expSection({}), expModel), -1) << stopText_;
        EXPECT_FALSE(std::filesystem::exists("OPT.CMD"));
        EXPECT_EQ(state().opt.ITER, c.iterations);
        EXPECT_EQ(outcome(), c.outcome);
        const Lines l = listing();
        if (std::string(c.command) == "MAXITR 3") {
            EXPECT_NE(std::find(l.begin(), l.end(), " NEW MAXITR =   3"), l.end());
        } else {
            EXPECT_NE(std::find(l.begin(), l.end(), " OPTIMIZATION ABORTED BY COMMAND FROM 'OPT.CMD'."), l.end());
            EXPECT_EQ(l.back(), " INDOPT = -2");
            const Lines con = consoleLines();
            EXPECT_NE(std::find(con.begin(), con.end(), "OPTIMIZATION WILL BE ABORTED."), con.end());
        }
    }
}

TEST_F(FitSteps, StepOutOfBoundsIsRejectedWithoutATrial) {
    // y = 4 and 4, A = P^2 from P = 1 with the step 0.25 and PMAX 2.2: the forward-difference
    // derivative 2.25 overshoots, so the steps to 2.332, 2.320 and 2.212 pass PMAX; lambda 1 gives
    // 1.667, whose trial is accepted after three rejections with the "+" mark. The second
    // iteration's step stays inside.
    auto square = [](std::span<const float> p, int, float) { return p[0] * p[0]; };
    ASSERT_EQ(fit(section({"*MAXITR 2", "P 1 0.25 2.2"}, "4 4"), square), -1) << stopText_;
    EXPECT_EQ(trials, 2);
    const Lines l = listing();
    EXPECT_EQ(std::count(l.begin(), l.end(), " ESTIMATED PARMS, GIVEN BELOW, OUT OF RANGE."), 3);
    const Lines lg = log();
    ASSERT_EQ(lg.size(), 11U);
    EXPECT_EQ(lg[5].substr(27, 4), "   4") << "three rejections";
    EXPECT_EQ(lg[5].substr(lg[5].size() - 2), " +");
    EXPECT_EQ(lg[7].substr(27, 4), "   1");
    EXPECT_EQ(lg[7].substr(lg[7].size() - 2), "  ") << "the mark is cleared after its step";
}

TEST_F(FitSteps, TrialThatLostPointsToASolverFailureIsRejected) {
    // The first trial's run fails after its first observation: one point of two is left, so its
    // mean CHISQR could look better for no merit.
    failAfter = [] { return state().opt.INDOPT == -2 && state().opt.TRIES == 1 ? 2 : -1; };
    ASSERT_EQ(fit(section({"*MAXITR 1", "P 1 0.25"}), linear), -1) << stopText_;
    const Lines l = listing();
    EXPECT_EQ(std::count(l.begin(), l.end(), " EST NEW PARMS LOST DATA TO A SOLVER FAILURE."), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "    1 DATA VALUES GIVEN WEIGHT OF 0 FOR THIS STEP"), 1);
    EXPECT_EQ(trials, 2);
    EXPECT_EQ(state().opt.TRIES, 2);
    EXPECT_NEAR(state().fit.PBEST(1), 1.0F + 1.0F / 1.01F, 1.0E-6F);
}

TEST_F(FitSteps, FitEndsWhereNoStepCanBeMade) {
    struct Case {
        const char* what;
        Lines section;
        Model model;
        const char* console;
    };
    const Case cases[] = {
        {"a parameter the model does not depend on", section({"P 1 0.25", "Q 1 0.25"}), linear,
         "OPT: FIT ENDED.  THE MODEL DOES NOT CHANGE WITH Q"},
        // With 1 + lambda = 1 the scaled matrix of two parameters with the same derivatives is
        // singular (four points: every element exact).
        {"two parameters with the same effect",
         {"*FLAMDA 1E-9", "P 1 0.25", "Q 1 0.25", "", "R1", "A", "4 0 0", "10 20 30 40", "3 3 3 3", "", "*END"},
         [](std::span<const float> p, int, float) { return p[0] + p[1]; }, "OPT: FIT ENDED.  SINGULAR MATRIX, NO STEP FOR P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        ASSERT_EQ(fit(c.section, c.model), -1) << stopText_;
        const Lines con = consoleLines();
        EXPECT_NE(std::find(con.begin(), con.end(), c.console), con.end()) << console_;
        EXPECT_EQ(outcome(), "not completed.");
        EXPECT_EQ(state().fit.PARM(1), 1.0F) << "the base pass's values stand";
        EXPECT_EQ(state().fit.PARM(2), 1.0F);
    }
}

TEST_F(FitSteps, SectionWithoutParameters) {
    // The base pass and one further pass, then the small-change end.
    ASSERT_EQ(fit(section({}), [](std::span<const float>, int, float) { return 2.0F; }), -1) << stopText_;
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(outcome(), "    completed.");
    EXPECT_EQ(listing().back(), " PARMS LESS THAN CHANGE USED TO CALCULATE DERIVATIVES.");
}

TEST_F(FitSteps, FitStops) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        Model model;
        int failAfter;
        const char* text;
    };
    const Case cases[] = {
        {"model equal to the observations", [] {}, [](std::span<const float>, int, float t) { return t == 10 ? 1.0F : 3.0F; },
         -1, "PGM ERR OR PERFICT INITIAL PARMS."},
        {"every run failed in the base pass", [] {}, linear, 1, "OPT FAILED.  NO DATA TO CALCULATE CHISQR."},
        {"log missing", [] { std::filesystem::remove("RUN.LOG"); }, linear, -1, "OPTIMIZATION ABORTED."},
        {"script missing", [] { std::filesystem::remove("INTOPT.TMP"); }, linear, -1,
         "OPT FAILED.  CANNOT OPEN THE FIT SCRIPT INTOPT.TMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        failAfter = [&] { return c.failAfter; };
        between = c.arrange;
        if (std::string(c.what) == "script missing") {
            input(section({"P 1 0.25"}));
            ASSERT_EQ(run(OPTINI), -1);
            c.arrange();
            EXPECT_EQ(run(INTOPT), 0);
        } else {
            EXPECT_EQ(fit(section({"P 1 0.25"}), c.model), 0);
        }
        EXPECT_EQ(stopText_, c.text);
    }
    state().opt.INDOPT = -3;
    EXPECT_EQ(run(INTOPT), 0);
    EXPECT_EQ(stopText_, "ILLEGAL INDOPT ON CALL TO INTOPT");
}

}  // namespace
}  // namespace kivo::testing
