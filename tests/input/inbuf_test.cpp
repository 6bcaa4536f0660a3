// Tests of the line reader: includes, comments, "@" control lines, prompts and their messages.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "input/channels.hpp"
#include "input/inbuf.hpp"
#include "../support/scratch_dir.hpp"

namespace kivo {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh directory with a fake console and keyboard.
class LineReader : public ::testing::Test {
protected:
    // The directory comes first because the files of a test use relative names. The line reader
    // keeps its state outside the fixture, so it is reset before each test and again afterwards.
    void SetUp() override {
        scratch_.emplace();
        io::setConsoleSink([this](std::string_view s) { console_ += s; });
        io::setKeyboardSource([this](std::string& line) {
            // An empty queue acts as the end of keyboard input. A test may refill keys_ later and
            // the following read delivers the new lines.
            if (keys_.empty()) return fmt::ReadStatus::End;
            line = keys_.front();
            keys_.pop_front();
            return fmt::ReadStatus::Ok;
        });
        resetLineReader();
    }
    // Open files are closed before the directory goes away, and the hooks that capture this
    // fixture are removed before its members are destroyed.
    void TearDown() override {
        io::closeAll();
        io::resetConsoleAndKeyboard();
        resetLineReader();
        scratch_.reset();
    }

    static void file(const std::string& name, std::initializer_list<std::string> lines) { testing::writeLines(name, lines); }
    // FILEIN takes the file name from the shared input line, so the name has to be placed there
    // first. This overwrites the line delivered last.
    static void startFile(const std::string& name) {
        inputLine().LINE = Text<160>(name);
        FILEIN();
    }
    // The next delivered line without trailing blanks, or "<END>" at the end of the input.
    static std::string next(std::string_view prompt = "RDCKC: ") {
        INBUF(prompt, static_cast<std::int16_t>(prompt.size()));
        // Status 2 is the end of input and 0 a delivered line; another value fails the test here.
        if (inputReader().ISTAT == 2) return "<END>";
        EXPECT_EQ(inputReader().ISTAT, 0);
        // Columns count from 1 and LENLIN leaves out trailing blanks, so a blank line gives an
        // empty string.
        return std::string(inputLine().LINE.sub(1, inputReader().LENLIN));
    }
    static std::vector<std::string> readAll() {
        std::vector<std::string> got;
        // Stops at the end mark, so the files of a test using this helper must not contain a line
        // reading "<END>".
        for (std::string s = next(); s != "<END>"; s = next()) got.push_back(s);
        return got;
    }
    // The console as screen lines: every line written starts with CR LF, and the text after the
    // last CR LF is the line the cursor stands on.
    std::vector<std::string> screen() const {
        std::vector<std::string> out;
        std::size_t p = 0;
        for (;;) {
            const std::size_t q = console_.find("\r\n", p);
            out.push_back(console_.substr(p, q == std::string::npos ? std::string::npos : q - p));
            if (q == std::string::npos) break;
            p = q + 2;
        }
        // The output normally begins with CR LF, which yields an empty first piece: "\r\nA\r\nB"
        // splits into "", "A" and "B". Dropping it leaves the real lines, and an empty console
        // gives an empty list.
        if (!out.empty() && out.front().empty()) out.erase(out.begin());
        return out;
    }

    std::string console_;
    std::deque<std::string> keys_;

private:
    std::optional<testing::ScratchDir> scratch_;  // the test's working directory
};

TEST_F(LineReader, DeliversDataLinesAndDropsComments) {
    // Only a "!" in the first column makes a comment; an indented one is data, and an empty line
    // is delivered too. Of a leading "@@" one "@" is removed, so "@@" alone arrives as "@".
    file("RUN.INT", {"first", "! a comment", "", "  ! not a comment", "@@DATA", "@@", "last   "});
    startFile("RUN.INT");
    ASSERT_EQ(inputReader().ISTAT, 0);
    struct Want {
        std::string text;
        int len;
    };
    const Want want[] = {{"first", 5}, {"", 0}, {"  ! not a comment", 17}, {"@DATA", 5}, {"@", 1}, {"last", 4}};
    for (const auto& w : want) {
        EXPECT_EQ(next(), w.text);
        EXPECT_EQ(inputReader().LENLIN, w.len) << w.text;
    }
    EXPECT_EQ(next(), "<END>");
    // After the last file the reader stands on unit 5, the keyboard, but the keyboard is not read
    // until the next call. Otherwise a prompt would appear in the console text below.
    EXPECT_EQ(inputReader().IUNIT, 5);
    EXPECT_FALSE(io::isOpen(1));
    EXPECT_EQ(console_, "");  // no prompts or messages while reading files with echo off
}

TEST_F(LineReader, EndOfInputLeavesTheLineBlank) {
    // The solar-model reader does not test ISTAT: a missing line must read as blanks.
    file("RUN.INT", {"data at the end"});
    startFile("RUN.INT");
    EXPECT_EQ(next(), "data at the end");
    EXPECT_EQ(next(), "<END>");
    EXPECT_TRUE(inputLine().LINE.isBlank());

    // The end of the file is not final: a further call goes on with the keyboard, and the end of
    // the keyboard blanks the line in the same way.
    keys_ = {"typed"};
    EXPECT_EQ(next(), "typed");
    EXPECT_EQ(next(), "<END>");
    EXPECT_TRUE(inputLine().LINE.isBlank());
}

TEST_F(LineReader, LongLinesAreCutAt160Columns) {
    file("RUN.INT", {std::string(170, 'X')});
    startFile("RUN.INT");
    EXPECT_EQ(next(), std::string(160, 'X'));
    EXPECT_EQ(inputReader().LENLIN, 160);
}

// The unit number follows the nesting depth: RUN.INT is 1, L2.INC is 2 and L3.INC is 3. When a
// level ends, its channel is closed and the level above goes on with the line after its "@" line.
TEST_F(LineReader, IncludeLevelsResumeAfterTheirAtLine) {
    // Blanks after the "@" are skipped and the name ends at the next blank, so the trailing words
    // do not count.
    file("RUN.INT", {"a", "@ L2.INC  trailing words", "d"});
    file("L2.INC", {"b", "@L3.INC", "c"});
    file("L3.INC", {"deep"});
    startFile("RUN.INT");
    EXPECT_EQ(next(), "a");
    EXPECT_EQ(next(), "b");
    EXPECT_EQ(inputReader().IUNIT, 2);
    EXPECT_EQ(next(), "deep");
    EXPECT_EQ(inputReader().IUNIT, 3);
    EXPECT_EQ(next(), "c");
    EXPECT_EQ(inputReader().IUNIT, 2);
    EXPECT_FALSE(io::isOpen(3));
    EXPECT_EQ(next(), "d");
    EXPECT_EQ(next(), "<END>");
}

TEST_F(LineReader, EndControlLineInAnIncludeEndsTheInputAndClosesEverything) {
    file("RUN.INT", {"@L2.INC", "never"});
    // Control words are recognised by their first letters, so "@#ENDING" works as END. It ends the
    // whole input, not just this level, which is why neither "never" line appears and no include
    // error is counted.
    file("L2.INC", {"@#ENDING words", "never either"});
    startFile("RUN.INT");
    EXPECT_EQ(next(), "<END>");
    EXPECT_FALSE(io::isOpen(1));
    EXPECT_FALSE(io::isOpen(2));
    EXPECT_EQ(inputReader().IUNIT, 5);
    EXPECT_EQ(inputReader().INCERR, 0);
}

TEST_F(LineReader, SkipDropsLinesUpToTheNextControlLine) {
    // While skipping, "@L2.INC" is not opened and comments are dropped. The "@#END" only ends the
    // skip here, so "b" is still delivered.
    file("RUN.INT", {"a", "@#SKIP", "s1", "@L2.INC", "! s3", "@#END", "b", "@L2.INC", "c"});
    file("L2.INC", {"x", "@#SK", "y", "z"});  // the file ends inside the skip
    startFile("RUN.INT");
    // In L2.INC the skip runs to the end of the file and stops there. It does not carry over into
    // RUN.INT, so "c" is delivered.
    EXPECT_EQ(readAll(), (std::vector<std::string>{"a", "b", "x", "c"}));
}

TEST_F(LineReader, EchoShowsLinesFilesAndClosings) {
    file("RUN.INT", {"@#SHOW", "a", "@L2.INC", "@#NS", "quiet"});
    file("L2.INC", {"! note", "@#SK", "skipped   ", "", "@# end of skip", "b"});
    startFile("RUN.INT");
    EXPECT_EQ(readAll(), (std::vector<std::string>{"a", "b", "quiet"}));
    // The "@#SHOW" line is missing because echo starts after it, while "@#NS" is shown because
    // echo is still on when it is read. A bare "@#" line also ends a skip and is listed as
    // skipped. The end of RUN.INT leaves no closing message, since echo is off by then.
    const std::vector<std::string> want = {
        "RDCKC:  a",
        "RDCKC:  @L2.INC",
        "---------- INPUT FROM FILE = L2.INC,  UNIT =  2 ----------",
        "",
        "RDCKC:  ! note",
        "RDCKC:  @#SK",
        "(SKIP) skipped",
        "(SKIP)  ",
        "(SKIP) @# end of skip",
        "RDCKC:  b",
        "           UNIT = 2 CLOSED.",
        "",
        "RDCKC:  @#NS",
    };
    EXPECT_EQ(screen(), want);
}

TEST_F(LineReader, EndWithEchoClosesEveryLevelWithItsMessage) {
    file("RUN.INT", {"@#SH", "@L2.INC"});
    file("L2.INC", {"@#END"});
    startFile("RUN.INT");
    EXPECT_EQ(next(), "<END>");
    const std::vector<std::string> all = screen();
    // Only the four closing lines matter here. Unit 1 is reported before unit 2, so the levels are
    // closed from the outermost inwards.
    const std::vector<std::string> tail(all.end() - 4, all.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"           UNIT = 1 CLOSED.", "", "           UNIT = 2 CLOSED.", ""}));
}

TEST_F(LineReader, NestingBeyondTheLimitEndsTheInputAsAnIncludeFailure) {
    // At the deepest allowed level a lone "@" is refused like a file name, because going to the
    // keyboard would also be one more level.
    for (const std::string deepest : {"@L4.INC", "@"}) {
        SCOPED_TRACE(deepest);
        file("RUN.INT", {"@L2.INC", "never"});
        file("L2.INC", {"@L3.INC"});
        file("L3.INC", {"c", deepest, "never"});
        file("L4.INC", {"too deep"});
        // Sets the limit before the run starts: three levels are allowed, so the line "c" in
        // L3.INC can still be read.
        INITIN(3);
        startFile("RUN.INT");
        console_.clear();
        EXPECT_EQ(next(), "c");
        EXPECT_EQ(next(), "<END>");
        EXPECT_EQ(screen(), (std::vector<std::string>{"INDIRECT NESTING OF MORE THAN 3 NOT ALLOWED"}));
        EXPECT_EQ(inputReader().IUNIT, 5);
        EXPECT_EQ(inputReader().INCERR, 1);
        for (int ch = 1; ch <= 4; ++ch) EXPECT_FALSE(io::isOpen(ch)) << ch;
        // Cleared by hand so the next pass counts its own failure from zero.
        inputReader().INCERR = 0;
    }
}

TEST_F(LineReader, ALimitBelowOneStillStopsAtTheLastIncludeChannel) {
    // Each file includes the next, so the chain would go on past four levels if nothing stopped
    // it.
    for (int k = 1; k <= 5; ++k) file("L" + std::to_string(k) + ".INC", {"@L" + std::to_string(k + 1) + ".INC"});
    keys_ = {"@L1.INC"};
    INITIN(0);
    EXPECT_EQ(next(""), "<END>");
    // The message quotes the limit as it was given, 0, although files were opened on channels 1 to
    // 4 before the refusal.
    EXPECT_EQ(screen(), (std::vector<std::string>{"INDIRECT NESTING OF MORE THAN 0 NOT ALLOWED"}));
    for (int ch = 1; ch <= 4; ++ch) EXPECT_FALSE(io::isOpen(ch)) << ch;
}

TEST_F(LineReader, IncludeThatCannotBeOpenedInAFileEndsTheInput) {
    file("RUN.INT", {"@L2.INC", "never"});
    file("L2.INC", {"b", "@MISSING.INC rest", "never"});
    startFile("RUN.INT");
    EXPECT_EQ(next(), "b");
    EXPECT_EQ(next(), "<END>");
    // The message shows the rest of the "@" line, trailing words included, not just the name that
    // was tried. The failure ends the input at both levels, so RUN.INT does not go on either.
    EXPECT_EQ(screen(), (std::vector<std::string>{"INBUF:  Error opening @file = MISSING.INC rest"}));
    EXPECT_EQ(inputReader().INCERR, 1);
    EXPECT_FALSE(io::isOpen(1));
    EXPECT_FALSE(io::isOpen(2));
}

TEST_F(LineReader, KeyboardPromptsAndTryAgain) {
    file("K.INC", {"from file"});
    keys_ = {"typed", "@MISSING.INC", "@K.INC", "back"};
    EXPECT_EQ(next("PARM: "), "typed");
    EXPECT_EQ(console_, "\r\nPARM: ");  // the answer follows the prompt on its line
    console_.clear();
    // This one call uses up two answers: the missing file brings the message and a second prompt,
    // then K.INC opens and its first line is returned.
    INBUF("PARM: ", 5);  // only the first 5 characters of the prompt are shown
    EXPECT_EQ(inputLine().LINE.trimmed(), "from file");
    EXPECT_EQ(screen(), (std::vector<std::string>{"PARM:", "INBUF:  Error opening @file = MISSING.INC", "Try again. ",
                                                   "PARM:"}));
    // A wrong name typed at the keyboard can be corrected on the spot, so it is not counted,
    // unlike the same mistake inside a file.
    EXPECT_EQ(inputReader().INCERR, 0);
    EXPECT_EQ(inputReader().IUNIT, 1);
    // The end of level 1 opened at the keyboard returns to the keyboard.
    EXPECT_EQ(next(""), "back");
    EXPECT_EQ(next(""), "<END>");
}

TEST_F(LineReader, LoneAtReturnsToTheKeyboard) {
    file("RUN.INT", {"a", "@", "never"});
    keys_ = {"k"};
    startFile("RUN.INT");
    EXPECT_EQ(next(), "a");
    // Drops the earlier output, so the check shows that the prompt comes back once input returns
    // to the keyboard.
    console_.clear();
    EXPECT_EQ(next(), "k");
    EXPECT_EQ(console_, "\r\nRDCKC: ");
    EXPECT_FALSE(io::isOpen(1));
    EXPECT_EQ(next(), "<END>");
}

// In a batch run the keyboard is at its end: a lone "@" with lines after it would drop them unseen.
TEST_F(LineReader, KeyboardEndAfterALoneAtThatLeftLinesIsAnInputError) {
    // What counts is whether data is left behind the "@", in its own file or in the files that
    // included it. Comments and blank lines are no loss.
    const struct {
        const char* what;
        std::initializer_list<std::string> run;
        std::initializer_list<std::string> include;
        int errors;
    } cases[] = {
        {"lines after the @", {"a", "@", "b"}, {}, 1},
        {"lines after the include that holds the @", {"a", "@L2.INC", "b"}, {"@"}, 1},
        {"only comments and blanks after it", {"a", "@", "! note", "   ", ""}, {}, 0},
        {"the @ as the last line", {"a", "@L2.INC"}, {"@"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are rewritten on each pass, so a case without an include gets an empty L2.INC
        // instead of the one from the pass before.
        file("RUN.INT", c.run);
        file("L2.INC", c.include);
        startFile("RUN.INT");
        console_.clear();
        EXPECT_EQ(next(), "a");
        EXPECT_EQ(next(), "<END>");
        EXPECT_EQ(inputReader().INCERR, c.errors);
        const std::vector<std::string> message = {
            "RDCKC: ", "INBUF:  End of keyboard input: the run input after \"@\" was not read."};
        EXPECT_EQ(screen(), c.errors == 0 ? std::vector<std::string>{"RDCKC: "} : message);
        EXPECT_FALSE(io::isOpen(1));
        EXPECT_FALSE(io::isOpen(2));
        inputReader().INCERR = 0;
    }
    // Lines typed at the keyboard come first; its end is counted once.
    file("RUN.INT", {"@", "b"});
    startFile("RUN.INT");
    keys_ = {"typed"};
    EXPECT_EQ(next(), "typed");
    EXPECT_EQ(next(), "<END>");
    // A second call at the end of the keyboard gives the end again but must not raise the count to
    // 2.
    EXPECT_EQ(next(), "<END>");
    EXPECT_EQ(inputReader().INCERR, 1);
}

// A run that included its own listing would read every echoed line back and never end.
TEST_F(LineReader, AFileOpenForWritingIsAFailedInclude) {
    ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::CreateOrReplace));
    io::text(4).writeRecord("an echoed line");
    file("RUN.INT", {"a", "@RUN.OUT", "never"});
    startFile("RUN.INT");
    EXPECT_EQ(next(), "a");
    EXPECT_EQ(next(), "<END>");
    EXPECT_EQ(screen(), (std::vector<std::string>{"INBUF:  Error opening @file = RUN.OUT"}));
    EXPECT_EQ(inputReader().INCERR, 1);
    // Ending the input closes the files being read; the listing on channel 4 belongs to its writer
    // and stays open.
    EXPECT_TRUE(io::isOpen(4));
}

TEST_F(LineReader, FileinFailureAndRestart) {
    inputLine().LINE = Text<160>("NOSUCH.INT");
    FILEIN();
    // A file that cannot be opened is reported only through status 1. Nothing is printed, so the
    // caller has to test it.
    EXPECT_EQ(inputReader().ISTAT, 1);
    EXPECT_EQ(console_, "");
    // FILEIN closes the levels still open before it starts the new file.
    file("A.INT", {"@B.INC"});
    file("B.INC", {"b"});
    file("C.INT", {"c"});
    startFile("A.INT");
    EXPECT_EQ(next(), "b");
    // A.INT and B.INC are still open on channels 1 and 2. Without closing them, the new run would
    // start at a deeper level and later fall back into the old files.
    startFile("C.INT");
    EXPECT_FALSE(io::isOpen(2));
    EXPECT_EQ(next(), "c");
    EXPECT_EQ(next(), "<END>");
}

TEST_F(LineReader, InitinLimitsAndCloses) {
    INITIN(7);
    // Requests above 4 are cut to 4, the number of include channels; a 0 is stored unchanged, as
    // the second call shows.
    EXPECT_EQ(inputReader().MAXUNI, 4);
    file("RUN.INT", {"@#SH", "@L2.INC"});
    file("L2.INC", {"x"});
    startFile("RUN.INT");
    EXPECT_EQ(next(), "x");
    console_.clear();
    // INITIN drops the open levels and also switches echo off. Echo was on just before, yet no
    // closing message may appear.
    INITIN(0);
    EXPECT_EQ(inputReader().MAXUNI, 0);
    EXPECT_EQ(inputReader().IUNIT, 5);
    EXPECT_FALSE(inputReader().ECHOIN);
    EXPECT_FALSE(io::isOpen(1));
    EXPECT_FALSE(io::isOpen(2));
    EXPECT_EQ(console_, "");  // closed without messages
}

TEST_F(LineReader, FilnxtOpensTheNextLevel) {
    file("RUN.INT", {"@#SH", "a"});
    file("N.INC", {"n"});
    startFile("RUN.INT");
    EXPECT_EQ(next(), "a");
    console_.clear();
    // Like FILEIN, FILNXT takes the name from the input line, but it keeps the open level and adds
    // one, so N.INC gets unit 2 and RUN.INT stays below it.
    inputLine().LINE = Text<160>("N.INC");
    FILNXT();
    EXPECT_EQ(inputReader().ISTAT, 0);
    EXPECT_EQ(inputReader().IUNIT, 2);
    EXPECT_EQ(screen(), (std::vector<std::string>{"", "----- INPUT FROM FILE = N.INC AT CALL TO FILNXT, UNIT= 2 -----"}));
    EXPECT_EQ(next(), "n");
}

TEST_F(LineReader, PrefixSubstitutions) {
    fs::create_directories("sub");
    file("sub/P.INC", {"substituted"});
    file("RUN.INT", {"@$D/P.INC", "@@$D/P.INC"});
    // The second argument is the length of the definition, 8 characters here. The text after "@="
    // up to the blank is the prefix and the rest replaces it, so "$D/P.INC" becomes "sub/P.INC".
    ADDPRE("@=$D old", 8);
    EXPECT_EQ(inputReader().ISTAT, 0);
    ADDPRE("@=$D sub", 8);  // a redefinition takes the place of the first entry
    EXPECT_EQ(inputReader().ISTAT, 0);
    startFile("RUN.INT");
    EXPECT_EQ(next(), "substituted");
    EXPECT_EQ(next(), "@$D/P.INC");  // "@@" lines are data, not names
    EXPECT_EQ(console_, "");
}

TEST_F(LineReader, PrefixRefusals) {
    ADDPRE("@=X", 0);
    EXPECT_EQ(inputReader().ISTAT, 1);
    // The blank straight after "@=" leaves no prefix to define, so the call is refused although a
    // replacement could be found.
    ADDPRE("@= X Y", 6);
    EXPECT_EQ(inputReader().ISTAT, 1);
    EXPECT_EQ(screen(), (std::vector<std::string>{"Bad call to ADDPRE.  L=0.", "Bad call to ADDPRE.  Arg = \"@= X Y\""}));
    // Sixteen different prefixes fill the table. The length comes from the string because "@=P9 R"
    // and "@=P10 R" differ in size.
    for (int i = 1; i <= 16; ++i) {
        const std::string t = "@=P" + std::to_string(i) + " R";
        ADDPRE(t, static_cast<std::int16_t>(t.size()));
        ASSERT_EQ(inputReader().ISTAT, 0) << i;
    }
    console_.clear();
    ADDPRE("@=P1 NEW", 8);  // refused although P1 exists: the table is full
    EXPECT_EQ(inputReader().ISTAT, 1);
    EXPECT_EQ(screen(), (std::vector<std::string>{"TOO MANY \"@\" SUBSTITUTIONS.  INCREASE MAXPRE IN NEWINBUF",
                                                   "@=P1 NEW IGNORED."}));
    INITIN(3);  // empties the table
    ADDPRE("@=P17 R", 7);
    EXPECT_EQ(inputReader().ISTAT, 0);
}

TEST_F(LineReader, UnknownControlLinesArePassedOver) {
    // "@#E" is too short to count as END; if it did, the input would stop before "a". Unknown
    // words are dropped without a message.
    file("RUN.INT", {"@#XYZ", "@#E", "a"});
    startFile("RUN.INT");
    EXPECT_EQ(next(), "a");
    EXPECT_EQ(console_, "");
}

}  // namespace
}  // namespace kivo
