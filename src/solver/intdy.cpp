// INTDY: a derivative of the history polynomial at a time within the last step.
#include "input/routine.hpp"
#include "solver/solver.hpp"

namespace kivo {

using solver::Mat1;
using solver::Vec1;

void INTDY(float T, int K, Mat1<float> YH, Vec1<float> DKY, std::int16_t& IFLAG) {
    KIVO_ROUTINE("INTDY");
    const SolverState& S = solverState();
    IFLAG = 0;
    if (K < 0 || K > S.NQ) {
        IFLAG = -1;
        return;
    }
    const float tp = S.TN - S.HU * (1.0f + 100.0f * S.UROUND);
    if ((T - tp) * (T - S.TN) > 0.0f) {
        IFLAG = -2;
        return;
    }
    const float s = (T - S.TN) / S.H;
    // Horner's scheme over the columns, each scaled by the falling factorial that the K-th
    // derivative of its power brings.
    int ic = 1;
    for (int jj = S.L - K; jj <= S.NQ; ++jj) ic *= jj;
    float c = static_cast<float>(ic);
    for (int i = 1; i <= S.N; ++i) DKY(i) = c * YH(i, S.L);
    for (int j = S.NQ - 1; j >= K; --j) {
        ic = 1;
        for (int jj = j + 1 - K; jj <= j; ++jj) ic *= jj;
        c = static_cast<float>(ic);
        for (int i = 1; i <= S.N; ++i) DKY(i) = c * YH(i, j + 1) + s * DKY(i);
    }
    if (K == 0) return;
    float hk = 1.0f;
    for (int k = 1; k <= K; ++k) hk = hk * S.H;
    const float r = 1.0f / hk;
    for (int i = 1; i <= S.N; ++i) DKY(i) = r * DKY(i);
}

}  // namespace kivo
