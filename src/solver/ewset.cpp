// EWSET and VNORM: the error weights of the local error test and the weighted RMS norm.
#include <cmath>

#include "input/routine.hpp"
#include "solver/solver.hpp"

namespace kivo {

using solver::Vec1;

void EWSET(int N, int ITOL, Vec1<const float> RTOL, Vec1<const float> ATOL, Vec1<float> YCUR,
           Vec1<float> EWT) {
    KIVO_ROUTINE("EWSET");
    float rtoli = RTOL(1);
    float atoli = ATOL(1);
    for (int i = 1; i <= N; ++i) {
        if (ITOL >= 3) rtoli = RTOL(i);
        if (ITOL == 2 || ITOL == 4) atoli = ATOL(i);
        EWT(i) = rtoli * std::fabs(YCUR(i)) + atoli;
    }
}

float VNORM(int N, Vec1<float> V, Vec1<float> W) {
    KIVO_ROUTINE("VNORM");
    float sum = 0.0f;
    for (int i = 1; i <= N; ++i) {
        const float vw = V(i) * W(i);
        sum = sum + vw * vw;
    }
    return std::sqrt(sum / static_cast<float>(N));
}

}  // namespace kivo
