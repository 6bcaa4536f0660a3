// What the two halves of the specification reader share: the line source, the skip lines and the
// channel lines with their data blocks.
#pragma once

#include <cstdint>
#include <string_view>

#include "input/text.hpp"
#include "plotter/records.hpp"

namespace krt::spec {

using Line = Text<80>;  // every line of a specification is read as 80 columns

// What the reader does after a line.
enum class Next {
    Read,     // read the next line
    End,      // the reading ends
    Rehandle, // the line that ended a data block starts the next step of the set state
};

// The next line of the specification; false at the end of the file.
bool nextLine(Line& line);

bool isSkipLine(const Line& line);
// A "#SKIP" line: skips to its target; false when the file ends first.
bool skipLine(const Line& line);

// Scans the text for at most n tokens.
void tokenise(std::int16_t n, std::string_view text);

// Word 2 of the line as a real; false when it does not read.
bool realWord2(const Line& line, float& value);

// A channel line of the current set with, for an inline channel, its data block. On Rehandle
// `line` holds the "*" line that ended the block.
Next channelLine(Line& line);

}  // namespace krt::spec
