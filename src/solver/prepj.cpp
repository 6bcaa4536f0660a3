// PREPJ and SOLSY: the finite-difference iteration matrix, its LU factors and the solve with them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "input/routine.hpp"
#include "input/stop.hpp"
#include "solver/solver.hpp"

extern "C" {
void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* ipiv, int* info);
void sgetrs_(const char* trans, const int* n, const int* nrhs, const float* a, const int* lda,
             const int* ipiv, float* b, const int* ldb, int* info, std::size_t trans_len);
}

namespace kivo {

using solver::Vec1;

namespace {

// LAPACK wants its pivots as int; the work array keeps them as 16-bit integers.
using Pivots = Arr1<int, MAXNEQ_MATRIX, "pivots">;

void checkOrder(int n, std::span<float> PMAT) {
    if (n > MAXNEQ_MATRIX) boundsFault("iteration matrix order", n, MAXNEQ_MATRIX);
    const long need = static_cast<long>(n) * n;
    if (need > static_cast<long>(PMAT.size())) boundsFault("PMAT", need, static_cast<long>(PMAT.size()));
}

// The columns of each group perturbed together, each with the increment, quotient and restore of
// the column-by-column rule. A derivative that column j reaches depends on no other column of the
// group, so it evaluates as with column j alone; one that j does not reach evaluates as SAVF did,
// so its difference is SAVF(i) - SAVF(i) (0, or NaN where SAVF is not finite). The last group is
// the last column alone, so the evaluation left behind (steady states, rates) is the same too.
void groupedColumns(const ColumnGroups& g, Vec1<float> Y, Vec1<float> EWT, Vec1<float> FTEM, Vec1<float> SAVF,
                    Vec1<float> P, int n, float hl0, float r0, float srur) {
    if (static_cast<int>(g.columns.size()) != n)
        internalFault("column groups for " + std::to_string(g.columns.size()) + " columns in a matrix of order " +
                      std::to_string(n));
    Arr1<float, MAXNEQ_MATRIX, "saved Y"> saved{};
    Arr1<float, MAXNEQ_MATRIX, "increment"> inc{};
    // Checked regions: the binding checked every row of the table against the order n.
    const std::span<const float> f = FTEM.head(n).span();
    const std::span<const float> f0 = SAVF.head(n).span();
    const std::span<float> p = P.head(n * n).span();
    const std::size_t un = static_cast<std::size_t>(n);
    for (std::size_t grp = 1; grp < g.groupStart.size(); ++grp) {
        const std::span<const std::int16_t> cols =
            g.columns.subspan(static_cast<std::size_t>(g.groupStart[grp - 1]),
                              static_cast<std::size_t>(g.groupStart[grp] - g.groupStart[grp - 1]));
        for (const int j : cols) {
            saved(j) = Y(j);
            inc(j) = std::max(srur * std::fabs(saved(j)), r0 / EWT(j));
            Y(j) = Y(j) + inc(j);
        }
        solver::evaluateRhs(solverState().TN, FTEM);
        for (const int j : cols) {
            const float fac = -hl0 / inc(j);
            const std::span<float> col = p.subspan(static_cast<std::size_t>(j - 1) * un, un);
            for (std::size_t i = 0; i < un; ++i) col[i] = (f0[i] - f0[i]) * fac;
            const std::span<const std::int16_t> rows =
                g.rows.subspan(static_cast<std::size_t>(g.rowStart[static_cast<std::size_t>(j - 1)]),
                               static_cast<std::size_t>(g.rowStart[static_cast<std::size_t>(j)] -
                                                        g.rowStart[static_cast<std::size_t>(j - 1)]));
            for (const int i : rows) {
                const std::size_t r = static_cast<std::size_t>(i - 1);
                col[r] = (f[r] - f0[r]) * fac;
            }
            Y(j) = saved(j);
        }
    }
}

}  // namespace

void PREPJ(Vec1<float> Y, Vec1<float> EWT, Vec1<float> FTEM, Vec1<float> SAVF, Vec1<float> WM,
           Vec1<std::int16_t> IWM, std::span<float> PMAT) {
    KIVO_ROUTINE("PREPJ");
    SolverState& S = solverState();
    const int n = S.N;
    checkOrder(n, PMAT);
    Vec1<float> P("PMAT", PMAT.first(static_cast<std::size_t>(n) * static_cast<std::size_t>(n)));

    solver::add16(S.NJE, 1);
    S.IERPJ = 0;
    S.JCUR = 1;
    const float hl0 = S.H * S.EL0;

    const float fac0 = VNORM(n, SAVF, EWT);
    float r0 = 1000.0f * std::fabs(S.H) * S.UROUND * static_cast<float>(n) * fac0;
    if (r0 == 0.0f) r0 = 1.0f;
    const float srur = WM(1);
    const ColumnGroups& groups = solver::columnGroups();
    if (groups.empty()) {
        for (int j = 1; j <= n; ++j) {
            // EWT holds reciprocal weights, so R0 / EWT(j) is R0 times the weight of component j.
            const float yj = Y(j);
            const float r = std::max(srur * std::fabs(yj), r0 / EWT(j));
            Y(j) = Y(j) + r;
            const float fac = -hl0 / r;
            solver::evaluateRhs(S.TN, FTEM);
            for (int i = 1; i <= n; ++i) P(i + (j - 1) * n) = (FTEM(i) - SAVF(i)) * fac;
            // The saved value goes back, not y + r - r, so Y ends exactly as it came.
            Y(j) = yj;
        }
    } else {
        groupedColumns(groups, Y, EWT, FTEM, SAVF, P, n, hl0, r0, srur);
    }
    solver::add16(S.NFE, n);
    for (int i = 1; i <= n; ++i) P(i + (i - 1) * n) = P(i + (i - 1) * n) + 1.0f;

    Pivots ipiv{};
    int info = 0;
    sgetrf_(&n, &n, PMAT.data(), &n, ipiv.data(), &info);
    if (info < 0) internalFault("sgetrf rejected its arguments in PREPJ");
    for (int i = 1; i <= n; ++i) IWM(IW_PIVOTS - 1 + i) = static_cast<std::int16_t>(ipiv(i));
    if (info > 0) S.IERPJ = 1;
}

void SOLSY(std::span<float> PMAT, Vec1<std::int16_t> IWM, Vec1<float> X) {
    KIVO_ROUTINE("SOLSY");
    SolverState& S = solverState();
    const int n = S.N;
    checkOrder(n, PMAT);
    S.IERSL = 0;
    Vec1<float> b = X.head(n);
    Pivots ipiv{};
    for (int i = 1; i <= n; ++i) {
        // A pivot outside the matrix would make the solve swap rows beyond it.
        const int p = IWM(IW_PIVOTS - 1 + i);
        if (p < 1 || p > n) boundsFault("pivot index", p, n);
        ipiv(i) = p;
    }
    const int nrhs = 1;
    int info = 0;
    sgetrs_("N", &n, &nrhs, PMAT.data(), &n, ipiv.data(), b.span().data(), &n, &info, 1);
    if (info != 0) internalFault("sgetrs rejected its arguments in SOLSY");
}

}  // namespace kivo
