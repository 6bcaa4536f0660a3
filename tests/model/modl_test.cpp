// Tests of MODL: the header line and optimisation log, the banner, the PARM options with their
// matching rules and messages, the calc list file, the MAX option and the MAXCAL= list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "input/inbuf.hpp"
#include "model/model.hpp"
#include "model_rig.hpp"

namespace kivo {
namespace {

using testing::fileLines;
using testing::hasLine;
using testing::Outcome;
using testing::outcome;
using testing::tableSection;

// Runs MODL on small input files and compares the program state, listing, console and log files it
// leaves with expected values. modl() writes the input, lets FILEIN take it up and records how
// MODL ended; options() adds the header line and the closing "." around the option lines. The
// fixture resets the shared state before and after a test, not between two calls inside one. A
// test that calls MODL again therefore clears NERR or the captured console itself where it needs
// to, and reopens channel 4 once listing() has closed it.
class Header : public testing::ModelRig {
protected:
    // The base goes first: it resets the program state and the test mechanism, which would
    // otherwise wipe out the model name and the BARE counts set here.
    void SetUp() override {
        ModelRig::SetUp();
        useModel("BARE");
        bareMechanism();
    }
    // MODL on a run input of these lines.
    static Outcome modl(const std::vector<std::string>& lines) {
        testing::writeLines("RUN.INT", lines);
        // FILEIN takes no argument, so the input's name reaches it through the shared input line
        // and must be there before the call.
        inputLine().LINE = "RUN.INT";
        FILEIN();
        // FILEIN stays outside outcome(): a stop thrown there is not recorded as MODL's ending but
        // escapes to the test framework.
        return outcome([] { MODL(); });
    }
    // A header section of these option lines, ended by ".".
    static Outcome options(std::vector<std::string> lines) {
        // The vector is taken by value so it can be wrapped in place: {"EPS=1E-3"} becomes "TEST
        // HEADER", "EPS=1E-3", ".", and an empty list leaves just the header line and the ".".
        lines.insert(lines.begin(), "TEST HEADER");
        lines.emplace_back(".");
        return modl(lines);
    }
};

// One table row: the option lines, the number of input errors they must add to NERR, and a check
// of the resulting RunControl. The check is a plain function pointer, so its lambda cannot capture
// anything.
struct OptionCase {
    const char* what;
    std::vector<std::string> lines;
    int errors;
    void (*check)(const RunControl&);
};

TEST_F(Header, OptionLines) {
    const OptionCase cases[] = {
        {"real values", {"CMAX=2.5", "CMIN 0.5", "EPS = 1E-3", "LAT=40", "CZMIN=1E-3", "TEMP=310"}, 0,
         [](const RunControl& rc) {
             // The comparisons are exact: the value read must be the same float as the literal.
             // "CMAX=2.5", "CMIN 0.5" and "EPS = 1E-3" cover the ways of separating name and
             // value, since blank and "=" are both delimiters.
             EXPECT_EQ(rc.CMAX, 2.5F);
             EXPECT_EQ(rc.CMIN, 0.5F);
             EXPECT_EQ(rc.EPS, 1.0e-3F);
             EXPECT_EQ(rc.LAT, 40.0F);
             EXPECT_EQ(rc.CZMIN, 1.0e-3F);
             EXPECT_EQ(rc.TEMP, 310.0F);
         }},
        {"a longer word takes the keyword's branch", {"DECLINATION=10", "DEBUGGING", "NOSHOWT", "SHOWTIME", "SUNNY"}, 0,
         [](const RunControl& rc) {
             EXPECT_EQ(rc.DEC, 10.0F);
             EXPECT_TRUE(rc.DEBUG);
             // The later line wins: NOSHOWT turns the flag off and SHOWTIME, taken as SHOWT, turns
             // it on again.
             EXPECT_TRUE(rc.SHOWT);
             EXPECT_TRUE(rc.VARYHV);
             EXPECT_TRUE(rc.SOLAR);
         }},
        {"integers", {"MAXSTP=1000", "NSAVSS 3"}, 0,
         [](const RunControl& rc) {
             EXPECT_EQ(rc.MAXSTP, 1000);
             EXPECT_EQ(rc.NSAVSS, 3);
         }},
        {"values that do not convert", {"EPS", "EPS=abc", "MAXSTP=1.5", "UVFAC=x", "eps=1E-3", "LAT=1.5.2"}, 6,
         [](const RunControl& rc) {
             // Six lines give six errors, and the defaults stay. A missing value, a fraction for
             // an integer and a keyword in lower case are each refused.
             EXPECT_EQ(rc.EPS, 1.0e-4F);
             EXPECT_EQ(rc.MAXSTP, 500);
             EXPECT_EQ(rc.LAT, 34.06F);
         }},
        {"accepted without effect", {"UVFAC=2", "NOCLOSE", "SAVLST", "MODEL BARE", "! a comment", " indented"}, 0,
         [](const RunControl& rc) { EXPECT_FALSE(rc.STOREFLAG); }},
        {"words compared over 8 columns", {"NOPRINT", "NOOUT X", "NOCLOSEX", "NOPRINTTX"}, 3,
         [](const RunControl& rc) {
             // "NOOUT X" differs from NOOUT padded to 8 columns, so the echo stays on. NOPRINT
             // lacks the second T and NOCLOSEX has an X where the keyword has a blank, which makes
             // up the three errors.
             EXPECT_TRUE(rc.ECHO);
             EXPECT_TRUE(rc.NOPRINT);  // the last line begins with all 8 columns of NOPRINTT
         }},
        {"NOPRINTT", {"WRITR", "WRITDY", "WRITCO", "NOPRINTT"}, 0,
         [](const RunControl& rc) {
             // NOPRINTT comes last here, so it takes back the three print options set before it.
             EXPECT_TRUE(rc.NOPRINT);
             EXPECT_FALSE(rc.WRITR);
             EXPECT_FALSE(rc.WRITDY);
             EXPECT_FALSE(rc.WRITCO);
         }},
        {"a print option after NOPRINTT", {"NOPRINTT", "WRITDY"}, 0,
         [](const RunControl& rc) {
             EXPECT_TRUE(rc.WRITDY);
             EXPECT_FALSE(rc.NOPRINT);
         }},
        {"NOOUT", {"WRITR", "NOOUT"}, 0,
         [](const RunControl& rc) {
             // NOOUT goes further than NOPRINTT: besides dropping the print options it turns off
             // the echo and sets NPMODL.
             EXPECT_FALSE(rc.ECHO);
             EXPECT_TRUE(rc.NPMODL);
             EXPECT_TRUE(rc.NOPRINT);
             EXPECT_FALSE(rc.WRITR);
         }},
        {"SAVE and its words", {"SAVE CSV RATE"}, 0,
         [](const RunControl& rc) {
             EXPECT_TRUE(rc.STOREFLAG);
             EXPECT_TRUE(rc.CSV);
             // The word RATE sets RDTFILE; INTRATE is a separate word with a flag of its own.
             EXPECT_TRUE(rc.RDTFILE);
             EXPECT_FALSE(rc.ASC);
             EXPECT_FALSE(rc.INTRATE);
         }},
        {"SAVE with an unknown word", {"SAVE XYZ"}, 0,
         [](const RunControl& rc) {
             // An unknown word is ignored without an error, and storing is switched on all the
             // same.
             EXPECT_TRUE(rc.STOREFLAG);
             EXPECT_FALSE(rc.CSV || rc.RDTFILE || rc.ASC || rc.INTRATE);
         }},
        {"SAVE words after an equals sign", {"SAVE=ASC INTRATE"}, 0,
         [](const RunControl& rc) {
             EXPECT_TRUE(rc.ASC);
             EXPECT_TRUE(rc.INTRATE);
         }},
        {"flags", {"ERROK", "NOSHOWT", "INTRATE", "NOCHEM", "NPMODL", "WRITCO"}, 0,
         [](const RunControl& rc) {
             EXPECT_FALSE(rc.STOPONERR);
             EXPECT_FALSE(rc.SHOWT);
             EXPECT_TRUE(rc.INTRATE);
             EXPECT_TRUE(rc.NOCHEM);
             EXPECT_TRUE(rc.NPMODL);
             EXPECT_TRUE(rc.WRITCO);
         }},
        // There is no SUMMER.FZS here: reading it counts one input error.
        {"phot(Z) light", {"SUN", "P(Z)=SUMMER"}, 1,
         [](const RunControl& rc) {
             // SUN sets both flags; the P(Z) line then clears SOLAR even though its file could not
             // be read.
             EXPECT_TRUE(rc.VARYHV);
             EXPECT_FALSE(rc.SOLAR);
         }},
        {"temperature 0 keeps the model's", {"TEMP=0"}, 0, [](const RunControl& rc) { EXPECT_EQ(rc.TEMP, 298.0F); }},
        // Options are read from 80 columns: a value in columns 79-82 would read as "0." there.
        {"a value beyond column 80", {"CMIN" + std::string(74, ' ') + "0.05", "ERROK" + std::string(80, ' ') + "X"}, 2,
         [](const RunControl& rc) {
             // Four letters and 74 blanks fill 78 columns, so 80 columns would hold just "0." of
             // the value. The line is refused and CMIN keeps its default instead of becoming 0.
             EXPECT_EQ(rc.CMIN, 0.01F);
             EXPECT_TRUE(rc.STOPONERR);  // such a line is not obeyed
         }},
        {"blanks and a TAB beyond column 80", {"SAVE" + std::string(80, ' ') + "\t"}, 0,
         [](const RunControl& rc) { EXPECT_TRUE(rc.STOREFLAG); }},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = options(c.lines);
        // An assertion that fails here ends the whole test, so the cases after it are not run.
        ASSERT_TRUE(o.returned) << o.text;
        EXPECT_EQ(state().run.NERR, c.errors);
        c.check(state().run);
        // Cleared by hand so that the next case's count covers its own lines alone.
        state().run.NERR = 0;
    }
}

TEST_F(Header, BannerEchoAndParameterSummary) {
    ASSERT_TRUE(options({"XTRA=5", "MAXSTP=1000"}).returned);
    std::vector<std::string> want = tableSection("header_listing.txt", "BANNER");
    want.emplace_back(" XTRA=5");
    want.emplace_back(" MAXSTP=1000");
    for (const std::string& l : tableSection("header_listing.txt", "PARAMETERS-SET")) want.push_back(l);
    const std::vector<std::string> got = listing();
    // Guards the iterator range below: with a listing shorter than the expected text, begin() +
    // want.size() would run past the end.
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(want.size())), want);
}

TEST_F(Header, SecondParameterFileAndTheModelSummaryFollow) {
    state().names.PRMNAM = "P2";
    ASSERT_TRUE(options({}).returned);
    std::vector<std::string> want = tableSection("header_listing.txt", "BANNER");
    // The line about the second parameter file belongs before the last three lines of the banner,
    // not after it.
    want.insert(want.end() - 3, "PARAMETERS READ FROM P2.PRM.");
    for (const std::string& l : tableSection("header_listing.txt", "PARAMETERS")) want.push_back(l);
    want.emplace_back("");
    want.emplace_back(" ACTIVE   SPECIES (  2):");
    const std::vector<std::string> got = listing();
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(want.size())), want);
}

TEST_F(Header, BadLineMessagesAndEcho) {
    ASSERT_TRUE(options({"NOPRINT", "NOOUT", "BOGUS"}).returned);
    // NOPRINT and BOGUS are the two errors; NOOUT is a valid option.
    EXPECT_EQ(state().run.NERR, 2);
    const std::vector<std::string> got = listing();
    EXPECT_TRUE(hasLine(got, " NOPRINT"));
    EXPECT_TRUE(hasLine(got, " MODL ERROR.  BAD LINE = \"NOPRINT\""));
    EXPECT_TRUE(hasLine(got, " NOOUT"));  // echoed before it switches the echo off
    EXPECT_FALSE(hasLine(got, " BOGUS"));
    // The message reaches the listing although the echo is off by now, so an error is still
    // reported after NOOUT.
    EXPECT_TRUE(hasLine(got, " MODL ERROR.  BAD LINE = \"BOGUS\""));
    EXPECT_FALSE(hasLine(got, " INTEGRATION PARAMETERS USED:"));
    EXPECT_TRUE(consoleHas("Unrecognized option line: NOPRINT"));
    EXPECT_TRUE(consoleHas("Unrecognized option line: BOGUS"));
}

TEST_F(Header, ModelNameThatDiffers) {
    ASSERT_TRUE(options({"MODEL=OTHER"}).returned);
    // A different model name is reported but not counted as an error, and MODL returns normally.
    EXPECT_EQ(state().run.NERR, 0);
    const std::string msg = " Model specified (OTHER) differs from model used (BARE)";
    EXPECT_TRUE(hasLine(listing(), msg));
    EXPECT_TRUE(consoleHas(msg));
}

TEST_F(Header, TitleAndChemistryOff) {
    ASSERT_TRUE(options({"TITLE", "DEFAULT TITLE OF THE RUN", "NOCHEM"}).returned);
    // The line after TITLE is taken as text, not as an option; reading of options resumes with
    // NOCHEM.
    EXPECT_EQ(state().names.DEFTITLE, "DEFAULT TITLE OF THE RUN");
    EXPECT_EQ(state().run.NERR, 0);
    EXPECT_TRUE(hasLine(listing(), "****** CHEMISTRY TURNED OFF ******"));
}

TEST_F(Header, DefaultsOfEveryHeaderSection) {
    ProgramState& ps = state();
    // Fields are first given values other than their defaults, so that a field MODL failed to
    // reset would show up.
    ps.run.EPS = 9.0F;
    ps.run.ECHO = false;
    ps.run.STOPONERR = false;
    ps.run.LASTCALC = 12;
    ps.run.NSAVSS = 4;
    ps.run.SOLAR = true;
    ps.run.ENDINP = true;  // not a header default: kept
    ps.files.EXTFILE = "OLD.EXT";
    ps.names.DEFTITLE = "OLD TITLE";
    ps.model.NVCO = 3;
    ps.model.NSAVE = 2;
    ASSERT_TRUE(options({}).returned);
    EXPECT_EQ(ps.run.EPS, 1.0e-4F);
    EXPECT_TRUE(ps.run.ECHO);
    EXPECT_TRUE(ps.run.STOPONERR);
    EXPECT_EQ(ps.run.LASTCALC, 0);
    EXPECT_EQ(ps.run.NSAVSS, 0);  // min(5, steady-state species) of BARE
    EXPECT_FALSE(ps.run.SOLAR);
    EXPECT_TRUE(ps.run.ENDINP);
    EXPECT_TRUE(ps.files.EXTFILE.isBlank());
    EXPECT_TRUE(ps.names.DEFTITLE.isBlank());
    EXPECT_EQ(ps.model.NVCO, 0);
    EXPECT_EQ(ps.model.NSAVE, 0);
    EXPECT_FALSE(ps.run.OPTIMIZE);
    // The delimiters of every later scan of the run: blank, TAB and "=".
    EXPECT_EQ(tokenTable().delimiterCount, 3);
    EXPECT_EQ(tokenTable().delimiters.sub(1, 3), " \t=");
}

TEST_F(Header, EndOfInputInsideTheSection) {
    // The input ends at a different point each time: before the header, after it, among the
    // options, where the title text is due, where the fit's header line is due, and among the log
    // comments.
    const std::vector<std::vector<std::string>> inputs = {
        {},        {"HEADER"}, {"HEADER", "EPS=1E-3"}, {"HEADER", "TITLE"},
        {"OPT FIT"}, {"OPTLOG FITS.LOG", "FIT", "comment"}};
    for (const auto& lines : inputs) {
        const Outcome o = modl(lines);
        EXPECT_EQ(o.code, 2) << lines.size();
        EXPECT_EQ(o.text, "");
        // The stop leaves MODL part way through, so the channels are closed before the next round
        // writes RUN.INT again and recreates the listing.
        io::closeAll();
        ASSERT_TRUE(io::openText(4, "LIST.OUT", io::TextOpen::CreateOrReplace));
    }
    // The run's own log is deleted at the end of input after the header line, a named one kept.
    EXPECT_FALSE(std::filesystem::exists("RUN.LOG"));
    EXPECT_TRUE(std::filesystem::exists("FITS.LOG"));
    // Here the input ends before the fit's header line, and nothing may have been added to the
    // existing log.
    testing::writeLines("KEPT.LOG", {"earlier"});
    EXPECT_EQ(modl({"OPTLOG KEPT.LOG"}).code, 2);
    EXPECT_EQ(fileLines("KEPT.LOG"), std::vector<std::string>{"earlier"});
}

TEST_F(Header, OptimisationRunWithItsOwnLog) {
    state().files.LOGDIR = "logs/";
    // The log's name is "logs/" + "RUN" + ".LOG", with RUN coming from the rig's INFILE. The
    // directory has to exist before MODL opens the file.
    std::filesystem::create_directory("logs");
    const Outcome o = modl({"OPT FIT", "FIT OF THE BARE MODEL", "SAVE", "MUSTSAVE", "SAVLST", "."});
    ASSERT_TRUE(o.returned) << o.text;
    EXPECT_TRUE(state().run.OPTIMIZE);
    // SAVE, MUSTSAVE and SAVLST count one error each, although SAVLST is accepted without effect
    // outside a fit.
    EXPECT_EQ(state().run.NERR, 3);  // nothing is stored in a fit
    EXPECT_FALSE(state().run.STOREFLAG);
    EXPECT_EQ(state().optlog.OPTLOGFN, "logs/RUN.LOG");
    EXPECT_FALSE(io::isOpen(12));
    EXPECT_EQ(fileLines("logs/RUN.LOG"), (std::vector<std::string>{"FIT OF THE BARE MODEL", "",
                                                                   "FILE = RUN          DATE = 03/05/26  (14:07)",
                                                                   "Model used = BARE"}));
    // The banner shows the optimisation header line.
    EXPECT_TRUE(hasLine(listing(), std::string(26, ' ') + "FIT OF THE BARE MODEL" + std::string(59, ' ')));
    // A second fit starts the run's own log afresh; "OPTLOG" without a name is one of those.
    ASSERT_TRUE(io::openText(4, "LIST.OUT", io::TextOpen::CreateOrReplace));
    ASSERT_TRUE(modl({"OPTLOG", "SECOND FIT", "."}).returned);
    EXPECT_EQ(fileLines("logs/RUN.LOG").front(), "SECOND FIT");
}

TEST_F(Header, NamedLogWithCommentLines) {
    // Both files exist beforehand to show the difference: the named log is added to, while
    // OPTLOG.TMP is replaced.
    testing::writeLines("FITS.LOG", {"earlier fit"});
    testing::writeLines("OPTLOG.TMP", {"stale"});
    const Outcome o = modl({"OPTLOG FITS.LOG", "SECOND FIT", "*kept comment", "plain comment", "", "*",
                            "*END of the comments", "EPS=1E-3", "."});
    ASSERT_TRUE(o.returned) << o.text;
    EXPECT_EQ(state().optlog.OPTLOGFN, "FITS.LOG");
    EXPECT_EQ(state().run.EPS, 1.0e-3F);
    // "*kept comment" goes to the log behind an arrow and to OPTLOG.TMP without its star. "plain
    // comment" goes to the log but not to OPTLOG.TMP. An empty line becomes one blank, a lone "*"
    // is copied as it is, and the "*END" line closes the comments without being written, so EPS is
    // read as an option again.
    EXPECT_EQ(fileLines("FITS.LOG"),
              (std::vector<std::string>{"earlier fit", "SECOND FIT", "",
                                        "FILE = RUN          DATE = 03/05/26  (14:07)", " ", " --> kept comment",
                                        "plain comment", " ", "*", " ", "Model used = BARE"}));
    EXPECT_EQ(fileLines("OPTLOG.TMP"), std::vector<std::string>{"kept comment"});
    const std::vector<std::string> got = listing();
    // The listing shows the log's comment lines indented by 10 columns, so the arrow line begins
    // with 11 blanks.
    EXPECT_TRUE(testing::hasBlock(got, {" ", "           --> kept comment", "          plain comment",
                                        std::string(11, ' '), "          *", " "}));
}

TEST_F(Header, NamedLogThatCannotBeOpened) {
    // A directory of that name exists, so opening it as a text file fails.
    std::filesystem::create_directory("ADIR");
    const Outcome o = modl({"OPTLOG ADIR", "FIT", "."});
    EXPECT_EQ(o.code, 2);
    // The 80-column name does not fit after the text: free format puts it on a line of its own.
    EXPECT_TRUE(consoleHas("CAN'T OPEN OPT LOG FILE = "));
    EXPECT_TRUE(consoleHas("ADIR" + std::string(76, ' ')));
}

TEST_F(Header, CalcListFile) {
    ASSERT_TRUE(options({"LOGEXT=MYRUNS"}).returned);
    EXPECT_EQ(state().files.EXTFILE, "MYRUNS.EXT");
    EXPECT_EQ(fileLines("MYRUNS.EXT"), (std::vector<std::string>{"Created by INT: 03/05/26 (14:07)", ".", "3  1"}));
    EXPECT_TRUE(consoleHas("File = MYRUNS.EXT created."));
    // An existing file is left as it is.
    testing::writeLines("MYRUNS.EXT", {"a list of earlier runs"});
    // Without this, the "created" message of the first call would still be found below.
    console_.clear();
    ASSERT_TRUE(options({"LOGEXT=MYRUNS"}).returned);
    EXPECT_EQ(fileLines("MYRUNS.EXT"), std::vector<std::string>{"a list of earlier runs"});
    EXPECT_EQ(console_.find("created"), std::string::npos);
    EXPECT_EQ(state().run.NERR, 0);
    // No name, or a file that cannot be created: a bad line.
    ASSERT_TRUE(options({"LOGEXT=", "LOGEXT= NAME", "LOGEXT=NODIR/LIST"}).returned);
    EXPECT_EQ(state().run.NERR, 3);
    EXPECT_TRUE(state().files.EXTFILE.isBlank()) << "a run under ERROK stores its calculations without it";
    // The name is taken from all 160 columns.
    state().run.NERR = 0;
    // 7 + 78 = 85 columns, past the 80 allowed for other options, yet no error is counted. The
    // stored name keeps the first 40 characters.
    const std::string padded = "LOGEXT=" + std::string(78, 'L');
    ASSERT_TRUE(options({padded}).returned);
    EXPECT_EQ(state().run.NERR, 0);
    EXPECT_EQ(state().files.EXTFILE, std::string(40, 'L'));
}

// The MAX option of command-line words 3 and 4, and the MAXCAL= list.
class MaxOption : public Header {
protected:
    // Header has set up BARE, so the model file is switched to FULL and the reset drops the
    // compiled BARE counts, which would not fit it.
    void SetUp() override {
        Header::SetUp();
        useModel("FULL");
        testmech::reset();
    }
    // Both words are assigned on each call, so a second run in the same test does not inherit the
    // first one's; empty strings mean no MAX option.
    static Outcome run(const char* kw, const char* species, std::vector<std::string> lines = {}) {
        state().names.MAXKW = kw;
        state().names.MAXSP = species;
        return options(std::move(lines));
    }
};

TEST_F(MaxOption, MaxOnlyRun) {
    ASSERT_TRUE(run("MAX", "NO2", {"SAVE"}).returned);
    const ProgramState& ps = state();
    EXPECT_EQ(ps.model.NMAX, 1);
    EXPECT_EQ(ps.model.MAXIDX(1), 2);  // the second active species
    EXPECT_EQ(ps.model.MAXVAL(1), 0.0F);
    EXPECT_TRUE(ps.run.MAXONLY);
    // Plain SAVE gives way to the MAX option; the next test shows that MUSTSAVE does not.
    EXPECT_FALSE(ps.run.STOREFLAG);  // with SAVE nothing is stored
    EXPECT_TRUE(ps.run.PRMUPDATE);
    EXPECT_FALSE(ps.run.ECHO);
    EXPECT_TRUE(ps.run.NOPRINT);
    EXPECT_EQ(ps.run.NERR, 0);
    EXPECT_TRUE(hasLine(listing(), "--- THIS CALC IS TO FIND MAX OF NO2 ONLY ---"));
}

TEST_F(MaxOption, WithMustsaveTheCalculationsAreStored) {
    ASSERT_TRUE(run("MAX", "NO2", {"MUSTSAVE", "WRITR", "WRITDY"}).returned);
    const RunControl& rc = state().run;
    EXPECT_TRUE(rc.STOREFLAG);
    EXPECT_FALSE(rc.MAXONLY);
    EXPECT_FALSE(rc.PRMUPDATE);
    EXPECT_EQ(rc.LASTCALC, 0);
    // Both options were given in the input, so the MAX option has to clear them after the lines
    // are read.
    EXPECT_FALSE(rc.WRITR);
    EXPECT_FALSE(rc.WRITDY);
    EXPECT_EQ(state().model.NMAX, 1);
}

TEST_F(MaxOption, WithoutTheOptionMustsaveIsLeftToTheCalcNumbers) {
    ASSERT_TRUE(run("", "", {"MUSTSAVE"}).returned);
    EXPECT_EQ(state().run.LASTCALC, 0);
    // With a MAX option MUSTSAVE leaves this flag false; without one it stays true.
    EXPECT_TRUE(state().run.PRMUPDATE);
    EXPECT_EQ(state().model.NMAX, 0);
}

TEST_F(MaxOption, Errors) {
    ASSERT_TRUE(run("MAX", "O", {}).returned);  // steady-state, not active
    EXPECT_EQ(state().run.NERR, 1);
    EXPECT_EQ(state().model.NMAX, 0);
    EXPECT_FALSE(state().run.MAXONLY);
    // The console takes the first character as carriage control.
    EXPECT_TRUE(consoleHas("NVALID MAX OPTION.  O IS NOT AN ACTIVE SPECIES"));
    EXPECT_TRUE(hasLine(listing(), "INVALID MAX OPTION.  O IS NOT AN ACTIVE SPECIES"));

    ASSERT_TRUE(io::openText(4, "LIST.OUT", io::TextOpen::CreateOrReplace));
    state().run.NERR = 0;
    ASSERT_TRUE(run("MAXIMUM", "NO2", {}).returned);  // "MAX " over four columns
    EXPECT_EQ(state().run.NERR, 1);
    // Unlike the message above, this one loses no character on the console: the same text is
    // expected in both places. The padding blanks are part of the comparison.
    const std::string msg = "UNCRCOGNIZED OPTION = MAXIMUM         ";
    EXPECT_TRUE(consoleHas(msg));
    EXPECT_TRUE(hasLine(listing(), msg));
}

TEST_F(MaxOption, MaxcalListTracksUpToEightInAll) {
    state().files.MAXCAL = "NO NO2 O3 NO NO2 O3 NO NO2 O3 NO";  // ten names
    ASSERT_TRUE(run("MAX", "O3", {}).returned);
    const ModelData& m = state().model;
    EXPECT_EQ(m.NMAX, 8);  // the MAX species and the first 7 of the list
    // O3 is species 3 and comes first as the MAX species; NO, NO2, O3, NO, NO2, O3, NO then give
    // 1, 2, 3, 1, 2, 3, 1. Repeated names are not merged, and the last three of the ten find no
    // room.
    const std::int16_t want[] = {3, 1, 2, 3, 1, 2, 3, 1};
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(m.MAXIDX(k), want[k - 1]) << k;
    const std::vector<std::string> got = listing();
    EXPECT_TRUE(hasLine(got, "--- WILL REPORT MAX OF NO2"));
    // Whole lines are compared, so the NO2 lines are not counted. NO stands first, fourth and
    // seventh among the seven names taken.
    EXPECT_EQ(std::count(got.begin(), got.end(), "--- WILL REPORT MAX OF NO"), 3);

    ASSERT_TRUE(io::openText(4, "LIST.OUT", io::TextOpen::CreateOrReplace));
    state().files.MAXCAL = "PROD NO2 XYZ O";  // names that are not active species are skipped
    ASSERT_TRUE(run("", "", {}).returned);
    // NMAX starts again from zero in the second run, which leaves NO2 alone in the list. A skipped
    // name costs no error here, whereas an inactive species in the MAX option does.
    EXPECT_EQ(m.NMAX, 1);
    EXPECT_EQ(m.MAXIDX(1), 2);
    EXPECT_EQ(state().run.NERR, 0);
}

}  // namespace
}  // namespace kivo
