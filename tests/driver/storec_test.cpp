// Tests of STOREC and CSVFILE: calc numbers and CALC.PRM, the calc logs, calc file headers,
// appending, and the stops.
#include "driver_rig.hpp"

namespace kivo::testing {
namespace {

class Storec : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        prepare();
    }
    // A stored calculation of fixture A; what a header section with SAVE leaves.
    static void prepare() {
        fixtureA(state());
        state().run.STOREFLAG = true;
    }
    // One stored calculation as the main loop makes it: STOREC, then the files closed.
    int storeOne() {
        const int code = run(STOREC);
        io::close(7);
        io::close(8);
        return code;
    }
    static std::string calcPrm() { return fileText("CALC.PRM"); }
    // A case of a table starts a new program with no calc files, CALC.PRM or CALC.LOG of earlier cases.
    void freshCase() {
        startProgram();
        prepare();
        console_.clear();
        for (const auto& e : fs::directory_iterator(".")) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("CALC") && (name.size() == 12 || name == "CALC.PRM" || name == "CALC.LOG"))
                fs::remove(e.path());
        }
    }
};

TEST_F(Storec, FirstNumberFromCalcPrm) {
    struct Case {
        const char* what;
        const char* content;  // nullptr: no CALC.PRM
        int number;
        const char* console;
    };
    const Case cases[] = {
        {"missing file", nullptr, 1, "\r\nCALC.PRM Initialized."},
        {"empty file", "", 1, "\r\nCALC.PRM Initialized."},
        {"only blank lines", "\r\n   \r\n", 1, "\r\nCALC.PRM Initialized."},
        {"as INTEND writes it", "   42\r\n", 43, ""},
        {"first item of several", "  42,7 comment\r\n", 43, ""},
        {"after blank lines, signed", "\r\n\r\n +9/\r\n", 10, ""},
        {"negative", "-5\r\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshCase();
        if (c.content != nullptr) writeFile("CALC.PRM", c.content);
        const int code = storeOne();
        if (c.number < 1) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(console_, "\r\nBad Calc data (CDT) number =      -4");
            continue;
        }
        EXPECT_EQ(code, -1) << stopText_;
        EXPECT_EQ(state().run.CALCNO, c.number);
        EXPECT_EQ(state().run.LASTCALC, c.number);
        EXPECT_EQ(console_, c.console);
        EXPECT_EQ(calcPrm(), " " + std::string(4 - std::to_string(c.number).size(), ' ') +
                                 std::to_string(c.number) + "\r\n");
    }
}

TEST_F(Storec, CalcPrmThatDoesNotStartWithAnIntegerIsAFault) {
    for (const char* content : {"abc\r\n", "4.5\r\n", ",5\r\n", "99999\r\n"}) {
        SCOPED_TRACE(content);
        startProgram();
        prepare();
        writeFile("CALC.PRM", content);
        EXPECT_EQ(storeOne(), kFaultExitCode);
    }
}

// Each number is written to CALC.PRM as it is handed out: a later header section, a run that
// ends abnormally (exit code 2 after ".END") and the next run all go on from there.
TEST_F(Storec, NumbersAreRegisteredAsTheyAreHandedOut) {
    fs::create_directory("calcs");
    writeFile("MODELING.PRM", "");
    const auto section = [] {
        setRunDefaults(state().run);
        prepare();
        state().files.CALDIR = "calcs\\";
    };
    writeFile("calcs/CALC.PRM", "   42\r\n");
    section();
    ASSERT_EQ(storeOne(), -1) << stopText_;
    EXPECT_EQ(fileText("calcs/CALC.PRM"), "   43\r\n");
    ASSERT_EQ(storeOne(), -1) << stopText_;
    EXPECT_EQ(state().run.CALCNO, 44);
    EXPECT_EQ(fileText("calcs/CALC.PRM"), "   44\r\n");
    EXPECT_TRUE(fs::exists("calcs/CALC0043.CDT"));
    EXPECT_TRUE(fs::exists("calcs/CALC0044.CDT"));

    section();  // a second header section reads CALC.PRM again
    ASSERT_EQ(storeOne(), -1) << stopText_;
    EXPECT_EQ(state().run.CALCNO, 45);
    EXPECT_EQ(fileText("calcs/CALC.PRM"), "   45\r\n");

    startProgram();  // the next run, with no end-of-run steps after this one
    section();
    ASSERT_EQ(storeOne(), -1) << stopText_;
    EXPECT_EQ(state().run.CALCNO, 46);
    EXPECT_EQ(fileText("calcs/CALC.PRM"), "   46\r\n");
}

// The MAX option under MUSTSAVE stores scratch calculations without touching CALC.PRM.
TEST_F(Storec, MaxRunUnderMustsaveLeavesCalcPrmAlone) {
    writeFile("CALC.PRM", "   42\r\n");
    state().run.PRMUPDATE = false;
    ASSERT_EQ(storeOne(), -1) << stopText_;
    ASSERT_EQ(storeOne(), -1) << stopText_;
    EXPECT_EQ(state().run.CALCNO, 44);
    EXPECT_TRUE(fs::exists("CALC0044.CDT"));
    EXPECT_EQ(calcPrm(), "   42\r\n");
    ASSERT_EQ(run(INTEND), -1) << stopText_;
    EXPECT_EQ(calcPrm(), "   42\r\n");

    // An empty CALC.PRM receives its first line all the same.
    startProgram();
    prepare();
    writeFile("CALC.PRM", "");
    state().run.PRMUPDATE = false;
    ASSERT_EQ(storeOne(), -1) << stopText_;
    EXPECT_EQ(state().run.CALCNO, 1);
    EXPECT_EQ(calcPrm(), "    0\r\n");
}

TEST_F(Storec, CalcLogListingAndCalcListLines) {
    writeFile("CALC.PRM", "  999\r\n");
    fs::create_directory("logs");
    state().files.LOGDIR = "logs\\";
    writeFile("RUNS.EXT", "Created by INT: 01/01/03 (00:00)\r\n.\r\n3  1\r\n");
    state().files.EXTFILE = "RUNS.EXT";
    ASSERT_EQ(storeOne(), -1) << stopText_;
    state().names.TITLE.setSub(1, 64, "ABCDEFGHIJ");
    ASSERT_EQ(storeOne(), -1) << stopText_;

    const std::string title48 = state().names.TITLE.str().substr(0, 48);
    EXPECT_EQ(fileLines("logs/CALC.LOG"),
              (Lines{"1000 " + std::string("TEST RUN, \"QUOTED\"").append(30, ' ') + " KIVO77   01/02/03 (04:05)",
                     "1001 " + title48 + " KIVO77   01/02/03 (04:05)"}));
    // A name of 8 characters without a blank runs into a 4-digit number.
    EXPECT_EQ(fileLines("RUNS.EXT"),
              (Lines{"Created by INT: 01/01/03 (00:00)", ".", "3  1", "TEST RUN1000", "ABCDEFGH1001"}));
    EXPECT_EQ(console_,
              "\r\nCalcNo for \"TEST RUN\" logged in file = RUNS.EXT"
              "\r\nCalcNo for \"ABCDEFGH\" logged in file = RUNS.EXT");
    EXPECT_EQ(listing(), (Lines{"", " -- THIS WILL BE STORED AS CALC NO. 1000", "", " -- THIS WILL BE STORED AS CALC NO. 1001"}));
}

TEST_F(Storec, CalcDataHeaderWithoutOptionalChannels) {
    writeFile("CALC.PRM", "    6\r\n");
    ProgramState& ps = state();
    ps.run.NSAVSS = 9;  // more than there are: all steady-state species are stored
    ASSERT_EQ(storeOne(), -1) << stopText_;
    EXPECT_EQ(ps.run.LCSAVE, 15);
    RecordEncoder e;
    e.i2(1).i2(7).end();
    e.chars(ps.names.TITLE.str(), 80).chars("KIVO77", 16).end();
    e.i2(14);
    for (int i = 3; i <= 15; ++i) e.chars(ps.names.SPNAME(i).str(), 16);
    e.chars("STEPS", 16).end();
    EXPECT_EQ(fileBytes("CALC0007.CDT"), e.bytes());
    EXPECT_FALSE(fs::exists("CALC0007.RDT"));
}

// A calc number handed out again (CALC.PRM missing, reset, or behind the files in CAL=) must not
// replace a stored calculation: the next number whose files do not exist is taken, and said so.
TEST_F(Storec, ANumberWhoseFilesExistIsNotReplaced) {
    struct Case {
        const char* what;
        const char* prm;  // nullptr: no CALC.PRM
        std::vector<std::string> existing;
        int number;
        Lines listing;
        const char* console;
    };
    const Case cases[] = {
        {"a calc data file", "   42\r\n", {"CALC0043.CDT"}, 44,
         {"", " -- CALC NO.   43 IS STORED ALREADY: NOT REPLACED.", "", " -- THIS WILL BE STORED AS CALC NO.   44"},
         "\r\nCALC NO.   43 IS STORED ALREADY: NOT REPLACED.\r\n"},
        {"CALC.PRM missing, text and rate files", nullptr, {"CALC0001.CDA", "CALC0002.RDT", "CALC0004.CDT"}, 3,
         {"", " -- CALC NOS.    1 TO    2 ARE STORED ALREADY: NOT REPLACED.", "",
          " -- THIS WILL BE STORED AS CALC NO.    3"},
         "\r\nCALC.PRM Initialized.\r\nCALC NOS.    1 TO    2 ARE STORED ALREADY: NOT REPLACED.\r\n"},
        {"CALC.PRM reset to 0", "    0\r\n", {"CALC0001.CDT"}, 2,
         {"", " -- CALC NO.    1 IS STORED ALREADY: NOT REPLACED.", "", " -- THIS WILL BE STORED AS CALC NO.    2"},
         "\r\nCALC NO.    1 IS STORED ALREADY: NOT REPLACED.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshCase();
        if (c.prm != nullptr) writeFile("CALC.PRM", c.prm);
        for (const std::string& name : c.existing) writeFile(name, "stored earlier");
        ASSERT_EQ(storeOne(), -1) << stopText_;
        EXPECT_EQ(state().run.CALCNO, c.number);
        EXPECT_EQ(state().run.LASTCALC, c.number);
        for (const std::string& name : c.existing) EXPECT_EQ(fileText(name), "stored earlier") << name;
        const std::string digits = std::to_string(c.number + 10000).substr(1);
        EXPECT_EQ(fileRecords("CALC" + digits + ".CDT").size(), 3U);
        EXPECT_EQ(calcPrm(), " " + std::string(4 - std::to_string(c.number).size(), ' ') + std::to_string(c.number) + "\r\n");
        const Lines log = fileLines("CALC.LOG");
        ASSERT_EQ(log.size(), 1U);
        EXPECT_TRUE(log[0].starts_with(std::string(4 - std::to_string(c.number).size(), ' ') + std::to_string(c.number) + " "));
        EXPECT_EQ(listing(), c.listing);
        EXPECT_EQ(console_, c.console);
    }
}

// Every number up to 9999 in use: there is none left to hand out.
TEST_F(Storec, NoFreeNumberLeftEndsTheProgram) {
    writeFile("CALC.PRM", " 9998\r\n");
    writeFile("CALC9999.CDT", "stored earlier");
    EXPECT_EQ(storeOne(), 0);
    EXPECT_TRUE(console_.ends_with("\r\nBad Calc data (CDT) number =   10000")) << console_;
    EXPECT_EQ(fileText("CALC9999.CDT"), "stored earlier");
    EXPECT_FALSE(fs::exists("CALC.LOG"));
}

// A CAL= prefix of 40 characters: CALC.PRM fits the 51 characters of a file name, a calc file does not.
void longCalcDir() {
    const std::string dir(39, 'D');
    fs::create_directory(dir);
    writeFile(dir + "/CALC.PRM", "   42\r\n");
    state().files.CALDIR.assign(dir + "\\");
}

TEST_F(Storec, OpenFailuresStopWithTheirTexts) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* text;
    };
    const Case cases[] = {
        {"CALC.PRM", [] { state().files.CALDIR = "nodir\\"; }, "ERROR IN OPENING CALC.PRM DATA SET"},
        {"calc data file", [] { longCalcDir(); }, "ERROR IN OPENING CALC. CONC. DATA SET"},
        {"calc text file",
         [] {
             longCalcDir();
             state().run.ASC = true;
         },
         "ERROR IN OPENING CALC. CONC. DATA SET"},
        {"calc file to append to",
         [] {
             state().run.APPEND = true;
             state().run.CALCNO = 5;
         },
         "ERROR IN OPENING CALC DATA SET TO APPEND."},
        {"rate file to append to",
         [] {
             writeFile("CALC0005.CDT", "\xFC");
             state().run.APPEND = true;
             state().run.RDTFILE = true;
             state().run.CALCNO = 5;
         },
         "ERROR IN OPENING CALC DATA SET TO APPEND."},
        {"calc file to append to that is no record file",
         [] {
             writeFile("CALC0005.CDT", "text\r\n");
             state().run.APPEND = true;
             state().run.CALCNO = 5;
         },
         "ERROR IN OPENING CALC DATA SET TO APPEND."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startProgram();
        prepare();
        fs::remove("CALC0005.CDT");
        fs::remove("CALC.LOG");
        writeFile("CALC.PRM", "   42\r\n");
        c.arrange();
        EXPECT_EQ(storeOne(), 0);
        EXPECT_EQ(stopText_, c.text);
        EXPECT_EQ(listing().back(), c.text);
        EXPECT_FALSE(fs::exists("CALC.LOG")) << "a calculation that was not stored is not logged";
    }
}

TEST_F(Storec, LogAndCalcListFailuresAreFaults) {
    writeFile("CALC.PRM", "   42\r\n");
    state().files.EXTFILE = "MISSING.EXT";
    EXPECT_EQ(storeOne(), kFaultExitCode);
    EXPECT_FALSE(fs::exists("MISSING.EXT"));

    startProgram();
    prepare();
    state().files.LOGDIR = "nodir\\";
    EXPECT_EQ(storeOne(), kFaultExitCode);
}

TEST_F(Storec, BadCalcNumbersEndTheProgram) {
    struct Case {
        const char* prm;
        bool append;
        int number;
        const char* console;
    };
    const Case cases[] = {
        {"9999", false, 0, "\r\nBad Calc data (CDT) number =   10000"},
        {"42", true, -50, "\r\nBad Calc data (CDT) number =      -8"},
        {"42", true, 10000, "\r\nBad Calc data (CDT) number =   10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.console);
        startProgram();
        prepare();
        console_.clear();
        writeFile("CALC.PRM", std::string(c.prm) + "\r\n");
        state().run.APPEND = c.append;
        state().run.CALCNO = static_cast<std::int16_t>(c.number);
        EXPECT_EQ(storeOne(), 0);
        EXPECT_EQ(console_, c.console);
        EXPECT_EQ(calcPrm(), std::string(c.prm) + "\r\n");
        EXPECT_FALSE(fs::exists("CALC.LOG"));
    }
}

// Appending: no new number, no log lines, the records go after those already in the files.
TEST_F(Storec, AppendAddsRecordsToTheNamedCalc) {
    writeFile("CALC.PRM", "   42\r\n");
    ProgramState& ps = state();
    ps.run.RDTFILE = true;
    ps.run.NOPRINT = true;
    ASSERT_EQ(storeOne(), -1) << stopText_;  // calc 43, which sets the record layout
    const Bytes cdt = fileBytes("CALC0043.CDT");
    const Bytes rdt = fileBytes("CALC0043.RDT");

    ps.run.APPEND = true;
    ps.run.CALCNO = 43;
    ASSERT_EQ(run(STOREC), -1) << stopText_;
    PRNTC();
    io::close(7);
    io::close(8);
    ps.run.CALCNO = 0;  // relative: the last number handed out
    ASSERT_EQ(run(STOREC), -1) << stopText_;
    EXPECT_EQ(ps.run.CALCNO, 43);
    PRNTC();
    io::close(7);
    io::close(8);

    const Bytes cdtAfter = fileBytes("CALC0043.CDT");
    ASSERT_GT(cdtAfter.size(), cdt.size());
    EXPECT_TRUE(std::equal(cdt.begin(), cdt.end(), cdtAfter.begin()));
    EXPECT_EQ(fileRecords("CALC0043.CDT").size(), 5U);
    const std::vector<Bytes> rates = fileRecords("CALC0043.RDT");
    ASSERT_EQ(rates.size(), 5U);
    EXPECT_EQ(rates[3].size(), 4U * 7);  // the time and six rates
    EXPECT_TRUE(std::equal(rdt.begin(), rdt.end(), fileBytes("CALC0043.RDT").begin()));
    EXPECT_EQ(ps.run.LASTCALC, 43);
    EXPECT_EQ(calcPrm(), "   43\r\n");
    EXPECT_EQ(fileLines("CALC.LOG").size(), 1U);
}

TEST_F(Storec, AppendToATextCalcFile) {
    writeFile("CALC.PRM", "   42\r\n");
    ProgramState& ps = state();
    ps.run.ASC = true;
    ps.run.NOPRINT = true;
    ASSERT_EQ(storeOne(), -1) << stopText_;
    const std::size_t header = fileLines("CALC0043.CDA").size();
    ps.run.APPEND = true;
    ps.run.CALCNO = -0;
    ASSERT_EQ(run(STOREC), -1) << stopText_;
    PRNTC();
    io::close(7);
    const Lines lines = fileLines("CALC0043.CDA");
    ASSERT_EQ(lines.size(), header + 5);  // an empty line, the time, 12 species and the steps, six to a line
    EXPECT_EQ(lines[header + 1], "T=      10.0");
}

// Before any new calc of the header section has set the record layout, an appended calc's
// records are refused (the file is opened, and left as it was).
TEST_F(Storec, RelativeAppendBeforeANewCalcOfTheSection) {
    writeFile("CALC.PRM", "   42\r\n");
    RecordEncoder old;
    old.i2(1).i2(41).end();
    writeFile("CALC0041.CDT", std::string(old.bytes().begin(), old.bytes().end()));
    ProgramState& ps = state();
    ps.run.APPEND = true;
    ps.run.CALCNO = -1;
    ps.run.NOPRINT = true;
    ASSERT_EQ(run(STOREC), -1) << stopText_;
    EXPECT_EQ(ps.run.CALCNO, 41);
    PRNTC();
    io::close(7);
    EXPECT_EQ(fileBytes("CALC0041.CDT"), old.bytes());
    EXPECT_EQ(listing(), Lines{"PRNTC:  ILLEGAL LCSAVE WHEN PASS=T"});
}

// Storing into the CSV file needs no calc number; a header section that stores calc files in
// between takes channel 7, and the CSV file is taken up again after it with nothing lost.
TEST_F(Storec, CsvFileAcrossHeaderSections) {
    ProgramState& ps = state();
    ps.run.CSV = true;
    ASSERT_EQ(run(STOREC), -1) << stopText_;
    PRNTC();
    EXPECT_EQ(ps.run.CALCNO, 0);
    EXPECT_FALSE(fs::exists("CALC.PRM"));

    setRunDefaults(ps.run);
    prepare();
    writeFile("CALC.PRM", "   42\r\n");
    ps.run.NOPRINT = true;
    ASSERT_EQ(storeOne(), -1) << stopText_;

    setRunDefaults(ps.run);
    prepare();
    ps.run.CSV = true;
    ps.names.TITLE.setSub(1, 64, "THIRD");
    ASSERT_EQ(run(STOREC), -1) << stopText_;
    PRNTC();
    io::close(7);
    const Lines lines = fileLines("RUN.CSV");
    ASSERT_EQ(lines.size(), 14U);
    EXPECT_TRUE(lines[0].starts_with("Date  ,"));
    EXPECT_EQ(lines[3], "Label  ,\"TEST RUN, \"\"QUOTED\"\"\"");
    EXPECT_EQ(lines[9], "Label  ,THIRD");
    EXPECT_EQ(lines[7], lines[13]);
    EXPECT_TRUE(lines[7].starts_with("   10.0,"));
}

}  // namespace
}  // namespace kivo::testing
