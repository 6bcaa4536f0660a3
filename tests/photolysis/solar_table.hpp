// The built-in solar model as its textbook form writes it, for the tests' independent sums: the
// flux of model interval j (photons cm-2 min-1) is A exp(-B sqrt((1 + E) / (cos^2 Z + E))) at
// cos Z >= CZ0, and its value at CZ0 times (cos Z / CZ0)^F below.
#pragma once

#include <algorithm>
#include <cmath>

namespace solartable {

struct Interval {
    double a, b, e, f;
};

// Model intervals 1 to 21 (0.295 to 0.400 um).
inline constexpr Interval MODEL[] = {
    {4.71E16, 5.253, 0.046, 2.0}, {4.98E16, 3.037, 0.044, 2.0}, {6.13E16, 1.981, 0.043, 2.0},
    {7.33E16, 1.354, 0.035, 2.0}, {7.54E16, 1.057, 0.034, 2.0}, {8.06E16, 0.896, 0.034, 1.8},
    {1.04E17, 0.791, 0.032, 1.6}, {1.03E17, 0.722, 0.030, 1.5}, {9.68E16, 0.671, 0.027, 1.5},
    {1E17, 0.634, 0.025, 1.5},    {9.75E16, 0.605, 0.023, 1.5}, {1.08E17, 0.578, 0.020, 1.5},
    {9.69E16, 0.556, 0.018, 1.5}, {1.05E17, 0.533, 0.016, 1.5}, {1.26E17, 0.513, 0.015, 1.5},
    {1.12E17, 0.495, 0.013, 1.5}, {1.22E17, 0.476, 0.011, 1.5}, {9.96E16, 0.458, 0.010, 1.5},
    {1.08E17, 0.443, 0.009, 1.5}, {1.1E17, 0.429, 0.008, 1.5},  {1.31E17, 0.414, 0.007, 1.5},
};
inline constexpr double CZ0 = 0.207812;

inline double intervalFlux(int j, double cosz) {
    const Interval& m = MODEL[j - 1];
    const double c = std::max(cosz, CZ0);
    const double f = m.a * std::exp(-m.b * std::sqrt((1.0 + m.e) / (c * c + m.e)));
    return cosz >= CZ0 ? f : f * std::pow(cosz / CZ0, m.f);
}

// J of a set of 1.0E-19 cm2 over 0.30-0.40 um (the photo test mechanism's): intervals 2 to 21.
inline double jOfTheTestSet(double cosz) {
    double s = 0.0;
    for (int j = 2; j <= 21; ++j) s += intervalFlux(j, cosz);
    return 1.0E-19 * s;
}

}  // namespace solartable
