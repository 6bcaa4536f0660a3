// The column layout of the run's CSV file, shared by its heading (CSVFILE) and its lines (PRNTC).
#pragma once

#include <algorithm>

#include "model/records.hpp"

namespace kivo {

// One repeat for every column a model can have (species and integrated rates), so that a line
// never breaks in two however large the model is.
inline constexpr const char* CSV_HEADING_LAYOUT = "(/,'Label  ,',A,/,'Species,',I5,/,/,'Time    ',540(',',A))";
inline constexpr const char* CSV_DATA_LAYOUT = "(F7.1,540(',',1P,E10.3))";

// The steady-state species written as CSV columns: the first NSAVSS of them, at most all.
inline int csvSteadyStateColumns(const RunControl& rc, const ModelData& md) {
    return std::max(0, std::min<int>(rc.NSAVSS, md.NSS));
}

}  // namespace kivo
