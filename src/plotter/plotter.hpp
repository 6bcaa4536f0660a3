// Routines of the plotting program, in the order in which a run calls them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/stop.hpp"
#include "plotter/records.hpp"

namespace krt {

// Exit codes of KRT. A normal end is 0, Ctrl-C 1 and a run-time failure 4, as in every program of
// the system; the ends on an error have codes of their own, so that a script can tell that
// nothing (or not everything) was drawn.
constexpr int kExitUsage = 2;            // the usage text: no name, "?", or an unknown device word
constexpr int kExitNoSpecification = 3;  // "File = ... does not exist."
constexpr int kExitNoData = 5;           // "No data to plot."
constexpr int kExitInputStop = 6;        // a limit ("INCREASE ...") or input out of place

// Ends the run on a limit or an order error of the input, with its text.
[[noreturn]] void inputStop(std::string_view text, kivo::StopText where);

// The main routine: command line, specification, loading, Y function, selection and plotting.
void KRT();
// Runs KRT as a program: every end finishes the kit's open output before the files are closed.
int runKRT();
// The program's arguments, those with blanks in them (and empty ones) quoted again: the shell took
// away the quotes that made a device group such as "hpgl d 2" one word of the command line.
std::vector<std::string> regroupArguments(int argc, const char* const* argv);

// UPPER: a character code of 97 or more lowered by 32 in place; the character of that code.
char UPPER(std::int16_t& I);

// A device of the device table: its number, the kit's port and model codes for it, and the font
// and thickness a plot uses on it when none was given.
struct Device {
    std::int16_t DEVICE;
    std::int32_t port, model;
    std::int16_t font, thick;
};
const Device& deviceCodes(int DEVICE);

// The per-set preparation calls it for every plot, once the set passed its range checks: names
// the plot after the specification and the set (PLTFILE, and the kit's name for the plot) and,
// on the HP-GL file device, opens that file on channel 90.
void openPlotFile();
// The set number as the suffix of the plot's file name (one to three digits), for a set that was
// not chosen by typing its number.
void answerSetNumber(int J);

// Reads the whole specification from channel 1, which the main routine opened, and closes it.
void readSpecification();
// Reads one-character records of a text channel up to one that starts with the target (blank:
// with "." or "#"), consuming it; status 0 found, -1 end of file.
void SKIPREC(int channel, char target, std::int16_t& status);

// The loaders: data source J with its file word, the warning flag and the global factors.
void GETCAL(int J, const Text<40>& file, bool warn, float xfac, float yfac);
// Back to a new run's state: the next GETCAL reads MODELING.PRM again.
void resetGetcal();
void GETTLM(int J, const Text<40>& file, bool warn, float xfac, float yfac);
// Back to a new run's state: the next GETTLM reads MODELING.PRM again.
void resetGettlm();
// A clock time DDHHMM in minutes: 1440 DD + 60 HH + MM. DD counts days on from the run's first
// day, so 32 bits keep runs of any length.
std::int32_t MINUTS(std::int32_t T);

// The Y function over NPT values; N characters of NAME count.
void FUNCTY(int NPT, float* Y, const Text<60>& NAME, int N);

// The choice of sets, from the command line or in the dialogue, each one handed to plotSet.
void selectSets();
// Writes every plot channel that has data, its points' X and Y, to KRTDUMP.OUT.
void dumpData();
// Prepares and draws set J, or reports why it cannot be drawn.
void plotSet(int J);

}  // namespace krt
