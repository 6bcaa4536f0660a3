// What the writers of the stored files share: the name of CALC.PRM (STOREC, INTEND) and the column
// layout of the run's CSV file (its heading by CSVFILE, its lines by PRNTC).
#pragma once

#include <algorithm>
#include <string>

#include "model/records.hpp"

namespace kivo {

// CALC.PRM, the last calc number given out, in the CAL= directory.
inline std::string calcPrmName(const FileNames& f) { return std::string(f.CALDIR.trimmed()) + "CALC.PRM"; }

// One repeat for every column a model can have (species and integrated rates), so that a line
// never breaks in two however large the model is.
inline constexpr const char* CSV_HEADING_LAYOUT = "(/,'Label  ,',A,/,'Species,',I5,/,/,'Time    ',540(',',A))";
inline constexpr const char* CSV_DATA_LAYOUT = "(F7.1,540(',',1P,E10.3))";

// The steady-state species written as CSV columns: the first NSAVSS of them, at most all.
inline int csvSteadyStateColumns(const RunControl& rc, const ModelData& md) {
    return std::max(0, std::min<int>(rc.NSAVSS, md.NSS));
}

}  // namespace kivo
