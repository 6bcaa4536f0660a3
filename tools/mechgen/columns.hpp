// The dependence pattern of the derivatives on the active species, and the column groups of the
// solver's iteration matrix that follow from it.
#pragma once

#include <vector>

#include "compile.hpp"

namespace mechgen {

struct ColumnGroups {
    // rows[j - 1]: the derivatives (active numbers, ascending) that read active species j, directly
    // or through a rate or a steady-state species.
    std::vector<std::vector<int>> rows;
    // Columns that reach no common row, each group in ascending order; the last group is the last
    // column alone, so that the last evaluation is the one a column-by-column matrix makes last.
    std::vector<std::vector<int>> groups;
};

// From the statements of DIFUN as they are written, in the order they run.
ColumnGroups columnGroups(const Compiled& c);

}  // namespace mechgen
