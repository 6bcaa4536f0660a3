// The solver's seam to the model: the bound state record, right-hand side, post-step hook and
// column groups.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "input/stop.hpp"
#include "solver/solver.hpp"

namespace kivo {
namespace {

SolverState* state_ = nullptr;
SolverHooks hooks_;

[[noreturn]] void badGroups(const std::string& why) { internalFault("column groups of the iteration matrix: " + why); }

// Offsets from 0 that rise from 0 to the list's length, one more of them than the entries they divide.
void checkOffsets(std::span<const std::int16_t> start, std::size_t entries, std::size_t listed, const char* what) {
    if (start.size() != entries + 1 || start.front() != 0 || static_cast<std::size_t>(start.back()) != listed)
        badGroups(std::string(what) + " offsets do not span their list");
    for (std::size_t k = 1; k < start.size(); ++k)
        if (start[k] < start[k - 1]) badGroups(std::string(what) + " offsets fall");
}

// A grouped matrix is only the column-by-column one when the groups are what they claim.
void checkGroups(const ColumnGroups& g) {
    if (g.empty()) return;
    const std::size_t n = g.columns.size();
    checkOffsets(g.rowStart, n, g.rows.size(), "row");
    if (g.groupStart.empty()) badGroups("no group offsets");
    checkOffsets(g.groupStart, g.groupStart.size() - 1, n, "group");
    for (std::int16_t i : g.rows)
        if (i < 1 || static_cast<std::size_t>(i) > n) badGroups("row " + std::to_string(i) + " outside the matrix");
    std::vector<int> seen(n + 1, 0);
    std::vector<std::size_t> rowOwner(n + 1, 0);
    for (std::size_t grp = 1; grp < g.groupStart.size(); ++grp) {
        if (g.groupStart[grp] == g.groupStart[grp - 1]) badGroups("an empty group");
        for (int k = g.groupStart[grp - 1]; k < g.groupStart[grp]; ++k) {
            const int j = g.columns[static_cast<std::size_t>(k)];
            if (j < 1 || static_cast<std::size_t>(j) > n || seen[static_cast<std::size_t>(j)]++ > 0)
                badGroups("column " + std::to_string(j) + " outside the matrix or in two groups");
            for (int r = g.rowStart[static_cast<std::size_t>(j - 1)]; r < g.rowStart[static_cast<std::size_t>(j)]; ++r) {
                std::size_t& owner = rowOwner[static_cast<std::size_t>(g.rows[static_cast<std::size_t>(r)])];
                if (owner == grp) badGroups("two columns of group " + std::to_string(grp) + " reach one derivative");
                owner = grp;
            }
        }
    }
    // The evaluation a grouped matrix leaves behind is then the column-by-column one's last.
    if (g.groupStart[g.groupStart.size() - 2] != static_cast<std::int16_t>(n - 1) ||
        g.columns[n - 1] != static_cast<std::int16_t>(n))
        badGroups("the last group is not the last column alone");
}

}  // namespace

void bindSolver(SolverState& state, SolverHooks hooks) {
    checkGroups(hooks.columnGroups);
    state_ = &state;
    hooks_ = std::move(hooks);
}

SolverState& solverState() {
    if (state_ == nullptr) internalFault("solver used before its state was bound");
    return *state_;
}

namespace solver {

void evaluateRhs(float t, Vec1<float> f) {
    if (!hooks_.rhs) internalFault("solver used without a right-hand side");
    hooks_.rhs(t, f.span());
}

const ColumnGroups& columnGroups() { return hooks_.columnGroups; }

void reportStep(float t, Vec1<float> y) {
    if (hooks_.newStep) hooks_.newStep(t, y.span());
}

}  // namespace solver
}  // namespace kivo
