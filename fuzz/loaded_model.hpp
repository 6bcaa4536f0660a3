// The integration program's state after a header section that loaded a test model, for the fuzz
// targets of the readers that work on a loaded model (calc files, blocks, spectra, fits).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/records.hpp"

namespace kivo::fuzzing {

struct LoadedModel {
    ProgramState state;
    // The files the load left in the scratch directory (the run input, the listing aside): the
    // scratch file of the photolysis sets, which the readers of spectra use.
    std::vector<std::pair<std::string, std::string>> files;
};

// Loads the model file (copied in as NAME.MOD) after the header section's lines, once; a model
// that does not load aborts, since nothing could be fuzzed.
const LoadedModel& loadedModel(const char* modelFile, const char* name, std::string_view header);

// For one input, in the emptied scratch directory: the loaded state, its files, the tokeniser's
// delimiters as the header leaves them, the other routines' state of a new run, the listing open.
void startFromLoaded(const LoadedModel& m);

// The input lines after the header as the run input (IN.INT, read from its start).
void runInput(std::string_view text);

}  // namespace kivo::fuzzing
