// What the writers and readers of the stored files share: the names of CALC.PRM (STOREC, INTEND) and
// of the calc files (STOREC, RDVCO, GETCAL) in the CAL= directory, and the column layout of the
// run's CSV file (its heading by CSVFILE, its lines by PRNTC).
#pragma once

#include <algorithm>
#include <string>

#include "input/calc_names.hpp"
#include "model/records.hpp"

namespace kivo {

// CALC.PRM in the CAL= directory.
inline std::string calcPrmName(const FileNames& f) { return calcPrmName(f.CALDIR.trimmed()); }

// The calc files of calc number n (1 to 9999) in the CAL= directory, without their extension.
inline std::string calcFileBase(const FileNames& f, int n) { return calcFileBase(f.CALDIR.trimmed(), n); }

// One repeat for every column a model can have (species and integrated rates), so that a line
// never breaks in two however large the model is.
inline constexpr const char* CSV_HEADING_LAYOUT = "(/,'Label  ,',A,/,'Species,',I5,/,/,'Time    ',540(',',A))";
inline constexpr const char* CSV_DATA_LAYOUT = "(F7.1,540(',',1P,E10.3))";

// The steady-state species written as CSV columns: the first NSAVSS of them, at most all.
inline int csvSteadyStateColumns(const RunControl& rc, const ModelData& md) {
    return std::max(0, std::min<int>(rc.NSAVSS, md.NSS));
}

}  // namespace kivo
