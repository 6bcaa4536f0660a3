// The calculation driver: main routine, start-up, and the stages of the main loop.
#pragma once

#include "input/text.hpp"

namespace kivo {

// The integration program's main routine; ends the program itself with an exit code.
[[noreturn]] void INTMAIN(const Text<16>& modnam);
// Command line, run input, listing and parameter files; ends the program on a start-up failure.
void INTINI();

void RDCKC();   // one calculation block
void STOREC();  // calc number and calc file headers
void RDVCO();   // time-varying coefficient tables into the segment file
void INTPRP();  // legend of the calculation
void INT();     // integration of one calculation
void INTEND();  // end-of-run steps and status file
void PLOT();    // plot specification of the fits
void OPTINI();  // optimisation section
void INTOPT();  // one step of the fit between passes

}  // namespace kivo
