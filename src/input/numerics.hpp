// Two numerical helpers: in-place inversion of a small matrix and interval means of a
// piecewise-linear function, both in single precision.
#pragma once

#include <cstdint>
#include <span>

namespace kivo {

// Replaces the n x n matrix a (column by column) by its inverse: Gauss-Jordan without pivoting,
// the pivots taken from a(n,n) up. Returns 0, or the row r whose pivot is zero (or not finite): the
// matrix is then singular and a is left part-way, with no division by that pivot done.
std::int16_t VERTX(std::int16_t n, std::span<float> a);

// out(k) := the mean over edges(k)..edges(k+1) of the piecewise-linear function through the
// npts points (x, y), which is zero outside x(1)..x(npts); k = 1..nout.
void PFALIN(std::span<float> out, std::int16_t npts, std::span<const float> x, std::span<const float> y,
            std::int16_t nout, std::span<const float> edges);

}  // namespace kivo
