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

    // The main loop of an optimisation run over the input; -1 when the fit ended, else the exit
    // code of the stop.
    int fit(const Lines& lines) {
        input(lines);
        return run([] {
            RunControl& rc = state().run;
            MODL();
            OPTINI();
            if (rc.ABORT) return;
            for (;;) {
                RDCKC();
                if (rc.ENDINP) return;
                if (rc.ENDSET) {
                    INTOPT();
                    if (state().opt.INDOPT == -3) return;
                    continue;
                }
                INTPRP();
                INT();
            }
        });
    }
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
    ASSERT_EQ(fit(in), -1) << stopText_ << console_;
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
        EXPECT_NEAR(recs[i].model[0], exact, 2.0E-5 * exact);
    }
    EXPECT_NE(console_.find("\r\nPARMS:  2.0000E-02"), std::string::npos) << console_;
    EXPECT_EQ(fileLines("INTOP2.TMP"), Lines{"K(R1)             2.0000E-02"});
}

}  // namespace
}  // namespace kivo::testing
