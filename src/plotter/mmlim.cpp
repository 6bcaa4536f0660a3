// MMLIM with its table look-ups MMLIM1 and MMLIM2: automatic axis limits of nice values.
#include <algorithm>
#include <cmath>

#include "input/routine.hpp"
#include "input/stop.hpp"
#include "plotter/plotter.hpp"

namespace krt {
namespace {

// A range whose ends differ by less than this factor keeps its limits: rounding it would waste
// most of the axis.
constexpr float NARROW = 1.2F;
// The end nearer zero moves to zero when it is at most this fraction of the other end.
constexpr float TOZERO = 0.33F;

// m = mantissa x 10^E with the mantissa in [1, 10), or in (1, 10] below 1. Scaling goes through
// the exact power of ten, so that a limit such as 0.05 is the single-precision value nearest it.
int exponentOf(float m) {
    int e = static_cast<int>(std::trunc(std::log10(static_cast<double>(m))));
    if (m < 1.0F) --e;
    return e;
}
float mantissa(float v, int e) { return static_cast<float>(static_cast<double>(v) / std::pow(10.0, e)); }
float scaled(float t, int e) { return static_cast<float>(static_cast<double>(t) * std::pow(10.0, e)); }

float up(float v, int e) {
    float t = mantissa(v, e);
    MMLIM2(t, niceMantissas().NICE, MXNICE);
    return scaled(t, e);
}

float down(float v, int e) {
    float t = mantissa(v, e);
    MMLIM1(t, niceMantissas().NICE, MXNICE);
    return scaled(t, e);
}

}  // namespace

const NiceMantissaTable& niceMantissas() {
    static const NiceMantissaTable table;
    return table;
}

void MMLIM1(float& V, const Arr1<float, MXNICE, "NICE">& TAB, int N) {
    if (N > MXNICE) kivo::boundsFault(TAB.name(), N, MXNICE);
    for (int k = N; k >= 1; --k) {
        if (!(TAB(k) > V)) {
            V = TAB(k);
            return;
        }
    }
    V = 0.0F;
}

void MMLIM2(float& V, const Arr1<float, MXNICE, "NICE">& TAB, int N) {
    if (N > MXNICE) kivo::boundsFault(TAB.name(), N, MXNICE);
    for (int k = 1; k <= N; ++k) {
        if (!(TAB(k) < V)) {
            V = TAB(k);
            return;
        }
    }
    V = 10.0F;
}

void MMLIM(float& LO, float& HI, std::int16_t NDIV) {
    KIVO_ROUTINE("MMLIM");
    float A = LO;
    float B = HI;
    if (!(A < B)) return;
    const float a = std::fabs(A);
    const float b = std::fabs(B);
    const float m = std::max(a, b);
    // The signs, not the product, which may underflow or overflow.
    const bool sameSide = (A > 0.0F && B > 0.0F) || (A < 0.0F && B < 0.0F);
    if (sameSide && m < NARROW * std::min(a, b)) return;
    const int e = exponentOf(m);

    if (A < 0.0F && B > 0.0F && NDIV <= 1) {
        // No tick between the ends: both go outward.
        LO = -up(a, e);
        HI = up(b, e);
        return;
    }
    if (A < 0.0F && B > 0.0F) {
        // Only the larger side is rounded; the other one ends on the first tick that holds it, so
        // that zero falls on a tick.
        if (a == b) {
            HI = up(b, e);
            LO = -HI;
            return;
        }
        const float L = up(std::max(a, b), e);
        const float nearer = a > b ? B : a;
        if (a > b) {
            A = -L;
        } else {
            B = L;
        }
        std::int16_t K = static_cast<std::int16_t>(NDIV - 1);
        std::int16_t J = 1;
        float side = L;  // no tick fits: a symmetric range
        do {
            const float D = static_cast<float>(J) * L / static_cast<float>(K);
            if (nearer <= D) {
                side = D;
                break;
            }
            ++J;
            --K;
        } while (K > J);
        if (a > b) {
            B = side;
        } else {
            A = -side;
        }
        LO = A;
        HI = B;
        return;
    }

    // One side of zero: each end outward to a nice value; a zero end stays.
    if (A > 0.0F) {
        A = down(a, e);
    } else if (A < 0.0F) {
        A = -up(a, e);
    }
    if (B > 0.0F) {
        B = up(b, e);
    } else if (B < 0.0F) {
        B = -down(b, e);
    }
    if (a > b) {
        if (!(B < TOZERO * A)) B = 0.0F;
    } else if (!(A > TOZERO * B)) {
        A = 0.0F;
    }
    LO = A;
    HI = B;
}

}  // namespace krt
