// Tests of OPTSAV and OPTSV1 in process: the calls the integration makes (OPTSAV, then OPTSV1 at T0
// and at every time it asks for), with concentrations set by the test at each of those times.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "opt_rig.hpp"

namespace kivo::testing {
namespace {

// Observation records of weight 1 on species 1, channel 1, without model values.
std::vector<Obs> points(const std::vector<float>& times) {
    std::vector<Obs> r;
    for (const float t : times) r.push_back({1, 1, t, 0.5F * t, 1.0F, {}});
    return r;
}

class Recording : public OptTest {
protected:
    // A pass over the runs' records: the input file on channel 8, the output on channel 7.
    void pass(std::int16_t indopt, const std::vector<std::vector<Obs>>& runs) {
        OptimizerControl& oc = state().opt;
        oc.INDOPT = indopt;
        oc.IRUN = 0;
        oc.NRUN = static_cast<std::int16_t>(runs.size());
        std::vector<Obs> all;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            oc.NDATA(static_cast<int>(r + 1)) = static_cast<std::int16_t>(runs[r].size());
            all.insert(all.end(), runs[r].begin(), runs[r].end());
        }
        writeObservations("IN.TMP", all);
        ASSERT_TRUE(io::openRecord(8, "IN.TMP", io::RecordOpen::ReadExisting));
        ASSERT_TRUE(io::openRecord(7, "OUT.TMP", io::RecordOpen::WriteFromStart));
        state().model.NSPEC = 2;
    }

    // One run's integration from t0 as INT drives the recording: the times at which OPTSV1 was
    // called, species 1 at x1(t) and species 2 at 10 x1(t). With failAfter = n the solver fails
    // after the n-th call, at the time `failAt`.
    std::vector<float> integrate(float t0, const std::function<float(float)>& x1, int failAfter = -1,
                                 float failAt = 0.0F) {
        ProgramState& ps = state();
        RunControl& rc = ps.run;
        std::vector<float> calls;
        const int stop = run([&] {
            OPTSAV();
            rc.ABORT = false;
            rc.T = t0;
            ps.model.TPRINT = t0;
            for (int n = 0; n < 100; ++n) {
                if (n == failAfter) {
                    rc.ABORT = true;
                    rc.T = failAt;
                }
                ps.model.X(1) = x1(rc.T);
                ps.model.X(2) = 10.0F * x1(rc.T);
                calls.push_back(rc.T);
                OPTSV1();
                if (ps.model.TPRINT > rc.TEND) return;
                rc.T = ps.model.TPRINT;
            }
            ADD_FAILURE() << "the integration never ends";
        });
        EXPECT_EQ(stop, -1) << stopText_;
        return calls;
    }

    static std::vector<Obs> output() {
        io::close(7);
        return observations("OUT.TMP");
    }
};

float decay(float t) { return std::exp(-0.01F * t); }

TEST_F(Recording, ModelValuesAtTheObservationTimes) {
    // Run 1 from T0 = 0: two channels, two records at 20; run 2 starts at its first observation.
    std::vector<Obs> run1 = {{1, 1, 10.0F, 0.9F, 1.0F, {}}, {1, 1, 20.0F, 0.8F, 2.0F, {}},
                             {2, 2, 20.0F, 8.0F, 3.0F, {}}, {1, 1, 30.0F, 0.7F, 4.0F, {}}};
    std::vector<Obs> run2 = {{1, 2, 5.0F, 9.0F, 1.0F, {}}, {1, 2, 5.3F, 9.5F, 1.0F, {}}};
    pass(-1, {run1, run2});
    EXPECT_EQ(integrate(0.0F, decay), (std::vector<float>{0.0F, 10.0F, 20.0F, 30.0F}));
    // After the last record: TEND at the last observation, TPRINT one minute on.
    EXPECT_EQ(state().run.TEND, 30.0F);
    EXPECT_EQ(state().model.TPRINT, 31.0F);
    EXPECT_EQ(integrate(5.0F, decay), (std::vector<float>{5.0F, 5.3F}));
    EXPECT_EQ(state().opt.IRUN, 2);
    const std::vector<Obs> out = output();
    ASSERT_EQ(out.size(), 6U);
    const float model[] = {decay(10.0F), decay(20.0F), 10.0F * decay(20.0F), decay(30.0F), 10.0F * decay(5.0F),
                           10.0F * decay(5.3F)};
    std::vector<Obs> in = run1;
    in.insert(in.end(), run2.begin(), run2.end());
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].channel, in[i].channel);
        EXPECT_EQ(out[i].species, in[i].species);
        EXPECT_EQ(out[i].time, in[i].time);
        EXPECT_EQ(out[i].observed, in[i].observed);
        EXPECT_EQ(out[i].weight, in[i].weight);
        EXPECT_EQ(out[i].model, std::vector<float>{model[i]});
    }
}

TEST_F(Recording, DerivativePassAppendsItsValue) {
    std::vector<Obs> in = {{1, 1, 10.0F, 0.9F, 1.0F, {0.1F, 0.2F}}, {1, 1, 20.0F, 0.8F, 1.0F, {0.3F, 0.4F}}};
    pass(2, {in});
    integrate(0.0F, decay);
    const std::vector<Obs> out = output();
    ASSERT_EQ(out.size(), 2U);
    EXPECT_EQ(out[0].model, (std::vector<float>{0.1F, 0.2F, decay(10.0F)}));
    EXPECT_EQ(out[1].model, (std::vector<float>{0.3F, 0.4F, decay(20.0F)}));
}

TEST_F(Recording, SolverFailureGivesTheRestOfTheRunWeightZero) {
    // The solver fails at 25 on the way to the third of five observations; the pass goes on.
    pass(-1, {points({10, 20, 30, 40, 50}), points({10})});
    EXPECT_EQ(integrate(0.0F, decay, 3, 25.0F), (std::vector<float>{0.0F, 10.0F, 20.0F, 25.0F}));
    EXPECT_GT(state().model.TPRINT, state().run.TEND) << "the run's integration ends";
    EXPECT_EQ(state().run.TEND, 25.0F);
    EXPECT_EQ(integrate(0.0F, decay), (std::vector<float>{0.0F, 10.0F}));
    const std::vector<Obs> out = output();
    ASSERT_EQ(out.size(), 6U);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const bool lost = i >= 2 && i <= 4;
        EXPECT_EQ(out[i].weight, lost ? 0.0F : 1.0F);
        EXPECT_EQ(out[i].model[0], lost ? out[i].observed : decay(out[i].time));
    }
    const Lines l = listing();
    EXPECT_EQ(std::count(l.begin(), l.end(), "    3 DATA VALUES GIVEN WEIGHT OF 0 FOR THIS STEP"), 1);
}

TEST_F(Recording, RecordsOfWeightZeroArePassedOn) {
    // Weight-0 records never stop the integration, also as the run's last ones.
    std::vector<Obs> in = points({10, 20, 30, 40, 50});
    for (Obs& o : in) o.model = {7.0F};
    for (const int i : {1, 3, 4}) in[i].weight = 0.0F;
    pass(1, {in});
    EXPECT_EQ(integrate(0.0F, decay), (std::vector<float>{0.0F, 10.0F, 30.0F}));
    EXPECT_EQ(state().run.TEND, 30.0F);
    const std::vector<Obs> out = output();
    ASSERT_EQ(out.size(), 5U);
    const float second[] = {decay(10.0F), 10.0F, decay(30.0F), 20.0F, 25.0F};  // observed = 0.5 t
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i].model, (std::vector<float>{7.0F, second[i]})) << i;
}

TEST_F(Recording, RunLeftUnfinishedIsPassedOnByTheNext) {
    pass(-1, {points({10, 20, 30}), points({10})});
    ASSERT_EQ(run(OPTSAV), -1) << stopText_;
    ASSERT_EQ(run(OPTSAV), -1) << stopText_;
    const Lines l = listing();
    EXPECT_EQ(std::count(l.begin(), l.end(), "    3 DATA VALUES FROM PREVIOUS RUN GIVEN WEIGHT OF 0"), 1);
    const std::vector<Obs> out = output();
    ASSERT_EQ(out.size(), 3U);
    for (const Obs& o : out) EXPECT_EQ(o.weight, 0.0F);
}

TEST_F(Recording, Stops) {
    struct Case {
        const char* what;
        std::vector<float> times;
        float t0;
        bool openFiles;
        int runs;  // OPTSAV calls
        std::string text;
        std::string listingLine;
    };
    const Case cases[] = {
        {"observation before T0", {2}, 5.0F, true, 1, "PGM ER:  PRNT TOO BIG IN PRNTC",
         "PGM ER OPTSV1 (A). PRNT, XI=    5.00000        2.00000    "},
        {"observation before the one before it", {10, 5}, 0.0F, true, 1, "PGM ER:  PRNT TOO BIG IN PRNTC",
         "PGM ER OPTSV1 (B). PRNT, XI=    10.0000        5.00000    "},
        {"more integrations than runs", {10}, 0.0F, true, 2, "OPTSAV: MORE INTEGRATIONS IN A PASS THAN RUNS TO FIT", ""},
        {"no pass open", {10}, 0.0F, false, 1, "OPTSAV: INTEGRATION OUTSIDE A PASS OF THE FIT", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startProgram();
        begin();
        pass(-1, {points(c.times)});
        if (!c.openFiles) {
            io::close(7);
            io::close(8);
        }
        int code = -1;
        for (int r = 1; r <= c.runs && code == -1; ++r) {
            code = run([&] {
                OPTSAV();
                state().run.T = c.t0;
                state().model.TPRINT = c.t0;
                OPTSV1();
                state().run.T = state().model.TPRINT;
                OPTSV1();
            });
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(stopText_, c.text);
        if (!c.listingLine.empty()) {
            EXPECT_EQ(listing().back(), c.listingLine);
        }
    }
}

}  // namespace
}  // namespace kivo::testing
