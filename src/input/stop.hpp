// The one way the programs end: a stop carrying an exit code and a text, unwound to main.
//
// Routines never call std::exit; they throw a ProgramStop (or a FaultReport for an unchecked
// failure), which runProgram catches at the top, closes every channel, writes the text and turns
// into the exit code. In-process tests catch the same objects to observe stops.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

enum class StopText {
    ErrorOutput,  // the text goes to the standard error output
    Console,      // the text goes to the console as a free-format line
    None,         // nothing is written (the caller wrote its own message)
};

struct ProgramStop {
    int code = 0;
    std::string text;
    StopText where = StopText::ErrorOutput;
};

[[noreturn]] void stopProgram(int code, std::string_view text = {}, StopText where = StopText::ErrorOutput);

// The report of an unchecked input/output failure or an arithmetic fault; ends with exit code 4.
struct FaultReport {
    std::string text;
    std::string fileName;  // empty when no file is involved
    int channel = 0;       // 0 when no channel is involved
    long record = 0;       // records (lines) transferred on the channel before the failure
    long position = 0;     // byte position in the file, 0 when not known
    std::vector<std::string> chain;  // calling routines, innermost last
    std::string render() const;      // the text written to the error output
};

constexpr int kFaultExitCode = 4;

// Raises the report for a failure on a channel; name, record and position come from the channel table.
[[noreturn]] void ioFault(std::string_view text, int channel);
// As ioFault, with the channel's particulars given by the caller (a channel being closed, a file
// that is not in the channel table).
[[noreturn]] void fileFault(std::string_view text, int channel, std::string_view fileName, long record,
                            long position);
// Raises the report for a fault with no channel (bounds, arithmetic, impossible state).
[[noreturn]] void internalFault(std::string_view text);

// Runs a program's body: catches stops and faults, closes every channel, writes the text and
// returns the exit code (0 when the body returns). Installs the Ctrl-C handler.
int runProgram(const std::function<void()>& body);

}  // namespace kivo
