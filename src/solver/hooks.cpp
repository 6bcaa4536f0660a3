// The solver's seam to the model: the bound state record, right-hand side and post-step hook.
#include <utility>

#include "input/stop.hpp"
#include "solver/solver.hpp"

namespace kivo {
namespace {

SolverState* state_ = nullptr;
SolverHooks hooks_;

}  // namespace

void bindSolver(SolverState& state, SolverHooks hooks) {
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

void reportStep(float t, Vec1<float> y) {
    if (hooks_.newStep) hooks_.newStep(t, y.span());
}

}  // namespace solver
}  // namespace kivo
