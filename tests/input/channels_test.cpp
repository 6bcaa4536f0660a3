// The channel table: file-name rules, text files and their open modes, console carriage control, keyboard.
#include "input/channels.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

#include "input/routine.hpp"
#include "input/stop.hpp"
#include "../support/scratch_dir.hpp"

namespace kivo::io {
namespace {

using kivo::testing::fileText;
using kivo::testing::writeBytes;
using fmt::ReadStatus;

// Exercises a table of numbered channels through which the program reaches its text files, record
// files, byte streams, console and keyboard. A test opens a channel by number, works through
// text(), record() or stream(), and closes it before comparing the bytes on disk, because output
// counts as written only after the close. The fixture gathers console output in one string and
// gives relative file names a directory of their own. The channel table is shared by the whole
// process, so teardown closes the files and takes back the console and keyboard hooks before the
// next test starts.
class ChannelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setConsoleSink([this](std::string_view b) { console_ += b; });
    }
    // Files are closed first, while their directory still exists. The console hook captures this
    // fixture, so it has to be gone before the object is destroyed.
    void TearDown() override {
        closeAll();
        resetConsoleAndKeyboard();
    }
    static std::vector<std::string> filesHere() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
        return names;
    }
    // Puts "|" after each record, so an empty line still shows: "two", "" and "last" give
    // "two||last|".
    static std::string readAll(int ch) {
        std::string all;
        std::string line;
        while (text(ch).readRecord(line) == ReadStatus::Ok) all += line + "|";
        return all;
    }

    kivo::testing::ScratchDir dir_;
    std::string console_;
};

// A name starts at the first nonblank character and ends at the next blank, and backslashes become
// slashes. An empty result stands for a refusal as well as for a blank name: 51 characters pass,
// while 52 characters or an embedded zero byte give "".
TEST_F(ChannelsTest, FileNameRules) {
    const std::string n51(51, 'N');
    const struct {
        std::string raw;
        std::string name;
    } cases[] = {
        {"CALC.PRM", "CALC.PRM"},
        {"   CALC.PRM", "CALC.PRM"},
        {" RUN1.INT   the run input", "RUN1.INT"},
        {"DIR/SUB/X.DAT", "DIR/SUB/X.DAT"},
        {".\\CALC.PRM", "./CALC.PRM"},  // DOS-form prefixes name the same directories
        {"DATA\\CALC0001.CDT", "DATA/CALC0001.CDT"},
        {"", ""},
        {"      ", ""},
        {n51, n51},
        {"  " + n51 + " comment", n51},  // leading blanks do not count
        {n51 + "N", ""},
        {std::string("A\0B", 3), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fileName(c.raw), c.name) << '"' << c.raw << '"';
}

// Opening, testing and removing a file all apply the same name rule, so a trailing comment never
// becomes part of a name on disk.
TEST_F(ChannelsTest, OpenUsesTheNameAloneAndRefusesLongNames) {
    ASSERT_TRUE(openText(9, " OUT.TXT  written by the test", TextOpen::CreateOrReplace));
    text(9).writeRecord("X");
    close(9);
    // The listing must hold this one entry; a file named with the leading blank or the comment
    // would show up here.
    EXPECT_EQ(filesHere(), std::vector<std::string>{"OUT.TXT"});
    EXPECT_EQ(fileText("OUT.TXT"), "X\r\n");
    EXPECT_TRUE(fileExists("  OUT.TXT comment"));

    // One character over the limit. The name is refused rather than cut, since a cut name could
    // reach a different file.
    const std::string n52(52, 'L');
    EXPECT_FALSE(openText(9, n52, TextOpen::CreateOrReplace));
    EXPECT_FALSE(openRecord(9, n52, RecordOpen::WriteFromStart));
    EXPECT_FALSE(openText(9, "   ", TextOpen::CreateOrReplace));
    EXPECT_FALSE(isOpen(9));
    // Dropping one character leaves 51, the longest name accepted, which shows that the length
    // alone caused the refusals above.
    EXPECT_TRUE(openText(9, n52.substr(1), TextOpen::CreateOrReplace));
    EXPECT_TRUE(removeFile(" OUT.TXT"));
    EXPECT_FALSE(fileExists("OUT.TXT"));
}

TEST_F(ChannelsTest, TextLinesEndWithCrLfAndReadingAcceptsLfToo) {
    ASSERT_TRUE(openText(4, "RUN1.OUT", TextOpen::CreateOrReplace));
    text(4).writeLines({"first", "", " third"});
    close(4);
    EXPECT_EQ(fileText("RUN1.OUT"), "first\r\n\r\n third\r\n");

    // The bytes mix CR LF, bare LF, an empty line and a last line without an end. They add up to 5
    // + 4 + 1 + 4 = 14, the position expected once all four records have been read.
    writeBytes("IN.TXT", {'o', 'n', 'e', '\r', '\n', 't', 'w', 'o', '\n', '\n', 'l', 'a', 's', 't'});
    ASSERT_TRUE(openText(1, "IN.TXT", TextOpen::ReadExisting));
    EXPECT_EQ(readAll(1), "one|two||last|");
    EXPECT_EQ(channelInfo(1).record, 4);
    EXPECT_EQ(channelInfo(1).fileName, "IN.TXT");
    EXPECT_EQ(channelInfo(1).position, 14);
}

TEST_F(ChannelsTest, OpenModes) {
    writeBytes("OLD.TXT", {'a', '\r', '\n'});
    ASSERT_TRUE(openText(12, "OLD.TXT", TextOpen::Append));
    text(12).writeRecord("b");
    // Channel 12 still holds OLD.TXT here. Opening it again closes that file first, which is why
    // "b" is on disk below without a close of its own.
    ASSERT_TRUE(openText(12, "NEW.TXT", TextOpen::Append));  // created when missing
    text(12).writeRecord("c");
    close(12);
    EXPECT_EQ(fileText("OLD.TXT"), "a\r\nb\r\n");
    EXPECT_EQ(fileText("NEW.TXT"), "c\r\n");

    ASSERT_TRUE(openText(9, "OLD.TXT", TextOpen::CreateOrReplace));
    close(9);
    EXPECT_EQ(fileText("OLD.TXT"), "");

    EXPECT_FALSE(openText(1, "MISSING.INT", TextOpen::ReadExisting));
    // A failed open for reading must not leave an empty file behind.
    EXPECT_FALSE(fileExists("MISSING.INT"));
    EXPECT_FALSE(openText(1, ".", TextOpen::ReadExisting));  // a directory is no text file

    // A missing counter file is created empty, read to its end and then written.
    ASSERT_TRUE(openText(12, "CALC.PRM", TextOpen::ReadOrCreateEmpty));
    std::string line;
    // Meeting the end does not block the channel: the write that follows goes in as the first
    // record.
    EXPECT_EQ(text(12).readRecord(line), ReadStatus::End);
    text(12).writeRecord("    0");
    close(12);
    EXPECT_EQ(fileText("CALC.PRM"), "    0\r\n");

    // Writing after a line was read makes the new line the last one.
    writeBytes("TWO.TXT", {'4', '2', '\r', '\n', 'o', 'l', 'd', '\r', '\n'});
    ASSERT_TRUE(openText(12, "TWO.TXT", TextOpen::ReadOrCreateEmpty));
    ASSERT_EQ(text(12).readRecord(line), ReadStatus::Ok);
    // The write cuts off what follows the read position. Merely overwriting "old\r\n" with the
    // shorter "43\r\n" would leave a stray "\n" at the end.
    text(12).writeRecord("43");
    close(12);
    EXPECT_EQ(fileText("TWO.TXT"), "42\r\n43\r\n");
}

// CreateNew succeeds only when the name itself is unused. A link counts as a used name whether or
// not its target exists.
TEST_F(ChannelsTest, CreateNewNeverWritesThroughALinkOrOverAFile) {
    namespace fs = std::filesystem;
    writeBytes("TARGET.TXT", {'k', 'e', 'e', 'p'});
    fs::create_symlink("TARGET.TXT", "LINK.TMP");
    // The target is absent, so an open that followed the link would create ABSENT.TXT; the check
    // after the loop rules that out.
    fs::create_symlink("ABSENT.TXT", "DANGLING.TMP");
    for (const char* name : {"LINK.TMP", "DANGLING.TMP", "TARGET.TXT"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(openText(12, name, TextOpen::CreateNew));
        EXPECT_FALSE(openRecord(7, name, RecordOpen::CreateNew));
    }
    EXPECT_EQ(fileText("TARGET.TXT"), "keep");
    EXPECT_FALSE(fs::exists("ABSENT.TXT"));

    ASSERT_TRUE(openText(12, "NEW.TXT", TextOpen::CreateNew));
    text(12).writeRecord("x");
    close(12);
    EXPECT_EQ(fileText("NEW.TXT"), "x\r\n");
    // A new record file is written, then read back on the same channel.
    ASSERT_TRUE(openRecord(7, "NEW.DAT", RecordOpen::CreateNew));
    record(7).write(fmt::OutList(std::int16_t{5}));
    // The channel serves both directions, but reading continues from the current place, so it must
    // go back to the first record before the value can be read.
    record(7).rewind();
    std::int16_t v = 0;
    EXPECT_EQ(record(7).read(fmt::InList(v)), ReadStatus::Ok);
    EXPECT_EQ(v, 5);
}

TEST_F(ChannelsTest, OpeningAnOpenChannelClosesTheOldFileFirst) {
    ASSERT_TRUE(openText(9, "A.TXT", TextOpen::CreateOrReplace));
    text(9).writeRecord("first");
    // The close of A.TXT happens inside this call, so its text can be checked at once, while
    // channel 9 already belongs to B.TXT.
    ASSERT_TRUE(openText(9, "B.TXT", TextOpen::CreateOrReplace));
    EXPECT_EQ(fileText("A.TXT"), "first\r\n");
    EXPECT_EQ(text(9).fileName(), "B.TXT");
    // The record count belongs to the open file, not to the channel; the one record written to
    // A.TXT is not carried over.
    EXPECT_EQ(text(9).records(), 0);
    ASSERT_TRUE(openRecord(9, "C.BIN", RecordOpen::WriteFromStart));
    // The channel is open, but as a record file. Asking for it as text is a fault rather than a
    // conversion.
    EXPECT_THROW(text(9), FaultReport);
}

// A run whose input included its own listing would read every echoed line back and never end.
TEST_F(ChannelsTest, AFileOpenForWritingIsNotOpenedOnAnotherChannel) {
    ASSERT_TRUE(openText(4, "RUN.OUT", TextOpen::CreateOrReplace));
    ASSERT_TRUE(openRecord(7, "CALC0001.CDT", RecordOpen::WriteFromStart));
    // READ.TXT is created and closed before channel 1 opens it for reading, so no writer holds it.
    // This is the one case in the table where a second open succeeds.
    ASSERT_TRUE(openText(12, "READ.TXT", TextOpen::Append));
    close(12);
    ASSERT_TRUE(openText(1, "READ.TXT", TextOpen::ReadExisting));
    const struct {
        const char* what;
        std::function<bool()> open;
        bool opens;
    } cases[] = {
        {"the listing", [] { return openText(2, "RUN.OUT", TextOpen::ReadExisting); }, false},
        {"the listing by another name", [] { return openText(2, "./RUN.OUT", TextOpen::ReadExisting); }, false},
        {"the listing to append", [] { return openText(2, "RUN.OUT", TextOpen::Append); }, false},
        {"the listing as records", [] { return openRecord(2, "RUN.OUT", RecordOpen::ReadExisting); }, false},
        {"a calc file as text", [] { return openText(2, "CALC0001.CDT", TextOpen::ReadExisting); }, false},
        {"a calc file", [] { return openRecord(2, "CALC0001.CDT", RecordOpen::ReadExisting); }, false},
        {"a file open for reading only", [] { return openText(2, "READ.TXT", TextOpen::ReadExisting); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.open(), c.opens);
        // Runs after the refused opens too, so closing a channel that holds no file has to be
        // harmless.
        close(2);
    }
    text(4).writeRecord("kept");
    EXPECT_TRUE(openText(4, "RUN.OUT", TextOpen::ReadExisting)) << "the channel's own file is closed first";
    EXPECT_EQ(readAll(4), "kept|");
    // The refusal lasts only as long as the writer: after this close the same file opens on
    // channel 2.
    close(7);
    EXPECT_TRUE(openRecord(2, "CALC0001.CDT", RecordOpen::ReadExisting));
}

// Only the start of an overlong line is kept; the rest up to its end is skipped, so that a line
// without an end cannot fill the memory.
TEST_F(ChannelsTest, OverlongLinesKeepTheirStart) {
    // The two lengths cover both ways an overlong line can stop: longX is followed by CR LF, longY
    // runs into the end of the file with no line end at all.
    const std::string longX(3 * kMaxRecord, 'x');
    const std::string longY(2 * kMaxRecord + 7, 'y');
    {
        // Written with plain stdio in binary mode, so the file holds the full lines whatever
        // limits the channel code applies.
        std::FILE* f = std::fopen("LONG.TXT", "wb");
        ASSERT_NE(f, nullptr);
        std::fputs((longX + "\r\nnext\r\n" + longY).c_str(), f);
        std::fclose(f);
    }
    ASSERT_TRUE(openText(1, "LONG.TXT", TextOpen::ReadExisting));
    std::string line;
    ASSERT_EQ(text(1).readRecord(line), ReadStatus::Ok);
    EXPECT_EQ(line, longX.substr(0, kMaxRecord));
    ASSERT_EQ(text(1).readRecord(line), ReadStatus::Ok);
    EXPECT_EQ(line, "next");
    ASSERT_EQ(text(1).readRecord(line), ReadStatus::Ok);
    EXPECT_EQ(line, longY.substr(0, kMaxRecord));
    // The skipped tail of longY must not come back as another record.
    EXPECT_EQ(text(1).readRecord(line), ReadStatus::End);
}

TEST_F(ChannelsTest, CloseAllAndCloseAndDelete) {
    ASSERT_TRUE(openText(1, "ONE.TXT", TextOpen::CreateOrReplace));
    ASSERT_TRUE(openText(12, "TWO.TXT", TextOpen::CreateOrReplace));
    ASSERT_TRUE(openRecord(11, "VCO.TMP", RecordOpen::WriteFromStart));
    ASSERT_TRUE(openText(9, "SCRATCH.TMP", TextOpen::CreateOrReplace));
    text(1).writeRecord("1");
    text(12).writeRecord("2");
    // Deletes only the file on channel 9. The other three stay open, so that closeAll has both
    // text and record files to deal with.
    closeAndDelete(9);
    EXPECT_FALSE(isOpen(9));
    EXPECT_FALSE(fileExists("SCRATCH.TMP"));
    closeAll();
    // The keyboard and the console are fixed channels: closeAll passes over them and they still
    // report as open afterwards.
    for (int ch = 1; ch <= MXCHAN; ++ch) {
        if (ch != KEYBOARD && ch != CONSOLE) {
            EXPECT_FALSE(isOpen(ch)) << ch;
        }
    }
    EXPECT_TRUE(isOpen(KEYBOARD));
    EXPECT_TRUE(isOpen(CONSOLE));
    EXPECT_EQ(fileText("ONE.TXT"), "1\r\n");
    EXPECT_EQ(fileText("TWO.TXT"), "2\r\n");
}

TEST_F(ChannelsTest, LostOutputIsAFaultNamingTheFile) {
    // On Linux, writes to /dev/full fail for lack of space. Systems without that device skip the
    // test.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(openText(9, "/dev/full", TextOpen::CreateOrReplace));
    // One short record stays in a buffer, so no error is expected yet. The loss comes to light
    // when close() writes the buffer out.
    text(9).writeRecord("lost");
    try {
        close(9);
        ADD_FAILURE() << "no fault";
    } catch (const FaultReport& f) {
        EXPECT_EQ(f.fileName, "/dev/full");
        EXPECT_EQ(f.channel, 9);
        EXPECT_EQ(f.record, 1);
    }
    // The channel is given up even though close() threw. Otherwise teardown would meet the same
    // failing file again.
    EXPECT_FALSE(isOpen(9));
}

TEST_F(ChannelsTest, MisusedChannelsAreProgramFaults) {
    EXPECT_THROW(text(3), FaultReport);                // not open
    EXPECT_THROW(text(MXCHAN + 1), FaultReport);       // no such channel
    // The keyboard and console channels cannot be given to a disk file. That throws, unlike a bad
    // file name, which only makes the open return false.
    EXPECT_THROW(openText(KEYBOARD, "K.TXT", TextOpen::CreateOrReplace), FaultReport);
    EXPECT_THROW(openText(CONSOLE, "K.TXT", TextOpen::CreateOrReplace), FaultReport);
    writeBytes("R.TXT", {'x', '\n'});
    ASSERT_TRUE(openText(3, "R.TXT", TextOpen::ReadExisting));
    // The direction is fixed by the open mode: a channel opened with ReadExisting refuses writes,
    // and below one opened with CreateOrReplace refuses reads.
    EXPECT_THROW(text(3).writeRecord("y"), FaultReport);
    ASSERT_TRUE(openText(3, "W.TXT", TextOpen::CreateOrReplace));
    std::string line;
    EXPECT_THROW(text(3).readRecord(line), FaultReport);
    EXPECT_THROW(console().readRecord(line), FaultReport);
    EXPECT_THROW(keyboard().writeRecord("z"), FaultReport);
    // Queries are gentler than access: for a number outside the table they answer "not open" and
    // an empty name, where text() throws.
    EXPECT_FALSE(isOpen(0));
    EXPECT_TRUE(channelInfo(0).fileName.empty());
}

// The first character of a record controls the movement before the text and is not shown itself.
// "0" adds a line feed, "1" a form feed, "+" returns to the start of the same line, and an unknown
// one such as "X" acts like a blank. No line end follows the text, so the cursor stays behind it.
TEST_F(ChannelsTest, ConsoleCarriageControl) {
    const struct {
        std::string record;
        std::string bytes;
    } cases[] = {
        {" ABC", "\r\nABC"}, {"0ABC", "\r\n\nABC"}, {"1ABC", "\r\n\fABC"},
        {"+ABC", "\rABC"},   {"XABC", "\r\nABC"},   {"", "\r\n"},
        {" ", "\r\n"},       {"+", "\r"},
    };
    for (const auto& c : cases) {
        console_.clear();
        console().writeRecord(c.record);
        EXPECT_EQ(console_, c.bytes) << '"' << c.record << '"';
    }
}

// Whether a line is unfinished depends on the text standing on it, not on the cursor column. After
// the "+" record the cursor is at the start, yet the prompt is still there and a line end is due.
TEST_F(ChannelsTest, FinishConsoleLineEndsOnlyAnUnfinishedLine) {
    console().writeRecord(" PROMPT: ");
    console().writeRecord("+");  // back to the start; the text is still on the line
    finishConsoleLine();
    EXPECT_EQ(console_, "\r\nPROMPT: \r\r\n");
    console_.clear();
    finishConsoleLine();
    // An empty record moves to a new line and puts nothing on it, so the call below adds nothing
    // and a single CR LF is expected.
    console().writeRecord("");
    finishConsoleLine();
    EXPECT_EQ(console_, "\r\n");
}

// Formats a value as free-format output lays out a 16-bit integer, right-justified in 7 columns.
// The 16-byte buffer has room for any 32-bit int.
std::string i7(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%7d", v);
    return b;
}

TEST_F(ChannelsTest, FreeFormatLinesBreakBeforeColumn80) {
    std::vector<std::int16_t> twelve;
    // Eleven values of 7 columns take 77; a twelfth would reach column 84, so it has to move to a
    // second line.
    for (std::int16_t v = 1; v <= 12; ++v) twelve.push_back(static_cast<std::int16_t>(v * 100));
    console().writeFree(twelve);
    std::string expected = "\r\n";
    for (int v = 1; v <= 11; ++v) expected += i7(v * 100);  // 77 columns
    expected += "\r\n" + i7(1200);
    EXPECT_EQ(console_, expected);

    // On disk no carriage-control blank is added.
    ASSERT_TRUE(openText(4, "FREE.OUT", TextOpen::CreateOrReplace));
    text(4).writeFree(twelve);
    close(4);
    // On disk the line end follows each line, whereas on the console it comes before, so the
    // expected text is built again.
    expected.clear();
    for (int v = 1; v <= 11; ++v) expected += i7(v * 100);
    expected += "\r\n" + i7(1200) + "\r\n";
    EXPECT_EQ(fileText("FREE.OUT"), expected);
}

// The last calc number of CALC.PRM is read this way by both programs.
TEST_F(ChannelsTest, FirstFreeFormatInteger) {
    const struct {
        const char* content;
        int value;  // -99: no item; -98: a read fault
    } cases[] = {
        {"    0\r\n", 0},     {"   42\r\n", 42},      {"\r\n  \r\n -7, 3\r\n", -7}, {"+5/ comment\r\n", 5},
        {"", -99},            {" \r\n\t\r\n", -99},  {"abc\r\n", -98},            {"4.5\r\n", -98},
        {",5\r\n", -98},     {"99999\r\n", -98},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        writeBytes("P.TXT", std::vector<unsigned char>(c.content, c.content + std::string_view(c.content).size()));
        ASSERT_TRUE(openText(3, "P.TXT", TextOpen::ReadExisting));
        // A value that no case expects, so the check below can tell whether a call that found no
        // item left the variable alone.
        std::int16_t v = 123;
        int got = 0;
        try {
            got = readFirstInteger(3, v) ? v : -99;
        } catch (const FaultReport& f) {
            got = -98;
            EXPECT_EQ(f.channel, 3);
        }
        EXPECT_EQ(got, c.value);
        if (c.value == -99) {
            EXPECT_EQ(v, 123);
        }
        close(3);
    }
}

TEST_F(ChannelsTest, KeyboardSourceForTests) {
    std::vector<std::string> lines{"RUN1", "@IN2"};
    // The source refers to a local vector that is gone when teardown resets the hook, so the
    // keyboard must not be read after this body ends. "@IN2" comes through unchanged: "@" has no
    // meaning at this level.
    setKeyboardSource([&lines](std::string& l) {
        if (lines.empty()) return ReadStatus::End;
        l = lines.front();
        lines.erase(lines.begin());
        return ReadStatus::Ok;
    });
    std::string line;
    ASSERT_EQ(keyboard().readRecord(line), ReadStatus::Ok);
    EXPECT_EQ(line, "RUN1");
    ASSERT_EQ(keyboard().readRecord(line), ReadStatus::Ok);
    EXPECT_EQ(line, "@IN2");
    EXPECT_EQ(keyboard().readRecord(line), ReadStatus::End);
}

// Puts a pipe in place of the standard input for the life of the object.
class PipedStdin {
public:
    // A copy of the real standard input is kept before descriptor 0 is replaced; without it the
    // destructor would have nothing to restore.
    PipedStdin() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        readEnd_ = fds[0];
        writeEnd_ = fds[1];
        saved_ = ::dup(STDIN_FILENO);
        ::dup2(readEnd_, STDIN_FILENO);
    }
    // Puts the saved input back on descriptor 0 before closing the spare descriptors, so later
    // tests read the original standard input again.
    ~PipedStdin() {
        closeWriter();
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
        ::close(readEnd_);
    }
    // A copy would close the same descriptors a second time.
    PipedStdin(const PipedStdin&) = delete;
    PipedStdin& operator=(const PipedStdin&) = delete;
    // Expects the whole text to be taken by one write. Nobody reads meanwhile when the caller is
    // also the reader, so the text has to fit in the pipe's buffer or the write would wait
    // forever.
    void type(const std::string& s) { EXPECT_EQ(::write(writeEnd_, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
    // The reader sees the end of input only after the write end is closed. Setting -1 lets the
    // destructor call this again after a test already did.
    void closeWriter() {
        if (writeEnd_ >= 0) ::close(writeEnd_);
        writeEnd_ = -1;
    }

private:
    int readEnd_ = -1;
    int writeEnd_ = -1;
    int saved_ = -1;
};

TEST_F(ChannelsTest, KeyboardReadsStandardInput) {
    PipedStdin in;
    in.type("abc\r\ndef\nla");
    // The last line arrives in two writes and has no line end; it must come out as one line,
    // "last", when the writer closes.
    in.type("st");
    in.closeWriter();
    std::string line;
    std::vector<std::string> got;
    while (keyboard().readRecord(line) == ReadStatus::Ok) got.push_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{"abc", "def", "last"}));
}

TEST_F(ChannelsTest, OverlongKeyboardLinesKeepTheirStart) {
    PipedStdin in;
    const std::string longX(3 * kMaxRecord + 100, 'x');  // well inside the pipe's buffer
    // The last line is one character too long and has no end, so the single surplus character must
    // not turn into a line of its own.
    in.type(longX + "\nnext\n" + std::string(kMaxRecord + 1, 'y'));
    in.closeWriter();
    std::string line;
    std::vector<std::string> got;
    while (keyboard().readRecord(line) == ReadStatus::Ok) got.push_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{longX.substr(0, kMaxRecord), "next", std::string(kMaxRecord, 'y')}));
}

TEST_F(ChannelsTest, CtrlCWhileWaitingForTheKeyboardEndsTheProgram) {
    PipedStdin in;  // open, and nothing typed: the read waits
    // Taken in the thread that will wait in the read. The signal goes to this thread in
    // particular, as one delivered elsewhere would not interrupt its read.
    const pthread_t reader = ::pthread_self();
    std::atomic<bool> done{false};
    std::thread user([&] {
        // Gives the main thread time to enter the read. The loop below then allows up to 100 times
        // 50 ms, about five seconds, before it types a line.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::pthread_kill(reader, SIGINT);
        // Should the interrupt be lost, a typed line ends the wait and the test fails instead of hanging.
        for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) in.type("typed\n");
    });
    const int code = runProgram([] {
        std::string line;
        keyboard().readRecord(line);
    });
    // Set before the join, so the helper leaves its loop within one 50 ms step. The join must come
    // before the locals it refers to are destroyed.
    done = true;
    user.join();
    EXPECT_EQ(code, 1);
}

TEST_F(ChannelsTest, ByteStreamsCarryBytesAsTheyAreOnHighChannels) {
    // The plotting program's HP-GL channel lies far above the integration program's channels.
    const std::string bytes = std::string("IN;\xFC\xFE\x00PU0,0;", 10);
    ASSERT_TRUE(openStream(90, "PLOT.S1", StreamOpen::CreateOrReplace));
    // The bytes include a zero byte, which is why the string above is built with an explicit
    // length. Both the write and the file comparison go by length as well.
    stream(90).write(bytes);
    EXPECT_EQ(channelInfo(90).fileName, "PLOT.S1");
    EXPECT_THROW(text(90), FaultReport);
    // closeAll has to reach this high channel too, or the bytes might not be on disk for the
    // comparison.
    closeAll();
    EXPECT_FALSE(isOpen(90));
    EXPECT_EQ(fileText("PLOT.S1"), bytes);  // no signature, no escapes, no line ends

    ASSERT_TRUE(openStream(90, "PLOT.S1", StreamOpen::CreateOrReplace));
    close(90);
    EXPECT_EQ(fileText("PLOT.S1"), "");  // replaced

    writeBytes("C.CDL", {0xFC, 1, 2, 3, 4, 5});
    ASSERT_TRUE(openStream(3, "C.CDL", StreamOpen::ReadExisting));
    // The size of the vector sets how much is asked for. Of the 6 bytes in the file, the three
    // reads return 4, 2 and 0; a count of zero marks the end.
    std::vector<std::uint8_t> got(4);
    EXPECT_EQ(stream(3).read(got), 4U);
    EXPECT_EQ(got, (std::vector<std::uint8_t>{0xFC, 1, 2, 3}));
    EXPECT_EQ(stream(3).read(got), 2U);  // short at the end of the file
    EXPECT_EQ(stream(3).read(got), 0U);
    EXPECT_THROW(stream(3).write("x"), FaultReport);
    EXPECT_FALSE(openStream(4, "MISSING.CDL", StreamOpen::ReadExisting));
    EXPECT_FALSE(isOpen(4));
}

TEST_F(ChannelsTest, LostStreamOutputIsAFaultNamingTheFile) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(openStream(90, "/dev/full", StreamOpen::CreateOrReplace));
    // As with text files, the short write is buffered and the failure appears at the close, which
    // still frees the channel.
    stream(90).write("PD1,1;");
    try {
        close(90);
        ADD_FAILURE() << "no fault";
    } catch (const FaultReport& f) {
        EXPECT_EQ(f.fileName, "/dev/full");
        EXPECT_EQ(f.channel, 90);
    }
    EXPECT_FALSE(isOpen(90));
}

}  // namespace
}  // namespace kivo::io
