// The program's end path: stops and their exit codes and texts, the fault report, Ctrl-C, the call chain.
#include "input/stop.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "input/array.hpp"
#include "input/channels.hpp"
#include "input/routine.hpp"
#include "platform/platform.hpp"
#include "../support/scratch_dir.hpp"

namespace kivo {
namespace {

using kivo::testing::fileText;
using kivo::testing::writeBytes;

::testing::AssertionResult has(const std::string& text, const std::string& part) {
    // An AssertionResult carries its own message, so a failed check prints the text that was
    // searched and the part not found instead of just "false".
    if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << part << "\" not in \"" << text << '"';
}

class RunProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink adds to console_ and holds a pointer to this fixture, so TearDown has to remove
        // it before the object goes away.
        io::setConsoleSink([this](std::string_view b) { console_ += b; });
    }
    void TearDown() override { io::resetConsoleAndKeyboard(); }

    // Runs the body and keeps what it wrote to the error output.
    int run(const std::function<void()>& body) {
        ::testing::internal::CaptureStderr();
        // runProgram returns the exit code instead of ending the process, so the captured error
        // output can still be collected afterwards.
        const int code = runProgram(body);
        stderr_ = ::testing::internal::GetCapturedStderr();
        return code;
    }

    kivo::testing::ScratchDir dir_;
    std::string console_;
    std::string stderr_;
};

TEST_F(RunProgramTest, NormalEndClosesEveryChannel) {
    // The body leaves channel 4 open on purpose; closing it and getting the record into the file
    // is left to runProgram.
    const int code = run([] {
        ASSERT_TRUE(io::openText(4, "RUN1.OUT", io::TextOpen::CreateOrReplace));
        io::text(4).writeRecord("LISTING");
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(io::isOpen(4));
    EXPECT_EQ(fileText("RUN1.OUT"), "LISTING\r\n");
    EXPECT_EQ(stderr_, "");
}

TEST_F(RunProgramTest, StopsGiveTheirExitCodeAndText) {
    // The exit code and the place of the text are independent: code 0 can still print. An empty
    // text writes nothing, not even a line end, and a console text is put on a line of its own.
    const struct {
        int code;
        std::string text;
        StopText where;
        std::string err;
        std::string con;
    } cases[] = {
        {2, "CAN'T OPEN OPT LOG FILE", StopText::ErrorOutput, "CAN'T OPEN OPT LOG FILE\r\n", ""},
        {0, "INCREASE MAXNKP", StopText::ErrorOutput, "INCREASE MAXNKP\r\n", ""},
        {1, "", StopText::ErrorOutput, "", ""},
        {0, "NOT SHOWN", StopText::None, "", ""},
        {0, "ILLEGAL INDOPT", StopText::Console, "", "\r\nILLEGAL INDOPT\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // stderr_ is replaced by each run but console_ only grows, so it has to be emptied between
        // cases.
        console_.clear();
        // A channel left open before each stop shows that stopping closes channels just as a
        // normal end does.
        ASSERT_TRUE(io::openText(9, "OPEN.TXT", io::TextOpen::CreateOrReplace));
        const int code = run([&c] { stopProgram(c.code, c.text, c.where); });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(stderr_, c.err);
        EXPECT_EQ(console_, c.con);
        EXPECT_FALSE(io::isOpen(9));
    }
}

TEST_F(RunProgramTest, StopTextFollowsAnUnfinishedConsoleLine) {
    const int code = run([] {
        io::console().writeRecord(" PROGRESS");
        stopProgram(0, "STOPPED");
    });
    EXPECT_EQ(code, 0);
    // The blank in column 1 is not printed but starts a new line, and the record itself gets no
    // line end. The last CR LF comes from the stop, which closes the line before its text goes to
    // the error output.
    EXPECT_EQ(console_, "\r\nPROGRESS\r\n");
    EXPECT_EQ(stderr_, "STOPPED\r\n");
}

void readPastTheEnd() {
    KIVO_ROUTINE("INBUF");
    std::string line;
    io::TextChannel& in = io::text(3);
    // The file holds one record, so this read passes and the next one hits the end, which checked
    // turns into a fault.
    in.checked(in.readRecord(line));
    in.checked(in.readRecord(line));
}

TEST_F(RunProgramTest, UncheckedFailureReportsFileChannelRecordAndChain) {
    writeBytes("IN.INT", {'a', 'b', 'c', '\r', '\n'});
    const int code = run([] {
        KIVO_ROUTINE("RDCKC");
        ASSERT_TRUE(io::openText(3, "IN.INT", io::TextOpen::ReadExisting));
        readPastTheEnd();
    });
    EXPECT_EQ(code, kFaultExitCode);
    EXPECT_FALSE(io::isOpen(3));
    EXPECT_TRUE(has(stderr_, "end of file"));
    EXPECT_TRUE(has(stderr_, "IN.INT"));
    EXPECT_TRUE(has(stderr_, "channel 3"));
    EXPECT_TRUE(has(stderr_, "record 1"));
    // The position is the 5 bytes of "abc" with CR LF, and the record number is 1 because one
    // record had been read.
    EXPECT_TRUE(has(stderr_, "position 5"));
    // The report lists the innermost routine first, the reverse of the order callChain gives.
    EXPECT_TRUE(has(stderr_, "INBUF RDCKC"));
    // The fault left both routines early, and their entries must be gone all the same or they
    // would show up in later reports.
    EXPECT_TRUE(callChain().empty());
}

TEST_F(RunProgramTest, FaultReportIsWrittenWholePastANulInTheFileName) {
    // The length of 8 is given because a string built from the literal alone would stop at the
    // NUL, after four characters.
    const std::string name("CALC\0LOG", 8);
    const int code = run([&name] {
        KIVO_ROUTINE("STOREC");
        fileFault("cannot open the calc log", 12, name, 0, 0);
    });
    EXPECT_EQ(code, kFaultExitCode);
    EXPECT_TRUE(has(stderr_, "  File = " + name + ", channel 12, record 0, position 0\r\n"));
    EXPECT_TRUE(has(stderr_, "Called from: STOREC"));
}

TEST_F(RunProgramTest, BoundsFaultNamesTheArray) {
    const int code = run([] {
        KIVO_ROUTINE("NEWRK");
        Arr1<float, 3, "RK"> rk;
        // Subscripts run from 1 to 3, so 4 is the first one outside.
        rk(4) = 1.0F;
    });
    EXPECT_EQ(code, kFaultExitCode);
    EXPECT_TRUE(has(stderr_, "RK"));
    EXPECT_TRUE(has(stderr_, "4"));
    EXPECT_TRUE(has(stderr_, "NEWRK"));
}

TEST_F(RunProgramTest, OutputLostAtTheEndIsAFault) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const int code = run([] {
        // On Linux this device can be opened but writes to it fail for lack of space. The body
        // itself ends normally, so the lost listing has to change the exit code on its own.
        ASSERT_TRUE(io::openText(4, "/dev/full", io::TextOpen::CreateOrReplace));
        io::text(4).writeRecord("LISTING");
    });
    EXPECT_EQ(code, kFaultExitCode);
    EXPECT_TRUE(has(stderr_, "/dev/full"));
    EXPECT_TRUE(has(stderr_, "channel 4"));
}

TEST_F(RunProgramTest, PendingCtrlCEndsAtTheNextRoutineWithExitCode1) {
    bool reached = false;
    const int code = run([&reached] {
        platform::markInterrupt();
        // Entering a routine is where the mark is acted on: the run ends here, before the next
        // statement.
        KIVO_ROUTINE("DIFFUN");
        reached = true;
    });
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(reached);
    // The mark was taken when the run ended; left standing, it would stop the next test that
    // enters a routine.
    EXPECT_FALSE(platform::interruptMarked());
    EXPECT_EQ(stderr_, "");
}

TEST(CallChain, InnermostLast) {
    KIVO_ROUTINE("INTMAIN");
    {
        // The entry lasts as long as its block, so the inner braces are what remove RDCKC before
        // the last check.
        KIVO_ROUTINE("RDCKC");
        EXPECT_EQ(callChain(), (std::vector<std::string>{"INTMAIN", "RDCKC"}));
    }
    EXPECT_EQ(callChain(), std::vector<std::string>{"INTMAIN"});
}

}  // namespace
}  // namespace kivo
