// Routines of the plotting program, in the order in which a run calls them.
#pragma once

#include <cstdint>

#include "plotter/records.hpp"

namespace krt {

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

// The Y function over NPT values; N characters of NAME count.
void FUNCTY(int NPT, float* Y, const Text<60>& NAME, int N);

// The choice of sets, from the command line or in the dialogue, each one handed to plotSet.
void selectSets();
// Prepares and draws set J, or reports why it cannot be drawn.
void plotSet(int J);

}  // namespace krt
