// PLOT on hand-written observation files: the lines of the plot specification, channel by channel
// and run by run, the points a solver failure took out of the fit, and the channel-count stop.
#include <string>
#include <vector>

#include "../optimisation/opt_rig.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"

namespace kivo::testing {
namespace {

class Plot : public OptTest {
protected:
    // Species 1 A, 2 NO2 (3 characters), 3 LONGSPECIESNAME1 (16).
    void SetUp() override {
        OptTest::SetUp();
        ProgramState& ps = state();
        const char* names[] = {"A", "NO2", "LONGSPECIESNAME1"};
        for (int i = 1; i <= 3; ++i) ps.names.SPNAME(i) = names[i - 1];
    }
    // A run of the fit: its label, its channel count and its records.
    void addRun(const char* label, int channels, int records) {
        OptimizerControl& oc = state().opt;
        ++oc.NRUN;
        state().names.RUNLAB(oc.NRUN) = label;
        state().model.NCHRUN(oc.NRUN) = static_cast<std::int16_t>(channels);
        oc.NDATA(oc.NRUN) = static_cast<std::int16_t>(records);
    }
};

const std::string B16(16, ' ');

TEST_F(Plot, OneSetPerObservedChannelOfEveryRun) {
    // Run R1: two channels observed at 10, 15 and 20 minutes, in time order as the fit keeps them.
    // Run LONGRUN1: channel 2 has no records; a solver failure gave the last record of channel 1
    // and every record of channel 3 weight 0 (the observed value then stands as the model value).
    addRun("R1", 2, 4);
    addRun("LONGRUN1", 3, 4);
    writeObservations("OPTDAT1.TMP", {{1, 2, 10.0F, 0.5F, 1.0F, {0.51F}},
                                      {2, 1, 15.0F, 2.0F, 1.0F, {1.875F}},
                                      {1, 2, 20.0F, 0.25F, 2.0F, {0.2475F}},
                                      {2, 1, 20.0F, 1.5F, 1.0F, {1.4F}},
                                      {1, 3, 0.0F, 1.0E-3F, 1.0F, {1.0E-3F}},
                                      {3, 1, 0.0F, 125.0F, 0.0F, {125.0F}},
                                      {1, 3, 30.0F, 2.5E-4F, 0.0F, {2.5E-4F}},
                                      {3, 1, 30.0F, 100.0F, 0.0F, {100.0F}}});
    writeFile("RUN.KRT", std::string(3000, 'x') + "\r\n");  // a longer file of the same name goes
    ASSERT_EQ(run(PLOT), -1) << stopText_;

    const std::string no2 = "NO2" + std::string(13, ' ');
    const Lines expected = {
        "#TITLE OPT RUN (01/02/03 (04:05))", "#XLABEL Time", "#YLABEL Conc", "#NOXLIM",
        // run 1, channel 1: the set label from column 3, the species name with its trailing blanks
        "", "* R1 " + no2, "A R1 " + no2, "  1.000E+01  5.000E-01", "  2.000E+01  2.500E-01", "",
        "1 Fits", "  1.000E+01  5.100E-01", "  2.000E+01  2.475E-01",
        // run 1, channel 2
        "", "* R1 A" + std::string(15, ' '), "A R1 A" + std::string(15, ' '), "  1.500E+01  2.000E+00",
        "  2.000E+01  1.500E+00", "", "1 Fits", "  1.500E+01  1.875E+00", "  2.000E+01  1.400E+00",
        // run 2, channel 1: both points observed, the one of weight 0 without a model value
        "", "* LONGRUN1 LONGSPECIESNAME1", "A LONGRUN1 LONGSPECIESNAME1", "  0.000E+00  1.000E-03",
        "  3.000E+01  2.500E-04", "", "1 Fits", "  0.000E+00  1.000E-03",
        // run 2, channel 3: nothing fitted, no model curve
        "", "* LONGRUN1 A" + std::string(15, ' '), "A LONGRUN1 A" + std::string(15, ' '), "  0.000E+00  1.250E+02",
        "  3.000E+01  1.000E+02", ""};
    EXPECT_EQ(fileLines("RUN.KRT"), expected);
    EXPECT_EQ(("* R1 " + no2).size(), 21U) << "asterisk, blank, 2, blank, 16";

    EXPECT_EQ(listing().back(), "File = RUN.KRT created.");
    const Lines con = consoleLines();
    ASSERT_GE(con.size(), 2U);
    EXPECT_EQ(Lines(con.end() - 2, con.end()), (Lines{"File = RUN.KRT created.", ""})) << "not overprinted";
    EXPECT_FALSE(io::isOpen(chan::FITPOINTS));
    EXPECT_FALSE(io::isOpen(chan::FITPLOT));
}

TEST_F(Plot, ObservationFileInTheScratchDirectory) {
    fs::create_directories("tmp");
    state().files.TMPDIR = "tmp/";
    addRun("R", 1, 1);
    writeObservations("tmp/OPTDAT1.TMP", {{1, 1, 5.0F, 1.0F, 1.0F, {1.0F}}});
    ASSERT_EQ(run(PLOT), -1) << stopText_;
    const Lines l = fileLines("RUN.KRT");
    ASSERT_EQ(l.size(), 4U + 7U);
    EXPECT_EQ(l.back(), "  5.000E+00  1.000E+00");
}

TEST_F(Plot, RecordOfAChannelBeyondTheRunsChannels) {
    addRun("R1", 1, 1);
    addRun("R2", 2, 2);
    writeObservations("OPTDAT1.TMP",
                      {{1, 1, 5.0F, 1.0F, 1.0F, {1.0F}}, {2, 1, 5.0F, 1.0F, 1.0F, {1.0F}}, {3, 1, 6.0F, 1.0F, 1.0F, {1.0F}}});
    EXPECT_EQ(run(PLOT), 0);
    EXPECT_EQ(stopText_, "PLOT ERROR:  J > NC");
}

TEST_F(Plot, MissingOrShortObservationFile) {
    addRun("R1", 1, 2);
    EXPECT_EQ(run(PLOT), kFaultExitCode) << "no file";
    writeObservations("OPTDAT1.TMP", {{1, 1, 5.0F, 1.0F, 1.0F, {1.0F}}});
    EXPECT_EQ(run(PLOT), kFaultExitCode) << "one record of two";
}

}  // namespace
}  // namespace kivo::testing
