// The private state of RDCKC, shared by its two sources: the block commands and the value lines.
#pragma once

namespace kivo::rdckc {

constexpr int SCAN_COLUMNS = 80;  // columns of a block line that the commands and value lines read

// Flags that live from one block start to the next.
struct BlockReader {
    bool firstLine = false;        // no line of the block classified yet (ignored lines and .OPTLOG aside)
    bool segmentsRewound = false;  // this block rewound VCO.TMP to its first segment
    bool tableChanged = false;     // a temperature-varying coefficient got new table values
    bool parmsRestored = false;    // the undo list gave a rate parameter back at this block start
};

BlockReader& blockReader();

// Listing and console report of the line in LINE, and one input error.
void badLine();
// A new start time in a ".CONT" block: the segments of the time-varying quantities from the first.
void restartSegments();
// A line that no block command took: a value, a rate change or a token command.
void valueLine();
// The rate constants, types and parameters changed by the previous block get their values back.
void replayUndoList();

}  // namespace kivo::rdckc
