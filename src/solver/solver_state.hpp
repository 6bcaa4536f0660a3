// The stiff solver's state between calls, kept at the front of the integration record.
//
// The counters NST, NFE and NJE come first because the driver's progress line reads them. They
// are 16-bit, as in the records, and wrap around modulo 2^16; the solver compares step counts only
// through 16-bit differences, so its step limits keep working across a wrap.
#pragma once

#include <cstdint>

#include "input/array.hpp"

namespace kivo {

using ElcoTable = Arr2<float, 13, 12, "ELCO">;    // EL of every order, column q for order q
using TescoTable = Arr2<float, 3, 12, "TESCO">;  // error-test constants of every order

struct SolverState {
    std::int16_t NEQ = 0;  // equations (the active species)
    std::int16_t NST = 0;  // steps taken
    std::int16_t NFE = 0;  // right-hand-side evaluations
    std::int16_t NJE = 0;  // iteration-matrix evaluations

    // Coefficients of the step.
    float CONIT = 0;
    float CRATE = 0;
    Arr1<float, 13, "EL"> EL;
    ElcoTable ELCO;
    float HOLD = 0;
    float RMAX = 0;
    TescoTable TESCO;

    float CCMAX = 0;
    float EL0 = 0;
    float H = 0;
    float HMIN = 0;
    float HMXI = 0;
    float HU = 0;
    float RC = 0;
    float TN = 0;
    float UROUND = 0;

    std::int16_t ILLIN = 0;  // consecutive illegal calls
    std::int16_t INIT = 0;   // 1 once a first call has taken a step
    // Positions of the work-array regions (RWORK for all but LIWM, which indexes IWORK).
    std::int16_t LYH = 0;
    std::int16_t LEWT = 0;
    std::int16_t LACOR = 0;
    std::int16_t LSAVF = 0;
    std::int16_t LWM = 0;
    std::int16_t LIWM = 0;
    std::int16_t MXSTEP = 0;
    std::int16_t MXHNIL = 0;
    std::int16_t NHNIL = 0;
    std::int16_t NTREP = 0;  // consecutive first calls with TOUT = T
    std::int16_t NSLAST = 0;
    std::int16_t NYH = 0;
    std::int16_t IALTH = 0;
    std::int16_t IPUP = 0;
    std::int16_t LMAX = 0;
    std::int16_t MEO = 0;
    std::int16_t NQNYH = 0;
    std::int16_t NSLP = 0;
    std::int16_t ICF = 0;
    std::int16_t IERPJ = 0;
    std::int16_t IERSL = 0;
    std::int16_t JCUR = 0;
    std::int16_t JSTART = 0;
    std::int16_t KFLAG = 0;
    std::int16_t L = 0;
    std::int16_t METH = 0;
    std::int16_t MITER = 0;
    std::int16_t MAXORD = 0;
    std::int16_t MAXCOR = 0;
    std::int16_t MSBP = 0;
    std::int16_t MXNCF = 0;
    std::int16_t NQ = 0;
    std::int16_t NQU = 0;
    std::int16_t N = 0;
};

}  // namespace kivo
