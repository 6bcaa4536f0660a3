// PFALIN: means of a piecewise-linear function over a list of intervals, by the trapezoid rule.
#include <algorithm>
#include <string>

#include "input/numerics.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"

namespace kivo {

namespace {

void checkCount(const char* what, std::size_t have, long need) {
    if (need > 0 && have < static_cast<std::size_t>(need)) {
        internalFault(std::string("PFALIN given ") + std::to_string(have) + " elements of " + what + " for " +
                      std::to_string(need));
    }
}

}  // namespace

void PFALIN(std::span<float> out, std::int16_t npts, std::span<const float> x, std::span<const float> y,
            std::int16_t nout, std::span<const float> edges) {
    KIVO_ROUTINE("PFALIN");
    if (nout <= 0) return;
    checkCount("out", out.size(), nout);
    checkCount("x", x.size(), npts);
    checkCount("y", y.size(), npts);
    checkCount("edges", edges.size(), nout + 1L);
    auto X = [&x](int j) { return x[static_cast<std::size_t>(j - 1)]; };
    auto Y = [&y](int j) { return y[static_cast<std::size_t>(j - 1)]; };
    auto EDGE = [&edges](int k) { return edges[static_cast<std::size_t>(k - 1)]; };
    auto OUT = [&out](int k) -> float& { return out[static_cast<std::size_t>(k - 1)]; };
    // y at xv on the data interval j-1..j.
    auto yAt = [&](int j, float xv) { return Y(j - 1) + (Y(j) - Y(j - 1)) * (xv - X(j - 1)) / (X(j) - X(j - 1)); };
    auto width = [&](int k) {
        const float w = EDGE(k + 1) - EDGE(k);
        if (w == 0.0F) stopProgram(0, "BAD SWL ON CALL TO PFALIN");
        return w;
    };

    std::fill_n(out.begin(), nout, 0.0F);
    if (npts <= 1) return;

    int k = 1;
    const float lo = EDGE(1);
    float hi = EDGE(2);
    int j = 1;
    while (j <= npts && X(j) < lo) ++j;
    if (j > npts) return;
    float rx = 0.0F;  // the running point
    float ry = 0.0F;
    if (X(j) == lo) {
        if (j == npts) return;
        rx = X(j);
        ry = Y(j);
        ++j;
    } else if (j > 1) {
        rx = lo;
        ry = yAt(j, lo);
    }
    // Only a scan from point 1 lacks a running point: the bin below x(1) counts as zero.

    float sum = 0.0F;
    while (j <= npts) {
        if (X(j) <= hi) {
            if (j > 1) sum = sum + (Y(j) + ry) * (X(j) - rx);
            rx = X(j);
            ry = Y(j);
            ++j;
            continue;
        }
        if (j == 1) {
            OUT(k) = 0.0F;
        } else {
            const float yh = yAt(j, hi);
            OUT(k) = 0.5F * (sum + (yh + ry) * (hi - rx)) / width(k);
            rx = hi;
            ry = yh;
        }
        if (k == nout) return;
        // The same data interval may go on filling the next bins.
        ++k;
        hi = EDGE(k + 1);
        sum = 0.0F;
    }
    // Past the last point the function is zero. A zero-width bin here is as bad as one inside.
    OUT(k) = 0.5F * sum / width(k);
}

}  // namespace kivo
