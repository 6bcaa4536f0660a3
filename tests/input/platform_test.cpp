// The platform layer: the fixed and the running clock, the command tail, flush-to-zero.
#include "platform/platform.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <ctime>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace kivo::platform {
namespace {

TEST(Clock, FixedForTestsStandsStill) {
    fixClockForTest(Date{12, 31, 1999}, TimeOfDay{23, 59, 58, 99});
    const Date d = today();
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 31);
    EXPECT_EQ(d.year, 1999);
    const TimeOfDay t = timeOfDay();
    EXPECT_EQ(t.hours, 23);
    EXPECT_EQ(t.minutes, 59);
    EXPECT_EQ(t.seconds, 58);
    EXPECT_EQ(t.hundredths, 99);
    // 23:59 is 1439 minutes, with 58 seconds 86398 seconds, and with 99 hundredths 8639899, the
    // last hundredth of the day.
    EXPECT_EQ(clockHundredths(), ((23 * 60 + 59) * 60 + 58) * 100 + 99);
    EXPECT_EQ(clockHundredths(), 8639899);
    // The fixed time is global and would otherwise stay in force for later tests.
    releaseClockForTest();
}

TEST(Clock, RunningClockIsLocalTime) {
    releaseClockForTest();
    // The precise clock: time() may lag it by a tick.
    const auto now = [] {
        std::timespec ts{};
        std::timespec_get(&ts, TIME_UTC);
        return ts.tv_sec;
    };
    // The two readings enclose the calls under test, so their result must lie between them
    // whatever the delay.
    const std::time_t before = now();
    const TimeOfDay t = timeOfDay();
    const Date d = today();
    const std::time_t after = now();
    std::tm lo{};
    std::tm hi{};
    localtime_r(&before, &lo);
    localtime_r(&after, &hi);
    // Across midnight the date and the time of day could belong to different days, and the seconds
    // would start again from 0.
    if (lo.tm_mday != hi.tm_mday) GTEST_SKIP() << "read across midnight";
    EXPECT_EQ(d.year, lo.tm_year + 1900);
    EXPECT_EQ(d.month, lo.tm_mon + 1);
    EXPECT_EQ(d.day, lo.tm_mday);
    const auto secondsOf = [](const std::tm& x) { return (x.tm_hour * 60L + x.tm_min) * 60 + x.tm_sec; };
    const long secs = (t.hours * 60L + t.minutes) * 60 + t.seconds;
    EXPECT_LE(secondsOf(lo), secs);
    EXPECT_LE(secs, secondsOf(hi));
    EXPECT_GE(t.hundredths, 0);
    EXPECT_LE(t.hundredths, 99);
    const std::int32_t h = clockHundredths();
    EXPECT_GE(h, secondsOf(lo) * 100);
    // 8640000 is 24 * 3600 * 100, one more than the largest value in a day.
    EXPECT_LT(h, 8640000);
}

TEST(CommandTail, WordsJoinedBySingleBlanks) {
    char prog[] = "KIVO77";
    char run[] = "RUN1";
    char prm[] = "SECOND.PRM";
    char max[] = "MAX";
    char sp[] = "O3";
    char* argv[] = {prog, run, prm, max, sp};
    setCommandTail(5, argv);
    EXPECT_EQ(commandTail(), "RUN1 SECOND.PRM MAX O3");
    // The first word, the program name, is left out, so a count of 1 gives an empty tail and
    // replaces the earlier one.
    setCommandTail(1, argv);
    EXPECT_EQ(commandTail(), "");
}

TEST(FloatingPoint, UnderflowFlushedAndDenormalsReadAsZero) {
#if defined(__x86_64__)
    // The setting lives in a processor control register, so it is saved and put back for the tests
    // that follow.
    const unsigned saved = _mm_getcsr();
    flushUnderflowToZero();
    // Volatile operands force the multiplication at run time; a product computed by the compiler
    // would not see the register.
    volatile float smallest = FLT_MIN;
    volatile float half = 0.5F;
    EXPECT_EQ(smallest * half, 0.0F);  // would be a denormal
    // These bits are half of FLT_MIN, so the exponent field is zero and the number is a denormal.
    volatile float denormal = std::bit_cast<float>(std::uint32_t{0x00400000});
    volatile float one = 1.0F;
    EXPECT_EQ(denormal * one, 0.0F);  // the denormal operand reads as zero
    _mm_setcsr(saved);
    // With the old setting the same product is not zero, which shows that the flush caused the
    // zero above.
    EXPECT_NE(smallest * half, 0.0F);
#else
    GTEST_SKIP() << "no flush-to-zero control here";
#endif
}

TEST(Interrupt, MarkIsTakenOnce) {
    EXPECT_FALSE(takeInterrupt());
    markInterrupt();
    EXPECT_TRUE(interruptMarked());
    // interruptMarked only looks, so the mark is still there to be taken; takeInterrupt reports it
    // and clears it.
    EXPECT_TRUE(takeInterrupt());
    EXPECT_FALSE(interruptMarked());
    EXPECT_FALSE(takeInterrupt());
}

}  // namespace
}  // namespace kivo::platform
