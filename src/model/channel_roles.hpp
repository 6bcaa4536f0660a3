// The integration program's numbered channels and the fixed role of each.
#pragma once

namespace kivo::chan {

constexpr int RUNINPUT = 1;        // the run input; include levels take the next channels
constexpr int LISTING = 4;         // the listing (run name + ".OUT")
constexpr int STATUSFILE = 4;      // STATUS.TMP, written once the listing is closed
constexpr int CALCFILE = 7;        // calc data or text file, the run's CSV file
constexpr int RATEFILE = 8;        // reaction-rate file of the current calculation
constexpr int SHORTFILE = 9;       // short-lived files: VARYCO.TMP, CALC.PRM rewrite, scratch deletions
constexpr int MODFILE = 9;         // the model file while it is loaded
constexpr int ABSQY = 10;          // absorption scratch file ABSQY.TMP
constexpr int OPTLOGCOMMENTS = 10; // the optimisation log while ".OPTLOG" comments are copied
constexpr int SEGMENTS = 11;       // coefficient segment file VCO.TMP
constexpr int PARAMFILE = 12;      // parameter files, CALC.PRM when read, CALC.LOG, the calc list file
constexpr int OPTLOG = 12;         // the optimisation log during a header section
constexpr int OBSOUTPUT = 7;       // the fit: OPTDAT0.TMP while written, then each pass's output observations
constexpr int OBSINPUT = 8;        // the fit: each pass's input observations
constexpr int OPTFILE = 12;        // the fit's command script, parameter file, operator file and log, in turn

}  // namespace kivo::chan
