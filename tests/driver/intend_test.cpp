// Tests of INTEND: the status file in each of its forms, scratch files, CALC.PRM, the listing.
#include "driver_rig.hpp"
#include "input/inbuf.hpp"

namespace kivo::testing {
namespace {

using Arrange = std::function<void(ProgramState&)>;

// The tests share one pattern: build the program state from fixture A, change what the case is
// about, call INTEND through run(), then look at the files, the console text and the state it
// leaves. A result of -1 stands for a normal return; the one stop tested here gives
// kFaultExitCode.
class Intend : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        fixtureA(state());
    }
    // Gives each table row a state of its own, so that flags and counts set by the row before do
    // not carry over. The console text is cleared last, because the tests compare it whole with
    // what INTEND reports. A row that needs a file to be absent removes that file itself.
    void restart() {
        startProgram();
        fixtureA(state());
        console_.clear();
    }
};

// Tracks NO2 (active species 2) at 0.125 at 123.5 min, and O3, which never rose above 0.
void twoMaxima(ProgramState& ps) {
    ModelData& md = ps.model;
    md.NMAX = 2;
    md.MAXIDX(1) = 2;
    md.MAXVAL(1) = 0.125F;
    md.TATMAX(1) = 123.5F;
    // Entry 2 gets a species and nothing else; its value and time stay as the fresh state has
    // them, and MAXIMA expects them printed as 0.0000000E+00 and 0.00.
    md.MAXIDX(2) = 3;
}

// ('MAX ',A16,1P,E16.7,0P,F10.2): the name in 16 columns, then 16 and 10 columns of numbers.
const Lines MAXIMA = {"INT OK  2", "MAX " + std::string("NO2").append(13, ' ') + "   1.2500000E-01" + "    123.50",
                      "MAX " + std::string("O3").append(14, ' ') + "   0.0000000E+00" + "      0.00"};

// The rows go from the form that outranks the others down to the plain INT OK. The first two also
// arrange what later rows need: with NERRT, ABORT and two maxima all present, only the input error
// line may appear, and ABORT drops the MAX lines.
TEST_F(Intend, StatusFileTakesTheFirstFormThatApplies) {
    struct Case {
        const char* what;
        Arrange setup;
        Lines expected;
    };
    const Case cases[] = {
        {"input errors, whatever else happened",
         [](ProgramState& ps) {
             ps.run.NERRT = 1;
             ps.run.ABORT = true;
             twoMaxima(ps);
         },
         {"INT INPUT ERROR"}},
        {"solver failure in the last calculation",
         [](ProgramState& ps) {
             ps.run.ABORT = true;
             twoMaxima(ps);
         },
         {"ABORTED -- SOLVER PROBLEM (?)"}},
        {"maxima", twoMaxima, MAXIMA},
        {"maxima with tracking switched off by a block",
         [](ProgramState& ps) {
             twoMaxima(ps);
             // The sign carries the switch and the magnitude the count, so -2 must still give "INT
             // OK  2" and both MAX lines.
             ps.model.NMAX = -2;
         },
         MAXIMA},
        {"maxima in an optimisation run",
         [](ProgramState& ps) {
             twoMaxima(ps);
             ps.run.OPTIMIZE = true;
         },
         MAXIMA},
        {"otherwise", [](ProgramState&) {}, {"INT OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        // Three rows expect the same maxima, so a file remaining from the row before would hide
        // that INTEND wrote nothing.
        fs::remove("STATUS.TMP");
        c.setup(state());
        ASSERT_EQ(run(INTEND), -1) << stopText_;
        EXPECT_EQ(fileLines("STATUS.TMP"), c.expected);
    }
    restart();
    twoMaxima(state());
    state().model.NMAX = -2;
    ASSERT_EQ(run(INTEND), -1) << stopText_;
    // INTEND also leaves the count positive in the state: -2 goes in and 2 is there afterwards.
    EXPECT_EQ(state().model.NMAX, 2);
}

// ECHO, input errors and an optimisation run are each enough to keep the listing. The last two
// rows therefore switch ECHO off and set one other condition, and the second row shows that with
// none of them the file goes.
TEST_F(Intend, ListingKeptOrDeleted) {
    struct Case {
        const char* what;
        Arrange setup;
        bool kept;
    };
    const Case cases[] = {
        {"ECHO", [](ProgramState& ps) { ps.run.ECHO = true; }, true},
        {"no ECHO", [](ProgramState& ps) { ps.run.ECHO = false; }, false},
        {"no ECHO, input errors",
         [](ProgramState& ps) {
             ps.run.ECHO = false;
             ps.run.NERRT = 2;
         },
         true},
        {"no ECHO, optimisation run",
         [](ProgramState& ps) {
             ps.run.ECHO = false;
             ps.run.OPTIMIZE = true;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        c.setup(state());
        // The listing is already open on channel 4 here. A known record in it lets a kept RUN.OUT
        // be compared whole.
        io::text(4).writeRecord("a listing line");
        ASSERT_EQ(run(INTEND), -1) << stopText_;
        // The channel must be closed in both outcomes, whether the file stays or goes.
        EXPECT_FALSE(io::isOpen(4));
        EXPECT_EQ(fs::exists("RUN.OUT"), c.kept);
        if (c.kept) {
            EXPECT_EQ(fileLines("RUN.OUT"), Lines{"a listing line"});
        }
        // Only a kept listing is announced; a deleted one must leave the console empty.
        EXPECT_EQ(console_, c.kept ? "\r\nFile = RUN.OUT created." : "");
    }
}

// Scratch files are deleted from the TMP= directory, also when it is given in the DOS form or
// left blank; missing ones are not an error and are not left behind.
TEST_F(Intend, ScratchFilesDeleted) {
    // OPTDAT0.TMP and INTOP2.TMP are created below; the other three names are the missing ones.
    const char* optFiles[] = {"OPTDAT0.TMP", "OPTDAT1.TMP", "OPTDAT2.TMP", "INTOPT.TMP", "INTOP2.TMP"};
    struct Case {
        const char* what;
        // The directory as the program is given it; dir names the same place in the form the
        // test's own file calls use, "scr" for "scr\\".
        const char* tmpdir;
        const char* dir;
    };
    for (const Case& c : {Case{"blank TMP=", "", "."}, Case{"TMP= in the DOS form", "scr\\", "scr"}}) {
        SCOPED_TRACE(c.what);
        restart();
        fs::create_directories(c.dir);
        const std::string d = std::string(c.dir) + "/";
        ProgramState& ps = state();
        ps.files.TMPDIR = c.tmpdir;
        // Photolysis sets under light that does not vary release ABSQY.TMP, and OPTIMIZE releases
        // the optimisation's files. The second half of the test takes these conditions away.
        ps.model.NPHOTK = 2;
        ps.run.OPTIMIZE = true;
        writeFile(d + "ABSQY.TMP", "\xFC");
        writeFile(d + "OPTDAT0.TMP", "x");
        writeFile(d + "INTOP2.TMP", "x");
        ps.model.NVCO = 1;
        // Unlike the other scratch files, VCO.TMP is still open when INTEND starts, so it has to
        // be closed as well as deleted.
        ASSERT_TRUE(io::openRecord(11, d + "VCO.TMP", io::RecordOpen::WriteFromStart));
        ASSERT_EQ(run(INTEND), -1) << stopText_;
        EXPECT_FALSE(fs::exists(d + "ABSQY.TMP"));
        for (const char* f : optFiles) EXPECT_FALSE(fs::exists(d + f)) << f;
        EXPECT_FALSE(fs::exists(d + "VCO.TMP"));
        EXPECT_FALSE(io::isOpen(11));
        // INTEND replaces a blank directory in the state itself by the current one in DOS form.
        if (std::string(c.tmpdir).empty()) {
            EXPECT_EQ(ps.files.TMPDIR, ".\\");
        }
    }

    // The absorption data stay with varying light or without photolysis sets, and the
    // optimisation's files outside an optimisation run.
    for (const bool varyingLight : {true, false}) {
        SCOPED_TRACE(varyingLight);
        restart();
        writeFile("ABSQY.TMP", "\xFC");
        writeFile("OPTDAT1.TMP", "x");
        // Each pass leaves one reason to keep ABSQY.TMP: varying light with one photolysis set, or
        // fixed light with none. OPTIMIZE is not set in either, which keeps OPTDAT1.TMP.
        state().run.VARYHV = varyingLight;
        state().model.NPHOTK = varyingLight ? 1 : 0;
        ASSERT_EQ(run(INTEND), -1) << stopText_;
        EXPECT_TRUE(fs::exists("ABSQY.TMP"));
        EXPECT_TRUE(fs::exists("OPTDAT1.TMP"));
    }
}

// The number stands in five columns, so 44 becomes three blanks and the digits. Each row starts
// from a file holding 43: finding 44 proves a write, finding 43 proves that the stored number
// survived.
TEST_F(Intend, LastCalcNumberWrittenBack) {
    struct Case {
        const char* what;
        // 0 means that no number was taken; it must not overwrite the 43.
        std::int16_t lastcalc;
        // When false, the number is held back even though LASTCALC has one to offer.
        bool update;
        const char* after;
    };
    const Case cases[] = {
        {"a number taken", 44, true, "   44\r\n"},
        {"nothing stored", 0, true, "   43\r\n"},
        {"MAX option under MUSTSAVE", 44, false, "   43\r\n"},
    };
    fs::create_directory("calcs");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        writeFile("calcs/CALC.PRM", "   43\r\n");
        state().files.CALDIR = "calcs\\";
        state().run.LASTCALC = c.lastcalc;
        state().run.PRMUPDATE = c.update;
        ASSERT_EQ(run(INTEND), -1) << stopText_;
        EXPECT_EQ(fileText("calcs/CALC.PRM"), c.after);
    }
    // With a number to write back but no CALC.PRM to take it, INTEND stops with the fault code and
    // does not create the file.
    restart();
    fs::remove("calcs/CALC.PRM");
    state().files.CALDIR = "calcs\\";
    state().run.LASTCALC = 44;
    EXPECT_EQ(run(INTEND), kFaultExitCode);
    EXPECT_FALSE(fs::exists("calcs/CALC.PRM"));
}

TEST_F(Intend, RunInputAndCsvFileClosed) {
    writeFile("RUN.INT", "HEADER\r\n");
    // FILEIN takes the file name from the input line and opens it on channel 1, so the later check
    // finds a channel that really was open.
    inputLine().LINE = "RUN.INT";
    FILEIN();
    ASSERT_TRUE(io::isOpen(1));
    state().run.CSV = true;
    ASSERT_TRUE(io::openText(7, "RUN.CSV", io::TextOpen::CreateOrReplace));
    io::text(7).writeRecord("Date  ,x");
    ASSERT_EQ(run(INTEND), -1) << stopText_;
    EXPECT_FALSE(io::isOpen(1));
    EXPECT_FALSE(io::isOpen(7));
    EXPECT_EQ(fileLines("RUN.CSV"), Lines{"Date  ,x"});
    // The listing is reported before the CSV file, each on a line of its own.
    EXPECT_EQ(console_, "\r\nFile = RUN.OUT created.\r\nFile = RUN.CSV created.");

    // Reported also when no calculation reached the CSV file.
    restart();
    // Channel 7 is not opened in this half, so the message must follow from the CSV flag and not
    // from an open file.
    state().run.CSV = true;
    ASSERT_EQ(run(INTEND), -1) << stopText_;
    EXPECT_EQ(console_, "\r\nFile = RUN.OUT created.\r\nFile = RUN.CSV created.");
}

}  // namespace
}  // namespace kivo::testing
