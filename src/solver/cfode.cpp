// CFODE: the Nordsieck coefficients and error-test constants of the Adams and BDF methods.
#include "input/routine.hpp"
#include "solver/solver.hpp"

namespace kivo {

namespace {

// Adams-Moulton, orders 1 to 12: from p(x) = (x+1)(x+2)...(x+q-1) and its integrals over [-1, 0].
void adams(ElcoTable& ELCO, TescoTable& TESCO) {
    Arr1<float, 13, "PC"> PC;
    ELCO(1, 1) = 1.0f;
    ELCO(2, 1) = 1.0f;
    TESCO(1, 1) = 0.0f;
    TESCO(2, 1) = 2.0f;
    TESCO(1, 2) = 1.0f;
    TESCO(3, 12) = 0.0f;
    PC(1) = 1.0f;
    float rqfac = 1.0f;
    for (int nq = 2; nq <= 12; ++nq) {
        const float rq1fac = rqfac;
        rqfac = rqfac / static_cast<float>(nq);
        const int nqm1 = nq - 1;
        const float fnqm1 = static_cast<float>(nqm1);
        const int nqp1 = nq + 1;
        // p(x) := p(x) * (x + q - 1)
        PC(nq) = 0.0f;
        for (int ib = 1; ib <= nqm1; ++ib) {
            const int i = nqp1 - ib;
            PC(i) = PC(i - 1) + fnqm1 * PC(i);
        }
        PC(1) = fnqm1 * PC(1);
        // Integrals over [-1, 0] of p(x) and x p(x).
        float pint = PC(1);
        float xpin = PC(1) / 2.0f;
        float tsign = 1.0f;
        for (int i = 2; i <= nq; ++i) {
            tsign = -tsign;
            pint = pint + tsign * PC(i) / static_cast<float>(i);
            xpin = xpin + tsign * PC(i) / static_cast<float>(i + 1);
        }
        ELCO(1, nq) = pint * rq1fac;
        ELCO(2, nq) = 1.0f;
        for (int i = 2; i <= nq; ++i) ELCO(i + 1, nq) = rq1fac * PC(i) / static_cast<float>(i);
        const float agamq = rqfac * xpin;
        const float ragq = 1.0f / agamq;
        TESCO(2, nq) = ragq;
        if (nq < 12) TESCO(1, nqp1) = ragq * rqfac / static_cast<float>(nqp1);
        TESCO(3, nqm1) = ragq;
    }
}

// BDF, orders 1 to 5: from (x+1)(x+2)...(x+q), normalised so that EL(2) = 1.
void bdf(ElcoTable& ELCO, TescoTable& TESCO) {
    Arr1<float, 13, "PC"> PC;
    PC(1) = 1.0f;
    float rq1fac = 1.0f;
    for (int nq = 1; nq <= 5; ++nq) {
        const float fnq = static_cast<float>(nq);
        const int nqp1 = nq + 1;
        // p(x) := p(x) * (x + q)
        PC(nqp1) = 0.0f;
        for (int ib = 1; ib <= nq; ++ib) {
            const int i = nq + 2 - ib;
            PC(i) = PC(i - 1) + fnq * PC(i);
        }
        PC(1) = fnq * PC(1);
        for (int i = 1; i <= nqp1; ++i) ELCO(i, nq) = PC(i) / PC(2);
        ELCO(2, nq) = 1.0f;
        TESCO(1, nq) = rq1fac;
        TESCO(2, nq) = static_cast<float>(nqp1) / ELCO(1, nq);
        TESCO(3, nq) = static_cast<float>(nq + 2) / ELCO(1, nq);
        rq1fac = rq1fac / fnq;
    }
}

}  // namespace

void CFODE(int METH, ElcoTable& ELCO, TescoTable& TESCO) {
    KIVO_ROUTINE("CFODE");
    if (METH == 1) {
        adams(ELCO, TESCO);
    } else {
        bdf(ELCO, TESCO);
    }
}

}  // namespace kivo
