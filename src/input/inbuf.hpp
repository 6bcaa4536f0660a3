// The line reader of the run input: nested include files, comments, "@" control lines, prompts.
//
// INBUF delivers the next data line in InputLine::LINE; INITIN, FILEIN, FILNXT and ADDPRE are
// entry points that share its state. Include level k is read on channel k (1..4), the keyboard is
// channel 5, and every message goes to the console (channel 6).
#pragma once

#include <cstdint>
#include <string_view>

#include "input/text.hpp"

namespace kivo {

constexpr int MAXPRE = 16;  // prefix substitutions of ADDPRE
constexpr int MAXLVL = 4;   // deepest include level the reader has channels for

struct InputReaderState {
    std::int16_t IUNIT = 5;   // current channel: 5 keyboard, 1..4 the include level
    std::int16_t LENLIN = 0;  // LINE without trailing blanks
    std::int16_t ISTAT = 0;   // last call: 0 line delivered, 1 error, 2 end of input
    std::int16_t MAXUNI = 4;  // highest include level allowed
    bool FROMFI = false;      // started by FILEIN: the end of level 1 is the end of the input
    bool ECHOIN = false;      // echo file lines on the console
    // Ends of input forced by an include file that could not be opened, by nesting beyond
    // MAXUNI, or by the keyboard's end after a lone "@" left lines of the files unread. Such an
    // end cuts the run input short, so the main loop takes this count as input errors of the run
    // (and sets it back to 0) instead of letting the run end as a success.
    std::int16_t INCERR = 0;
};

struct InputLine {
    Text<16> WORD;   // scratch word of the callers; the reader never touches it
    Text<160> LINE;  // the delivered line; callers also put file names here for FILEIN/FILNXT
};

InputReaderState& inputReader();
InputLine& inputLine();

// Back to the program-start values (IUNIT 5, MAXUNI 4, echo off, no substitutions, LINE blank).
// Open channels are left to the channel table.
void resetLineReader();

// Next data line with ISTAT 0, or ISTAT 2 at the end of the input. The prompt's first `length`
// characters are shown when the keyboard is read.
void INBUF(std::string_view prompt, std::int16_t length);
// MAXUNI := min(n, 4), echo and FROMFI off, substitutions emptied, include files closed, keyboard.
void INITIN(std::int16_t n);
// Starts the input from the file named in LINE; ISTAT 1 (no message) when it cannot be opened.
void FILEIN();
// Opens the file named in LINE as the next include level, as an "@file" line would.
void FILNXT();
// Registers a substitution from a text "@=prefix replacement"; ISTAT 1 when refused.
void ADDPRE(std::string_view text, std::int16_t length);

}  // namespace kivo
