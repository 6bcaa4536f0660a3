// The integrals of the reaction rates that the integration advances and the stored files read.
#pragma once

#include "input/array.hpp"
#include "model/records.hpp"

namespace kivo {

// Reaction j's rate integrated from the start of the calculation (or of its ".CONT" chain).
struct RateIntegrals {
    Arr1<float, MAXRXN, "RSUM"> RSUM;        // running integral at the last integration point
    Arr1<float, MAXRXN, "RINTOUT"> RINTOUT;  // its value at the current output time
    Arr1<float, MAXRXN, "RPREV"> RPREV;      // the rate at the last integration point
};

inline RateIntegrals& rateIntegrals() {
    static RateIntegrals r;
    return r;
}

// Back to the program-start state (all zero), for tests that start a program afresh.
inline void resetRateIntegrals() { rateIntegrals() = RateIntegrals{}; }

}  // namespace kivo
