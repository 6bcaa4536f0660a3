// The stiff integrator LSODE and its step, coefficient, weight, norm, interpolation and matrix routines.
//
// Everything is single precision. The solver knows nothing of the model: it evaluates the right-hand
// side and reports accepted steps through the hooks bound with bindSolver, and keeps its state in
// the SolverState bound there. The program binds the record at the front of its integration state
// and the hooks to DIFFUN and NEWSTP; a test binds its own.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "solver/solver_state.hpp"
#include "solver/views.hpp"

namespace kivo {

// Columns of the iteration matrix that one evaluation of the right-hand side can difference
// together, because no derivative depends on two columns of a group. Offsets count from 0 into
// lists of 1-based numbers: column j reaches the derivatives rows[rowStart[j-1]] up to
// rowStart[j]; group g holds the columns columns[groupStart[g-1]] up to groupStart[g]. Empty: one
// column at a time.
struct ColumnGroups {
    std::span<const std::int16_t> rowStart;
    std::span<const std::int16_t> rows;
    std::span<const std::int16_t> groupStart;
    std::span<const std::int16_t> columns;
    bool empty() const { return columns.empty(); }
};

// rhs(t, f) writes the N derivatives into f, reading the solution from the caller's own array (the
// Y given to LSODE, which the solver changes in place). newStep(t, y) sees the accepted values of
// the step just taken; it may be left empty. columnGroups, when given, must describe rhs.
struct SolverHooks {
    std::function<void(float t, std::span<float> f)> rhs;
    std::function<void(float t, std::span<const float> y)> newStep;
    ColumnGroups columnGroups{};
};

// The state and hooks that every solver routine uses from now on. Column groups that do not cover
// every column once, or that put two columns reaching one derivative into a group, are an internal
// fault.
void bindSolver(SolverState& state, SolverHooks hooks);
// The bound state; an internal fault when none is bound.
SolverState& solverState();

// RWORK slots (1-based).
constexpr int RW_TCRIT = 1;   // critical time for ITASK 4 and 5
constexpr int RW_H0 = 5;      // first step to try (0: computed)
constexpr int RW_HMAX = 6;    // largest step (0: none)
constexpr int RW_HMIN = 7;    // smallest step
constexpr int RW_HU = 11;     // last step size used
constexpr int RW_H = 12;      // step size to try next
constexpr int RW_TN = 13;     // time reached by the solver
constexpr int RW_TOLSF = 14;  // tolerance scale factor of ISTATE -2 and -626
constexpr int RW_YH = 21;     // the history, then WM, EWT, SAVF, ACOR

// IWORK slots (1-based).
constexpr int IW_MAXORD = 5;   // order limit (0: the method's)
constexpr int IW_MXSTEP = 6;   // steps allowed per call (0: MXSTEP_DEFAULT)
constexpr int IW_MXHNIL = 7;   // (0: MXHNIL_DEFAULT)
constexpr int IW_NST = 11;
constexpr int IW_NFE = 12;
constexpr int IW_NJE = 13;
constexpr int IW_NQU = 14;     // order of the last step
constexpr int IW_NQ = 15;      // order to try next
constexpr int IW_IMXER = 16;   // component of the largest weighted error after ISTATE -4 or -5
constexpr int IW_LENRW = 17;   // RWORK length required
constexpr int IW_LENIW = 18;   // IWORK length required
constexpr int IW_PIVOTS = 21;  // pivot indices of the factored iteration matrix, NEQ of them

constexpr int MXSTEP_DEFAULT = 500;
constexpr int MXHNIL_DEFAULT = 10;
constexpr int MAXORD_ADAMS = 12;
constexpr int MAXORD_BDF = 5;
constexpr int MAXNEQ_MATRIX = 64;  // largest order of the iteration matrix

// ISTATE on return. Illegal inputs give -(600 + n), n the number of LSODE's classic error message
// for the case; they count in ILLIN and leave the problem as it was.
namespace istate {
constexpr std::int16_t OK = 2;
constexpr std::int16_t MXSTEP_REACHED = -1;   // MXSTEP steps taken in this call
constexpr std::int16_t TOO_MUCH_ACCURACY = -2;  // TOLSF in RWORK(14)
constexpr std::int16_t ERROR_TEST = -4;       // repeated error-test failures or |H| at HMIN
constexpr std::int16_t CONVERGENCE = -5;      // repeated corrector failures or |H| at HMIN
constexpr std::int16_t WEIGHT_ZERO = -6;      // an error weight became <= 0
constexpr std::int16_t BAD_ISTATE = -601;     // ISTATE not 1, 2 or 3
constexpr std::int16_t BAD_ITASK = -602;      // ITASK not 1 to 5
constexpr std::int16_t NO_FIRST_CALL = -603;  // ISTATE 2 or 3 without an earlier first call
constexpr std::int16_t BAD_NEQ = -604;        // NEQ < 1
constexpr std::int16_t NEQ_GREW = -605;       // ISTATE 3 and NEQ above the last first call's
constexpr std::int16_t BAD_ITOL = -606;
constexpr std::int16_t BAD_IOPT = -607;
constexpr std::int16_t BAD_MF = -608;         // METH not 1 or 2, or MITER not 0 to 2
constexpr std::int16_t BAD_MAXORD = -611;
constexpr std::int16_t BAD_MXSTEP = -612;
constexpr std::int16_t BAD_MXHNIL = -613;
constexpr std::int16_t BAD_H0_SIGN = -614;    // (TOUT - T) * H0 < 0
constexpr std::int16_t BAD_HMAX = -615;
constexpr std::int16_t BAD_HMIN = -616;
constexpr std::int16_t LRW_SHORT = -617;      // LRW < LENRW
constexpr std::int16_t LIW_SHORT = -618;      // LIW < LENIW
constexpr std::int16_t BAD_RTOL = -619;       // an RTOL component < 0
constexpr std::int16_t BAD_ATOL = -620;       // an ATOL component < 0
constexpr std::int16_t FIRST_WEIGHT = -621;   // first call: an error weight <= 0
constexpr std::int16_t TOUT_TOO_CLOSE = -622;
constexpr std::int16_t TOUT_BEHIND = -623;    // ITASK 3: TOUT behind the last step
constexpr std::int16_t TCRIT_BEHIND_TN = -624;
constexpr std::int16_t TCRIT_BEHIND_TOUT = -625;
constexpr std::int16_t FIRST_ACCURACY = -626; // before the first step: TOLSF > 1
constexpr std::int16_t INTERPOLATION = -627;  // ITASK 1 or 4: interpolation to TOUT failed
}  // namespace istate

// The program stops of the solver (exit code 0, text to the error output).
constexpr const char* TEXT_REPEATED_ILLEGAL = "REPEATED OCCURRENCES OF ILLEGAL INPUT TO LSODE";
constexpr const char* TEXT_INFINITE_LOOP = "APPARENT INFINITE LOOP IN LSODE";
constexpr int MAX_ILLEGAL_CALLS = 5;     // illegal calls in a row that still return
constexpr int MAX_TOUT_EQ_T_CALLS = 5;   // first calls with TOUT = T in a row, the last one stops

// Integrates from T towards TOUT. Y is the caller's solution vector of NEQ (SolverState::NEQ)
// values, changed in place; PMAT is NEQ x NEQ column-major storage for the iteration matrix.
void LSODE(std::span<float> Y, float& T, float TOUT, std::int16_t ITOL, std::span<const float> RTOL,
           std::span<const float> ATOL, std::int16_t ITASK, std::int16_t& ISTATE, std::int16_t IOPT,
           std::span<float> RWORK, std::int16_t LRW, std::span<std::int16_t> IWORK, std::int16_t LIW,
           std::int16_t MF, std::span<float> PMAT);

// One step. YH is the history (NYH rows; YH.flat() is YH1), EWT the reciprocal weights, WM the
// two reals after the history, IWM the whole IWORK.
void STODE(solver::Vec1<float> Y, solver::Mat1<float> YH, solver::Vec1<float> EWT,
           solver::Vec1<float> SAVF, solver::Vec1<float> ACOR, solver::Vec1<float> WM,
           solver::Vec1<std::int16_t> IWM, std::span<float> PMAT);

// The coefficients of every order of METH 1 (Adams, 1 to 12) or 2 (BDF, 1 to 5).
void CFODE(int METH, ElcoTable& ELCO, TescoTable& TESCO);

// EWT(i) = RTOL * |YCUR(i)| + ATOL, the tolerances scalar or per component as ITOL says.
void EWSET(int N, int ITOL, solver::Vec1<const float> RTOL, solver::Vec1<const float> ATOL,
           solver::Vec1<float> YCUR, solver::Vec1<float> EWT);

// Weighted root-mean-square norm: sqrt(sum((V(i) * W(i))^2) / N).
float VNORM(int N, solver::Vec1<float> V, solver::Vec1<float> W);

// Unit roundoff of single precision (the argument is not used).
float R1MACH(int I);

// K-th derivative of the history polynomial at T into DKY (N values); IFLAG 0, -1 (bad K) or
// -2 (T outside the last step), DKY untouched on failure.
void INTDY(float T, int K, solver::Mat1<float> YH, solver::Vec1<float> DKY, std::int16_t& IFLAG);

// Builds P = I - H*EL0*J by finite differences, perturbing Y in place and restoring it, and factors
// it into PMAT with the pivots in IWM(21) onwards. Sets IERPJ (1: singular), JCUR, NJE and NFE
// (which grows by N, however many evaluations the bound column groups need). SAVF must be the
// right-hand side at Y and TN, evaluated last, as STODE leaves it.
void PREPJ(solver::Vec1<float> Y, solver::Vec1<float> EWT, solver::Vec1<float> FTEM,
           solver::Vec1<float> SAVF, solver::Vec1<float> WM, solver::Vec1<std::int16_t> IWM,
           std::span<float> PMAT);

// Solves P*x = b with the factors of PREPJ; X holds b on entry and x on return.
void SOLSY(std::span<float> PMAT, solver::Vec1<std::int16_t> IWM, solver::Vec1<float> X);

// After an accepted step: every component whose first history value is below 1.0E-25 (negative and
// zero included) has the first `columns` history entries set to 0.
constexpr float CLIP_LIMIT = 1.0E-25f;
void clipSmallHistory(solver::Mat1<float> YH, int columns);

namespace solver {
// The bound right-hand side, f of N values.
void evaluateRhs(float t, Vec1<float> f);
// The bound column groups (possibly empty).
const ColumnGroups& columnGroups();
// The bound post-step hook, when there is one.
void reportStep(float t, Vec1<float> y);
// 16-bit counters and positions wrap around, as the records keep them.
inline void add16(std::int16_t& v, int d) { v = static_cast<std::int16_t>(v + d); }
}  // namespace solver

}  // namespace kivo
