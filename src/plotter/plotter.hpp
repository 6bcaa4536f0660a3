// Routines of the plotting program, in the order in which a run calls them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/channels.hpp"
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
// A message: one free-format console line of the items.
template <class... A>
void say(const A&... a) {
    kivo::io::console().writeFree(a...);
}

// The main routine: command line, specification, loading, Y function, selection and plotting.
void KRT();
// Runs KRT as a program: every end finishes the kit's open output before the files are closed.
int runKRT();
// The program's arguments, those with blanks in them (and empty ones) quoted again: the shell took
// away the quotes that made a device group such as "hpgl d 2" one word of the command line.
std::vector<std::string> regroupArguments(int argc, const char* const* argv);
// The program's arguments, regrouped, as the command tail that KRT reads.
void takeArguments(int argc, const char* const* argv);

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

// Reads the whole specification from channel 1, which the main routine opened, and closes it;
// the last set's channel and text ranges end where the reading ended.
void readSpecification();
// Reads one-character records of a text channel up to one that starts with the target (blank:
// with "." or "#"), consuming it; status 0 found, -1 end of file.
void SKIPREC(int channel, char target, std::int16_t& status);

// Calls the loader of each data source that a channel uses, in the order of the sources.
void loadSources();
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

// The Y function over NPT values (marker codes left alone); N characters of NAME count.
void FUNCTY(int NPT, std::span<float> Y, const Text<60>& NAME, int N);
// The header's Y function over the plot data table: the Y values and the error values that are Y
// values or Y half-widths, so that error bars stay in the units of their points.
void applyYFunction();

// The choice of sets, from the command line or in the dialogue, each one handed to plotSet.
void selectSets();
// Writes every plot channel that has data, its points' X and Y, to KRTDUMP.OUT.
void dumpData();
// Prepares and draws set J, or reports why it cannot be drawn.
void plotSet(int J);
// LOWER: a marker letter a..h (any code 97..128) becomes its capital in place and OUT its line
// style "1".."8"; true. Any other character: OUT blank, false.
bool LOWER(char& CH, char& OUT);

// Widens LO..HI to nice limits for NDIV divisions, with zero on a tick when the range crosses it.
void MMLIM(float& LO, float& HI, std::int16_t NDIV);
// V becomes the largest of TAB(1..N) not above it (0 when none is), or, MMLIM2, the smallest not
// below it (10 when none is); TAB is ascending.
void MMLIM1(float& V, const Arr1<float, MXNICE, "NICE">& TAB, int N);
void MMLIM2(float& V, const Arr1<float, MXNICE, "NICE">& TAB, int N);
const NiceMantissaTable& niceMantissas();

// The frame of one plot, once its axis range is final: the device (opened at the first plot), the
// origin, title, axes and the set's free texts. Label lengths and texts, the texts' positions in
// data units (-9.9E9 undefined, -9.81E9 above the plot) and justification codes ("R", "C", other:
// left), the digit settings (-9 automatic; given back unchanged) and the plot file's name.
void WMNT(std::int16_t LXLAB, const Text<60>& XLAB, std::int16_t LYLAB, const Text<60>& YLAB,
          std::span<const Text<60>> TXT, std::span<const float> TXTX, std::span<const float> TXTY,
          std::int16_t& XDIG, std::int16_t& YDIG, std::span<const char> TXTJUST, const Text<80>& PLTFILE);
// One curve of the plot: N points of X and Y in data units drawn as markers or a line by the
// symbol, and its legend entry when NLAB > 0. Elements N+1 and N+2 of both arrays are borrowed.
void CURVE(unsigned char SYM, int N, std::span<float> X, std::span<float> Y, int NLAB, const Text<60>& LABEL);
// Ends the plot and makes the kit ready for the next one.
void CLOSER();

// The two axes at (X0, Y0) with NXTIC and NYTIC divisions (0: that axis is left out), the values
// at the origin and per division, the labels, and the decimals of the tick numbers (-1 whole
// numbers; a count above 4 is lowered to 4 in the caller's variable).
void GENAXES(float X0, float Y0, const Text<60>& XLAB, std::int16_t NXL, float XLEN, float XV0, float XDV,
             std::int16_t NXTIC, std::int16_t& XDIG, const Text<60>& YLAB, std::int16_t NYL, float YLEN, float YV0,
             float YDV, std::int16_t NYTIC, std::int16_t& YDIG);
// A polyline of N points, dashed by the style and clipped to the frame's axis range. Elements N+1
// and N+2 of each array are the data value at the origin and the data units per inch.
void DASH88(std::span<const float> X, std::span<const float> Y, int N, int ISTYLE);

}  // namespace krt
