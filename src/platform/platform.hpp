// The stand-ins for operating-system services: clock, date, command tail, Ctrl-C, the
// floating-point environment and the exclusive creation of files. Nothing else in the programs touches these services directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kivo::platform {

struct Date {
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int year = 2000;  // four digits
};

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

Date today();
TimeOfDay timeOfDay();
// Hundredths of a second since midnight.
std::int32_t clockHundredths();

// Fixes the date and the time of day (the clock then stands still at that time) so that outputs
// are reproducible byte for byte. For tests only.
void fixClockForTest(const Date& date, const TimeOfDay& time);
void releaseClockForTest();

// The command tail: the words after the program name, joined by single blanks.
void setCommandTail(int argc, char** argv);
std::string commandTail();

// A new, empty file opened for reading and writing; null when anything of that name exists (a
// symbolic link is never followed) or the file cannot be created. For files that the program reads
// back and acts on, where a link planted in a shared directory must not redirect the writing.
std::FILE* createNewFile(const std::string& name);

// Floating-point underflow flushed to zero (and denormals read as zero) for the whole run.
void flushUnderflowToZero();

// Ctrl-C: the handler marks an interrupt, which the program acts on at its next routine boundary.
// The mark lives here so that a keyboard wait can see it without a race.
void installInterruptHandler();
void markInterrupt() noexcept;
bool interruptMarked() noexcept;
bool takeInterrupt() noexcept;  // true when an interrupt was marked; the mark is cleared

// Waits for keyboard input (the standard input) and reads what is there, at most `size` bytes.
// A Ctrl-C while waiting ends the wait with Interrupted.
enum class KeyboardStatus { Data, End, Interrupted, Failed };
KeyboardStatus readKeyboard(char* buffer, std::size_t size, std::size_t& got);

}  // namespace kivo::platform
