// Tests of OPTINI, OPTEND and the check of the line after the section, in process: the section read
// from a run input against a hand-made species list A, B, NO2, O3.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "opt_rig.hpp"

namespace kivo::testing {
namespace {

// Feeds hand-written optimisation sections to OPTINI and checks what each leaves behind: the
// control values, the listing, the console and the files OPTDAT0.TMP and INTOPT.TMP. section()
// sets the lines as the run input and calls OPTINI through run(), so a test can tell a normal
// return from a stop. SetUp prepares a single run; tests that read several sections call restart()
// before each one, so that no case sees the state or console text of the one before. The last two
// tests read no section: they fill the state by hand and call checkSectionEnd() and OPTEND()
// directly.
class Section : public OptTest {
protected:
    void SetUp() override {
        OptTest::SetUp();
        species();
    }
    // A fresh optimisation run whose model has the species A, B, NO2 and O3.
    void restart() {
        // begin() writes the run flag and the delimiters for the section, so it comes after the
        // program start, and the species go in last.
        startProgram();
        begin();
        console_.clear();
        species();
    }
    static void species() {
        state().model.NSPEC = 4;
        const char* names[] = {"A", "B", "NO2", "O3"};
        // SPNAME counts from 1, the C++ array from 0. The order fixes the species numbers the
        // observation records are checked against: A 1, B 2, NO2 3, O3 4.
        for (int i = 1; i <= 4; ++i) state().names.SPNAME(i) = names[i - 1];
    }

    // OPTINI on the given section; -1 when it returned, else the stop's exit code.
    int section(const Lines& lines) {
        input(lines);
        return run(OPTINI);
    }
};

// One run R1 observing A at 10 and 20 minutes, given the option and parameter lines before it.
Lines oneRun(Lines head) {
    // The first blank closes the options part, so head must not contain one. Then come the run
    // label, a channel with its count, FRCUNC and SENS, two times and two values; the second blank
    // ends the channel list, and "A 1.0" is the run's calculation block.
    for (const char* l : {"", "R1", "A", "2 0 0", "10 20", "0.9 0.8", "", "A 1.0", "*END"}) head.push_back(l);
    return head;
}

TEST_F(Section, OptionDefaultsAndReplacedValues) {
    struct Case {
        const char* line;
        std::int16_t maxitr;
        float flamda, minfac, minchi;
    };
    // Each row changes at most one option and still checks all four, so a row also shows that
    // setting one option leaves the defaults of the others alone.
    const Case cases[] = {
        {"", 100, 0.001F, 1.0001F, 0.0F},               // the defaults
        {"*MAXITR 7", 7, 0.001F, 1.0001F, 0.0F},
        {"*FLAMDA 0", 100, 10.0F, 1.0001F, 0.0F},       // 0: the large start
        {"*FLAMDA -1", 100, 10.0F, 1.0001F, 0.0F},      // lambda must be positive
        {"*FLAMDA 0.5", 100, 0.5F, 1.0001F, 0.0F},
        {"*MINFAC 0.5", 100, 0.001F, 1.0F, 0.0F},       // below 1: 1
        {"*MINFAC=1.5", 100, 0.001F, 1.5F, 0.0F},
        {"*MINCHI -1", 100, 0.001F, 1.0001F, 0.0F},     // negative: 0
        {"*MINCHI 0.25", 100, 0.001F, 1.0001F, 0.25F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        restart();
        // The defaults row must add no line at all. A blank line would itself end the options, and
        // the blank that oneRun() adds would then stand where the run label is expected.
        ASSERT_EQ(section(oneRun(*c.line ? Lines{c.line} : Lines{})), -1) << console_;
        const OptimizerControl& oc = state().opt;
        EXPECT_FALSE(state().run.ABORT);
        EXPECT_EQ(oc.MAXITR, c.maxitr);
        EXPECT_FLOAT_EQ(oc.FLAMDA, c.flamda);
        EXPECT_FLOAT_EQ(oc.MINFAC, c.minfac);
        EXPECT_FLOAT_EQ(oc.MINCHI, c.minchi);
        // A section without parameter lines is accepted: NPARM stays 0 and the run is not aborted.
        EXPECT_EQ(oc.NPARM, 0);
        EXPECT_FALSE(oc.SHOWFIT);
    }
}

TEST_F(Section, ParameterLinesAndTheirDefaults) {
    // The options part ends at a line whose columns 1-4 are blank, whatever stands further right.
    ASSERT_EQ(section({"*SHOWFIT", "K(R1) 2.0", "A,0.5,0.01,2,0.1", "NO2 -0.5 0 0 -1", "    IGNORED", "R1", "A",
                       "1 0 0", "10", "1", "", "*END"}),
              -1)
        << console_;
    const OptimizerControl& oc = state().opt;
    const OptimizerArrays& fa = state().fit;
    EXPECT_TRUE(oc.SHOWFIT);
    ASSERT_EQ(oc.NPARM, 3);
    struct Expected {
        const char* name;
        float parm, dparm, pmax, pmin;
    };
    // The fields after the name are value, step, PMAX and PMIN, and a 0 for step or PMAX counts as
    // not given. K(R1) gets the step 0.005 x 2.0 = 0.01; NO2 gets 0.005 x -0.5 = -0.0025 and an
    // open PMAX, but keeps its own PMIN of -1, without which its negative start would lie below
    // the default 0.
    const Expected expected[] = {
        {"K(R1)", 2.0F, 0.01F, 1.0E38F, 0.0F},   // only a value: 0.5% step, no upper bound, PMIN 0
        {"A", 0.5F, 0.01F, 2.0F, 0.1F},
        {"NO2", -0.5F, -0.0025F, 1.0E38F, -1.0F},  // the step takes the value's sign
    };
    for (int j = 1; j <= 3; ++j) {
        const Expected& e = expected[j - 1];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(fa.PNAME(j), e.name);
        EXPECT_FLOAT_EQ(fa.PARM(j), e.parm);
        EXPECT_FLOAT_EQ(fa.DPARM(j), e.dparm);
        EXPECT_FLOAT_EQ(fa.PMAX(j), e.pmax);
        EXPECT_FLOAT_EQ(fa.PMIN(j), e.pmin);
    }
    EXPECT_EQ(oc.INDOPT, 0);
    EXPECT_EQ(oc.ITER, 0);
    EXPECT_EQ(oc.NRUN, 1);
    EXPECT_EQ(state().names.RUNLAB(1), "R1");
}

TEST_F(Section, ListingOfTheOptionsAndOfARun) {
    // Set beforehand so that the check after the section shows OPTINI clearing it.
    state().run.STOREFLAG = true;
    ASSERT_EQ(section({"*MAXITR 7", "K(R1) 0.2 0.001 0.5", "A 0.5 0.01 2 0.1", "", "R1", "A", "2 0.1 0.01",
                       "10 20", "0.5 1.0", "", "*END"}),
              -1)
        << console_;
    EXPECT_FALSE(state().run.STOREFLAG) << "an optimisation run stores no calculations";
    // G12.3 under 1P: the F form from 0.1 up (with 4 trailing blanks), else 1.000E-03.
    const std::string blank4(4, ' ');
    // Lines are compared whole, so trailing blanks count. Each G12.3 field is 12 characters wide:
    // 0.5 is "   0.500" and four blanks, and 0 also takes the F form, as 0.00. The run label is
    // padded to 8 characters and the channel name to 16; the CHN WT left out of the input is
    // listed as 0.
    const Lines expected = {
        "",
        " NONLINEAR OPTIMIZATION",
        "",
        " MAXIMUM NUMBER OF ITERATIONS =    7",
        "",
        " INITIAL FLAMDA =  1.0000E-03",
        "",
        " MINIMUM FACTOR FOR CHISQR CHANGE =  1.000100",
        "",
        " MINIMUM CHISQR =    0.00" + blank4,
        "",
        "                 INIT. VALUE   MINIMUM     MAXIMUM     F. FOR DERIV",
        // PARM, PMIN, PMAX, DPARM: not the input order.
        " K(R1)           " "   0.200" + blank4 + "    0.00" + blank4 + "   0.500" + blank4 + "   1.000E-03",
        " A               " "   0.500" + blank4 + "   0.100" + blank4 + "    2.00" + blank4 + "   1.000E-02",
        "",
        " ",
        "",
        " RUN  1 LABEL = 'R1      '",
        "",
        " CHANNEL = 'A               ', FRCUNC =   0.100" + blank4 + ", SENS =   1.000E-02, CHN WT =    0.00" + blank4,
        "     TIME       VALUE        WEIGHT",
        "     10.0" + blank4 + "   0.500" + blank4 + "    385." + blank4,  // 1 / (0.05^2 + 0.01^2) = 384.615
        "     20.0" + blank4 + "    1.00" + blank4 + "    99.0" + blank4,  // 1 / (0.1^2 + 0.01^2) = 99.0099
        "",
        " Sum (wt*y^2) =   1.952E+02",  // 0.25 x 384.615 + 1 x 99.0099
        "",
        "",
        "",
        " INTEGRATIONS WITH INITIAL PARAMETERS FOLLOW:",
        "",
        " ",
    };
    EXPECT_EQ(listing(), expected);
}

TEST_F(Section, WeightsOfAChannel) {
    // Values 0.5, 1.0, 0.25; w = 1 / ((FRCUNC y)^2 + SENS^2), then scaled so that the channel's
    // sum of w y^2 is CHN WT (sum of y^2 = 1.3125).
    struct Case {
        const char* prms;
        float w[3];
    };
    // In the first row y = 0.25 gives 1 / (0.025^2 + 0.01^2) = 1379.31. In the last row the raw
    // weights are 400, 100 and 1600; their sum of w y^2 is 300, so scaling to CHN WT 1 divides
    // each by 300, giving 4/3, 1/3 and 16/3. Rows without a CHN WT keep their raw weights.
    const Case cases[] = {
        {"3 0.1 0.01", {384.615F, 99.0099F, 1379.31F}},
        {"3 0 0", {1.0F, 1.0F, 1.0F}},  // no uncertainty given: SENS 1
        {"3 0 0.5", {4.0F, 4.0F, 4.0F}},
        {"3 0 0 2", {2.0F / 1.3125F, 2.0F / 1.3125F, 2.0F / 1.3125F}},
        {"3 0.1 0 1", {4.0F / 3.0F, 1.0F / 3.0F, 16.0F / 3.0F}},  // w y^2 = 100 each before scaling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prms);
        restart();
        ASSERT_EQ(section({"", "R1", "B", c.prms, "10 20 30", "0.5 1.0 0.25", "", "*END"}), -1) << console_;
        const std::vector<Obs> recs = observations("OPTDAT0.TMP");
        ASSERT_EQ(recs.size(), 3U);
        float sum = 0.0F;
        for (int k = 0; k < 3; ++k) {
            // The tolerance is relative because the expected weights run from 1/3 to over 1000.
            EXPECT_NEAR(recs[k].weight, c.w[k], 1.0E-5F * c.w[k]) << "point " << k + 1;
            EXPECT_EQ(recs[k].species, 2);
            // OPTINI writes the records before any integration, so they end after the weight and
            // carry no model values.
            EXPECT_TRUE(recs[k].model.empty());
            sum += recs[k].weight * recs[k].observed * recs[k].observed;
        }
        // SUMWY2 must agree with the weights as written to the file, that is, after the scaling to
        // CHN WT.
        EXPECT_NEAR(state().fit.SUMWY2, sum, 1.0E-5F * sum);
    }
}

// The times "15," and "20" also show that a comma at the end of a line separates two items without
// creating an empty one, unlike "10,,20", which is an error.
TEST_F(Section, ChannelsMergedInTimeOrder) {
    // A at 10 and 20, NO2 at 15 and 20 (two values per line, over two lines); run 2 on its own.
    ASSERT_EQ(section({"K(R1) 0.02", "", "R1", "A", "2 0 0", "10 20", "1.0 0.8", "NO2", "2 0 0", "15,", "20",
                       "0.1 0.3", "", "A 1.0", "", "", "R2", "O3", "1 0 0", "5", "2", "", "*END"}),
              -1)
        << console_;
    const std::vector<Obs> recs = observations("OPTDAT0.TMP");
    ASSERT_EQ(recs.size(), 5U);
    struct Expected {
        int channel, species;
        float time, value;
    };
    // Time orders the records within a run, and at time 20 the lower channel number comes first.
    // Runs are not merged: O3 at time 5 stays behind all of run 1, and its channel number starts
    // again at 1.
    const Expected expected[] = {{1, 1, 10.0F, 1.0F}, {2, 3, 15.0F, 0.1F}, {1, 1, 20.0F, 0.8F},
                                 {2, 3, 20.0F, 0.3F}, {1, 4, 5.0F, 2.0F}};
    for (std::size_t i = 0; i < recs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recs[i].channel, expected[i].channel);
        EXPECT_EQ(recs[i].species, expected[i].species);
        EXPECT_EQ(recs[i].time, expected[i].time);
        EXPECT_EQ(recs[i].observed, expected[i].value);
        EXPECT_EQ(recs[i].weight, 1.0F);
    }
    const OptimizerControl& oc = state().opt;
    EXPECT_EQ(oc.NRUN, 2);
    // NDATA counts points, not distinct times: run 1 has the three times 10, 15 and 20 but four
    // records.
    EXPECT_EQ(oc.NDATA(1), 4);
    EXPECT_EQ(oc.NDATA(2), 1);
    EXPECT_EQ(state().model.NCHRUN(1), 2);
    EXPECT_EQ(state().model.NCHRUN(2), 1);
    EXPECT_EQ(state().names.RUNLAB(2), "R2");
    // The sum runs over both runs: with weights of 1 it is the sum of the squared values 1.0, 0.1,
    // 0.8, 0.3 and 2.0, or 5.74.
    EXPECT_FLOAT_EQ(state().fit.SUMWY2, 1.0F + 0.01F + 0.64F + 0.09F + 4.0F);
}

TEST_F(Section, CommandScript) {
    const std::string longLine = "B 0.5 !" + std::string(93, 'x');  // 100 characters
    ASSERT_EQ(longLine.size(), 100U);
    const Lines sectionLines = {"K(R1) 0.02", "", "R1", "A", "1 0 0", "10", "0.9", "", "A 1.0   ", ".TEND 100", "",
                                "R2", "B", "1 0 0", "5", "0.5", "", longLine};  // the input ends the section
    struct Case {
        const char* tmp;
        std::string script, include;
    };
    const Case cases[] = {{"", "INTOPT.TMP", "@INTOP2.TMP"}, {"tmp/", "tmp/INTOPT.TMP", "@tmp/INTOP2.TMP"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmp);
        restart();
        state().files.TMPDIR = c.tmp;
        std::filesystem::create_directories("tmp");
        ASSERT_EQ(section(sectionLines), -1) << console_;
        // After .SETDEF, each run contributes its block lines, the include line and .INT, and a
        // single .END closes the script. Trailing blanks are dropped ("A 1.0   " becomes "A 1.0"),
        // the 100-character line is copied uncut, and TMPDIR prefixes both the script's own path
        // and the name it includes.
        EXPECT_EQ(fileText(c.script), ".SETDEF\r\nA 1.0\r\n.TEND 100\r\n" + c.include + "\r\n.INT\r\n" + longLine +
                                          "\r\n" + c.include + "\r\n.INT\r\n.END\r\n");
        EXPECT_EQ(state().opt.NRUN, 2);
    }
}

TEST_F(Section, SectionErrors) {
    struct Case {
        const char* what;
        Lines lines;
        Lines console;
    };
    const Lines badData = {"<EOF> OR ERROR IN READING DATA TO FIT."};
    auto badDataAt = [&](const char* last) { return Lines{badData[0], std::string("Last record = ") + last}; };
    // Wraps the channel lines in a section with one valid parameter and the label R1, so that only
    // the lines passed in can cause the error. A case that must get as far as the block supplies
    // the blank that ends the channel list itself.
    auto run1 = [](Lines channels, Lines block = {"A 1.0"}) {
        Lines l = {"K(R1) 0.02", "", "R1"};
        l.insert(l.end(), channels.begin(), channels.end());
        l.insert(l.end(), block.begin(), block.end());
        l.push_back("*END");
        return l;
    };
    Lines manyParms;
    for (int j = 1; j <= 21; ++j) manyParms.push_back("P" + std::to_string(j) + " 1.0");
    Lines manyChannels;
    for (int c = 1; c <= 9; ++c) manyChannels.insert(manyChannels.end(), {"A", "1 0 0", "10", "1"});
    manyChannels.push_back("");
    // "Last record" names the count line even when the fault is in the data below it: "10 2x" is
    // reported as "2 0 0". It is empty when the input ends before a count line. The order of the
    // checks shows too: K(R1) 0.5 with PMAX 0.1 and PMIN 0.2 is also outside its bounds, but the
    // crossed bounds are reported.
    const Case cases[] = {
        {"end of input at the options", {"K(R1) 0.02"}, {"<EOF> ON OPT INPUT STREAM"}},
        {"value that does not read", {"K(R1) 0.0x"}, {"OPT: ERROR DECODING INIT. PARMS."}},
        {"integer option with a point", {"*MAXITR 7.5"}, {"OPT: ERROR DECODING INIT. PARMS."}},
        {"*END is a parameter here", {"*END"}, {"OPT: DPARMS, PARM, AND PMAX ALL 0"}},
        {"more than 20 parameters", manyParms, {"OPT: MORE THAN 20 PARAMETERS.  INCREASE MAXPRM"}},
        {"PMIN above PMAX", {"K(R1) 0.5 0 0.1 0.2"}, {"OPT: PMIN ABOVE PMAX FOR K(R1)"}},
        {"start above PMAX", {"K(R1) 5 0 1"}, {"OPT: INITIAL VALUE OUTSIDE PMIN, PMAX FOR K(R1)"}},
        {"start below the default PMIN 0", {"K(R1) -1"}, {"OPT: INITIAL VALUE OUTSIDE PMIN, PMAX FOR K(R1)"}},
        {"end of input at the run label", {"K(R1) 0.02", ""}, badDataAt("")},
        {"end of input at a channel name", {"K(R1) 0.02", "", "R1"}, badDataAt("")},
        {"no point count", run1({"A", "x 0 0"}), badDataAt("x 0 0")},
        {"no points", run1({"A", "0 0 0"}), badDataAt("0 0 0")},
        {"SENS missing", run1({"A", "2 0.1"}), badDataAt("2 0.1")},
        {"CHN WT does not read", run1({"A", "2 0 0 w"}), badDataAt("2 0 0 w")},
        {"data cut short", {"K(R1) 0.02", "", "R1", "A", "3 0 0", "10 20 30", "0.5"}, badDataAt("3 0 0")},
        {"data item not a number", run1({"A", "2 0 0", "10 2x", "1 1", ""}), badDataAt("2 0 0")},
        {"empty data item", run1({"A", "2 0 0", "10,,20", "1 1", ""}), badDataAt("2 0 0")},
        {"species not in the model", run1({"XYZ", "1 0 0", "10", "1", ""}), {"Channel = XYZ              not on model."}},
        {"more than 8 channels", run1(manyChannels), {"RUN R1: MORE THAN 8 CHANNELS.  INCREASE MAXOCH"}},
        {"value 0 with SENS 0", run1({"A", "2 0.1 0", "10 20", "0.5 0", ""}),
         {"RUN R1, CHANNEL = A: VALUE 0 WITH SENS 0 HAS NO WEIGHT"}},
        {"channel weight for values all 0", run1({"A", "2 0 1 2", "10 20", "0 0", ""}),
         {"RUN R1, CHANNEL = A: ALL VALUES 0, CHN WT CANNOT SCALE THEM"}},
        {"times not ascending", run1({"NO2", "3 0 0", "10 30 20", "1 1 1", ""}),
         {"RUN R1, CHANNEL = NO2: TIMES NOT ASCENDING"}},
        {".INT among the block lines", run1({"A", "1 0 0", "10", "1", ""}, {"A 1.0", ".INT"}),
         {"RUN R1: .INT OR .END AMONG THE RDCKC LINES: .INT"}},
        {".INTAPND among the block lines", run1({"A", "1 0 0", "10", "1", ""}, {".INTAPND 5"}),
         {"RUN R1: .INT OR .END AMONG THE RDCKC LINES: .INTAPND 5"}},
        {".END among the block lines", run1({"A", "1 0 0", "10", "1", ""}, {".END"}),
         {"RUN R1: .INT OR .END AMONG THE RDCKC LINES: .END"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        const ProgramState& ps = state();
        // Faults in the input make OPTINI return normally with ABORT set; they do not stop the
        // program as the record limits do.
        ASSERT_EQ(section(c.lines), -1) << stopText_;
        EXPECT_TRUE(ps.run.ABORT);
        EXPECT_EQ(consoleLines(), c.console);
        // Units 7 and 12 must be closed on every one of these error paths, however far the section
        // had been read.
        EXPECT_FALSE(io::isOpen(7));
        EXPECT_FALSE(io::isOpen(12));
    }
}

TEST_F(Section, StopsAtTheRecordLimits) {
    // Builds a channel of n points at t0, t0 + 1 and so on, each with the value 1 and no
    // uncertainty given.
    auto channel = [](int n, float t0) {
        Lines l = {"A", std::to_string(n) + " 0 0"};
        std::string times, values;
        for (int k = 0; k < n; ++k) {
            times += std::to_string(t0 + static_cast<float>(k)) + " ";
            values += "1 ";
        }
        l.push_back(times);
        l.push_back(values);
        return l;
    };
    Lines manyRuns = {"K(R1) 0.02", ""};
    for (int r = 1; r <= 51; ++r) manyRuns.insert(manyRuns.end(), {"R" + std::to_string(r), "A", "1 0 0", "10", "1", "", "A 1.0", ""});
    Lines manyTimes = {"K(R1) 0.02", "", "R1"};
    // Both channels keep within the 80 points allowed per channel. The second one's time 100 is
    // not among 1 to 80, so only the merged run reaches 81 times.
    for (const Lines& ch : {channel(80, 1.0F), channel(1, 100.0F)}) manyTimes.insert(manyTimes.end(), ch.begin(), ch.end());
    manyTimes.insert(manyTimes.end(), {"", "A 1.0", "*END"});
    struct Case {
        const char* what;
        Lines lines;
        const char* text;
    };
    // "81 0 0" needs no data lines after it, because the count is refused before any data is read.
    const Case cases[] = {
        {"a 51st run", manyRuns, "INCREASE MAXRUN"},
        {"81 points in a channel", {"K(R1) 0.02", "", "R1", "A", "81 0 0"}, "INCREASE MAXTIM"},
        {"a run without channels", {"K(R1) 0.02", "", "R1", ""}, "NO CHANNELS, THIS RUN"},
        {"81 observation times in a run", manyTimes, "TOO MANY TIMES/RUN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        // Here 0 is the exit code of a stop; a normal return would give -1.
        EXPECT_EQ(section(c.lines), 0);
        EXPECT_EQ(stopText_, c.text);
    }
}

TEST_F(Section, FilesOfAnEarlierFitRemovedWithoutFollowingLinks) {
    namespace fs = std::filesystem;
    fs::create_directories("tmp");
    fs::create_directories("log");
    state().files.TMPDIR = "tmp/";
    state().files.LOGDIR = "log/";
    writeFile("victim.txt", "keep me");
    for (const char* f : {"OPTDAT1.TMP", "OPTDAT2.TMP", "INTOP2.TMP"}) writeFile(std::string("tmp/") + f, "old");
    writeFile("log/OPT.CMD", "STOP\r\n");
    // Links planted where the section writes its files.
    fs::create_symlink("../victim.txt", "tmp/OPTDAT0.TMP");
    // A link's relative target is resolved from the link's own directory, so "../victim.txt" in
    // tmp/ means the file written above. Writing through either link would change its text.
    fs::create_symlink("../victim.txt", "tmp/INTOPT.TMP");
    ASSERT_EQ(section(oneRun({"K(R1) 0.02"})), -1) << console_;
    EXPECT_EQ(fileText("victim.txt"), "keep me");
    for (const char* f : {"OPTDAT0.TMP", "INTOPT.TMP"}) {
        // is_regular_file() follows links and would also be true for a link to victim.txt, so the
        // link itself has to be ruled out separately.
        EXPECT_FALSE(fs::is_symlink(std::string("tmp/") + f)) << f;
        EXPECT_TRUE(fs::is_regular_file(std::string("tmp/") + f)) << f;
    }
    for (const char* f : {"tmp/OPTDAT1.TMP", "tmp/OPTDAT2.TMP", "tmp/INTOP2.TMP", "log/OPT.CMD"})
        EXPECT_FALSE(fs::exists(f)) << f;
}

TEST_F(Section, ScratchFileThatCannotBeMadeIsAFault) {
    // A directory of the script's name can be neither removed nor written through.
    std::filesystem::create_directories("INTOPT.TMP");
    // A file that cannot be created ends the program with the fault code, unlike an input error,
    // which only sets ABORT.
    EXPECT_EQ(section(oneRun({"K(R1) 0.02"})), kFaultExitCode);
    EXPECT_NE(stopText_.find("cannot create the scratch file"), std::string::npos) << stopText_;
}

TEST_F(Section, LineAfterTheSection) {
    struct Case {
        bool endset, endinp;
        std::int16_t nerr;
        bool abort;
        Lines console;
    };
    // The two failures are recorded differently: input that ends without .END adds one to NERR and
    // leaves ABORT clear, while a calculation block sets ABORT and leaves NERR at 0.
    const Case cases[] = {
        {true, false, 0, false, {}},  // ".END": the fit starts
        {false, true, 1, false, {"OPT: INPUT ENDS AFTER THE SECTION, .END MISSING: NOTHING FITTED."}},
        {false, false, 0, true, {"OPT: CALCULATION BLOCK AFTER THE OPTIMIZATION SECTION.  .END MUST FOLLOW IT."}},
    };
    // No section is read here, so clearing the console and setting these four fields is enough to
    // separate the cases.
    for (const Case& c : cases) {
        console_.clear();
        RunControl& rc = state().run;
        rc.ENDSET = c.endset;
        rc.ENDINP = c.endinp;
        rc.NERR = 0;
        rc.ABORT = false;
        checkSectionEnd();
        EXPECT_EQ(rc.NERR, c.nerr);
        EXPECT_EQ(rc.ABORT, c.abort);
        EXPECT_EQ(consoleLines(), c.console);
    }
}

TEST_F(Section, StatusLinesOfTheFit) {
    ProgramState& ps = state();
    ps.opt.NPARM = 2;
    ps.opt.CHISQR = 1.5E-3F;
    ps.fit.PNAME(1) = "K(R1)";
    ps.fit.PNAME(2) = "LONGPARAMETER";
    // The values of the last accepted pass, not a proposal that was never integrated.
    ps.fit.PBEST(1) = 0.02F;
    ps.fit.PBEST(2) = -123.456F;
    // Differs from PBEST(1) so that a status line taken from PARM would show 5.0000E-01 and fail.
    ps.fit.PARM(1) = 0.5F;
    // Unit 4 is pointed at a file of the test's own, and closed again after OPTEND() so that the
    // lines are complete on disk before they are read back.
    io::close(4);
    ASSERT_TRUE(io::openText(4, "STATUS.TMP", io::TextOpen::CreateOrReplace));
    OPTEND();
    io::close(4);
    // Names are cut or padded to 8 characters, so LONGPARAMETER becomes LONGPARA, and each value
    // fills 12 columns with four decimals: -123.456 is rounded to -1.2346E+02.
    EXPECT_EQ(fileLines("STATUS.TMP"), (Lines{"OPT OK   2   1.500E-03", "K(R1)     2.0000E-02", "LONGPARA -1.2346E+02"}));
}

}  // namespace
}  // namespace kivo::testing
