// Routines of the parameter optimisation that the calculation driver calls, the scratch files the
// fit reads back and acts on, and the texts of its errors and stops.
#pragma once

#include <string>

#include "model/records.hpp"

namespace kivo {

void OPTINI();  // optimisation section
void OPTEND();  // the fit's lines of the status file (open on its channel)
void INTOPT();  // one step of the fit between passes
void OPTSAV();  // a run's observations, before its integration
void OPTSV1();  // the model values at an observation time, and the next one in TPRINT

// The line after the optimisation section must be ".END". Called by the main loop for the first
// block read after the section: an end of the input there counts an input error (no pass can
// run), a calculation block is a section error (ABORT set).
void checkSectionEnd();

// The optimisation routines' own state back to its program-start value, for tests.
void resetOptimiser();

// Scratch file names: the trimmed TMP= prefix and the file, as FILNAM joins them.
constexpr const char* OPTDAT0 = "OPTDAT0.TMP";
constexpr const char* OPTDAT1 = "OPTDAT1.TMP";
constexpr const char* OPTDAT2 = "OPTDAT2.TMP";
constexpr const char* OPTSCRIPT = "INTOPT.TMP";
constexpr const char* OPTPARMS = "INTOP2.TMP";
std::string scratchName(const char* file);
// The operator command file OPT.CMD in the LOG= directory.
std::string operatorFileName();

// A scratch file made anew on a channel: whatever has the name is removed first, and the file is
// created only where nothing stands, never through a symbolic link, because the program reads it
// back and executes or trusts it. A name that cannot be made so is an unchecked failure.
void createScratchText(int ch, const std::string& name);
void createScratchRecord(int ch, const std::string& name);

// An observation record with its first `values` model values. A read past the end of the file or a
// short record is an unchecked input/output failure.
void writeObservation(int ch, const ObservationRecord& r, int values);
void readObservation(int ch, ObservationRecord& r, int values);
// The next record, or false at the end of the file.
bool nextObservation(int ch, ObservationRecord& r, int values);

// Texts of the section's errors (console) and of the optimisation's stops (error output).
namespace opttext {
constexpr const char* EOF_OPTIONS = "<EOF> ON OPT INPUT STREAM";
constexpr const char* BAD_OPTION = "OPT: ERROR DECODING INIT. PARMS.";
constexpr const char* ZERO_STEP = "OPT: DPARMS, PARM, AND PMAX ALL 0";
constexpr const char* BAD_DATA = "<EOF> OR ERROR IN READING DATA TO FIT.";
constexpr const char* TOO_MANY_PARMS = "OPT: MORE THAN 20 PARAMETERS.  INCREASE MAXPRM";
constexpr const char* MAXRUN = "INCREASE MAXRUN";
constexpr const char* MAXTIM = "INCREASE MAXTIM";
constexpr const char* NO_CHANNELS = "NO CHANNELS, THIS RUN";
constexpr const char* TOO_MANY_TIMES = "TOO MANY TIMES/RUN";
constexpr const char* PRNT_TOO_BIG = "PGM ER:  PRNT TOO BIG IN PRNTC";
constexpr const char* OUTSIDE_PASS = "OPTSAV: INTEGRATION OUTSIDE A PASS OF THE FIT";
constexpr const char* TOO_MANY_RUNS = "OPTSAV: MORE INTEGRATIONS IN A PASS THAN RUNS TO FIT";
constexpr const char* END_MISSING = "OPT: INPUT ENDS AFTER THE SECTION, .END MISSING: NOTHING FITTED.";
constexpr const char* NO_DATA = "OPT FAILED.  NO DATA TO CALCULATE CHISQR.";
constexpr const char* PERFECT_START = "PGM ERR OR PERFICT INITIAL PARMS.";
constexpr const char* FLAMDA_TOO_LARGE = "OPT FAILED.  FLAMDA TOO LARGE.";
constexpr const char* ILLEGAL_INDOPT = "ILLEGAL INDOPT ON CALL TO INTOPT";
constexpr const char* LOG_FAILED = "OPTIMIZATION ABORTED.";
constexpr const char* NO_SCRIPT = "OPT FAILED.  CANNOT OPEN THE FIT SCRIPT ";
constexpr const char* NO_DERIVATIVE = "OPT: FIT ENDED.  THE MODEL DOES NOT CHANGE WITH ";
constexpr const char* SINGULAR = "OPT: FIT ENDED.  SINGULAR MATRIX, NO STEP FOR ";
constexpr const char* BLOCK_AFTER = "OPT: CALCULATION BLOCK AFTER THE OPTIMIZATION SECTION.  .END MUST FOLLOW IT.";
}  // namespace opttext

}  // namespace kivo
