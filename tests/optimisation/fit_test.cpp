// Fit passes of the decay test mechanism (A -> B, k = K(R1)) in process: the run input read by the
// header section, the optimisation section and the main loop's blocks and passes, up to the end of
// the fit, so that the scratch files can be read before the end of the run deletes them.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "model/model.hpp"
#include "opt_rig.hpp"

namespace kivo::testing {
namespace {

class Fit : public OptTest {
protected:
    void SetUp() override {
        OptTest::SetUp();
        resetIntegrationControl();
        std::filesystem::copy_file(std::string(KIVO_MODELS) + "/DECAY.MOD", "DECAY.MOD");
        state().files.MODNAM = "DECAY";
    }
    void TearDown() override {
        resetIntegrationControl();
        OptTest::TearDown();
    }

    // The main loop of an optimisation run over the input, for at most `calls` calls of INTOPT;
    // -1 when that ended (or the fit did), else the exit code of the stop. The parameter values
    // of every trial pass are kept, and every calculation is checked to integrate the model at
    // PARM itself.
    int fit(const Lines& lines, int calls = 1000) {
        input(lines);
        return run([&] {
            RunControl& rc = state().run;
            MODL();
            OPTINI();
            if (rc.ABORT) return;
            for (;;) {
                RDCKC();
                if (rc.ENDINP) return;
                if (rc.ENDSET) {
                    if (calls-- == 0) return;
                    INTOPT();
                    if (state().opt.INDOPT == -3) return;
                    if (state().opt.INDOPT == -2) trials.push_back(state().fit.PARM(1));
                    continue;
                }
                EXPECT_EQ(state().model.RK(1), state().fit.PARM(1)) << "pass " << state().opt.INDOPT;
                INTPRP();
                INT();
            }
        });
    }

    std::vector<float> trials;
};

// A run of observations of A, exp(-0.01 t) at the given times, starting from A = 1.
Lines decayRun(const char* label, const std::vector<std::string>& times) {
    std::string t, v;
    for (const std::string& x : times) {
        t += x + " ";
        v += std::to_string(std::exp(-0.01 * std::stod(x))) + " ";
    }
    return {label, "A", std::to_string(times.size()) + " 0 0", t, v, "", "A 1.0"};
}

TEST_F(Fit, BasePassRecordsTheModelAtTheObservationTimes) {
    std::vector<std::string> minutes, tenths;
    for (int k = 1; k <= 10; ++k) {
        minutes.push_back(std::to_string(10 * k));
        tenths.push_back(k < 10 ? "0." + std::to_string(k) : "1.0");
    }
    Lines in = {"OPT DECAY", "BASE PASS", "EPS=1E-6", "NOSHOWT", ".", "K(R1) 0.02", ""};
    for (const Lines& r : {decayRun("MINUTES", minutes), decayRun("TENTHS", tenths)}) {
        in.insert(in.end(), r.begin(), r.end());
        in.push_back("");
    }
    in.back() = "*END";
    in.push_back(".END");
    // The second call evaluates the base pass; its records stay in OPTDAT1.TMP until a trial.
    ASSERT_EQ(fit(in, 2), -1) << stopText_ << console_;
    EXPECT_FALSE(state().run.ABORT);
    EXPECT_EQ(state().opt.IRUN, 2);

    const std::vector<Obs> recs = observations("OPTDAT1.TMP");
    ASSERT_EQ(recs.size(), 20U);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const float t = std::stof(i < 10 ? minutes[i] : tenths[i - 10]);
        SCOPED_TRACE(t);
        EXPECT_EQ(recs[i].time, t) << "the observation time as read";
        EXPECT_NE(recs[i].weight, 0.0F);
        ASSERT_EQ(recs[i].model.size(), 1U);
        const double exact = std::exp(-0.02 * t);  // at the starting k
        EXPECT_NEAR(recs[i].model[0], exact, 1.0E-5 * exact) << "within ten times EPS";
    }
    EXPECT_NE(console_.find("\r\nPARMS:  2.0000E-02"), std::string::npos) << console_;
}

TEST_F(Fit, OneRateConstantFromItsDecay) {
    // Observations exp(-0.01 t) at t = 10 ... 100, weight 1, from k = 0.02 (derivative step 1.0E-4).
    // The steps of the method in exact arithmetic lead to 0.0063117, 0.0095610, 0.0099949; the
    // next one is below the derivative step. The forward difference over the 0.5 % step carries the
    // solver's error (EPS 1.0E-6) some hundredfold, so the path is checked to 1.0E-3 relative.
    std::vector<std::string> minutes;
    for (int k = 1; k <= 10; ++k) minutes.push_back(std::to_string(10 * k));
    Lines in = {"OPT DECAY", "FIT OF K", "EPS=1E-6", "NOSHOWT", ".", "K(R1) 0.02", ""};
    const Lines r = decayRun("R1", minutes);
    in.insert(in.end(), r.begin(), r.end());
    in.insert(in.end(), {"*END", ".END"});
    ASSERT_EQ(fit(in), -1) << stopText_ << console_;
    const std::vector<double> path = {0.0063117, 0.0095610, 0.0099949};
    ASSERT_EQ(trials.size(), path.size());
    for (std::size_t i = 0; i < path.size(); ++i) EXPECT_NEAR(trials[i], path[i], 1.0E-3 * path[i]) << "step " << i + 1;
    EXPECT_EQ(state().opt.ITER, 4);
    EXPECT_NEAR(state().fit.PBEST(1), 0.0099949, 1.0E-3 * 0.0099949);
    EXPECT_EQ(state().fit.PARM(1), state().fit.PBEST(1)) << "the last integrated accepted value stands";
    const Lines l = listing();
    EXPECT_EQ(l.back(), " PARMS LESS THAN CHANGE USED TO CALCULATE DERIVATIVES.");
}

}  // namespace
}  // namespace kivo::testing
