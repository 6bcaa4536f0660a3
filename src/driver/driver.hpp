// The calculation driver: main routine, start-up, and the stages of the main loop.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "input/text.hpp"
#include "solver/solver.hpp"

namespace kivo {

// The integration program's main routine; ends the program itself with an exit code.
[[noreturn]] void INTMAIN(const Text<16>& modnam);
// Command line, run input, listing and parameter files; ends the program on a start-up failure.
void INTINI();

void RDCKC();   // one calculation block
void STOREC();  // calc number and calc file headers
void CSVFILE(); // the run's CSV file and the column headings of one calculation
// The program-start state of STOREC's own record (the CSV file not yet opened), for tests.
void resetCalcFileState();
void RDVCO();   // time-varying coefficient tables into the segment file
void INTPRP();  // legend of the calculation
void PRNTC();   // listing tables and stored records of one output time
void INT();     // integration of one calculation
// The solver's hook after every accepted step (T its time, Y its solution).
void NEWSTP(float T, std::span<const float> Y);
// The buildup species and integrated rates at an output time T; Y is the active part of X.
void NEWST(float T, std::span<const float> Y);
// INT's own record back to its program-start state, for tests.
void resetIntegrationControl();
// The driver's solver inputs for the first call of a calculation: one tolerance pair (EPS,
// EPS x CMIN), the optional inputs left to the solver but the step limit MAXSTP, ISTATE 1.
void setFirstSolverCall();
// The compiled mechanism's column groups of the iteration matrix, as the solver takes them.
ColumnGroups mechanismColumnGroups();
// The segment file VCO.TMP (channel 11), in the TMP= directory: its name; back to its first
// segment; the next segment into TNEXT, VCOA and VCOB (a missing or short record is an input/output
// failure). Before RDVCO converts it, the same file holds the text of a ".VARYCO" block.
std::string coefSegmentFileName();
void rewindCoefSegments();
void readCoefSegment();
void INTEND();  // end-of-run steps and status file
void PLOT();    // plot specification of the fits
// The concentrations of stored calc calcNo at a time (0: its last record) become the start of the
// calculation, T0 that record's time; IERR 0 on success, 2 to 6 a failure reported on the listing
// or console (nothing changed then).
void GETCAL(std::int16_t calcNo, float time);

}  // namespace kivo
