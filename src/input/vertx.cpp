// VERTX: in-place inversion of the fit's small normal-equation matrix.
#include <cmath>
#include <string>

#include "input/numerics.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"

namespace kivo {

// Gauss-Jordan elimination without row exchanges, last pivot first. Returns 0, or the 1-based
// index of a zero or non-finite pivot, with a left partly reduced.
std::int16_t VERTX(std::int16_t n, std::span<float> a) {
    KIVO_ROUTINE("VERTX");
    if (n <= 0) return 0;
    const std::size_t order = static_cast<std::size_t>(n);
    if (a.size() < order * order) {
        internalFault("VERTX given " + std::to_string(a.size()) + " elements for a matrix of order " +
                      std::to_string(n));
    }
    // Column-major: with order 3, at(1, 2) is a[3].
    auto at = [&a, order](int i, int c) -> float& {
        return a[static_cast<std::size_t>(c - 1) * order + static_cast<std::size_t>(i - 1)];
    };
    for (int r = n; r >= 1; --r) {
        if (at(r, r) == 0.0F || !std::isfinite(at(r, r))) return static_cast<std::int16_t>(r);
        const float p = 1.0F / at(r, r);
        // Set to 1 before the scaling so that the inverse's entry p forms here: order 1 holding 4
        // gives 0.25.
        at(r, r) = 1.0F;
        for (int c = 1; c <= n; ++c) at(r, c) = at(r, c) * p;
        for (int i = 1; i <= n; ++i) {
            if (i == r) continue;
            // Saved before the zeroing, so that at(i, r) ends as -t * p.
            const float t = at(i, r);
            at(i, r) = 0.0F;
            for (int c = 1; c <= n; ++c) at(i, c) = at(i, c) - t * at(r, c);
        }
    }
    return 0;
}

}  // namespace kivo
