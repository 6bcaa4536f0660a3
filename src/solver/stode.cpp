// STODE: one step of the variable-order, variable-step method in Nordsieck form.
//
// A step predicts the history, corrects it by functional or chord iteration, tests the local
// error and chooses the next step size and order. Failures retract the prediction and retry with
// a smaller step (and, after repeated error-test failures, at order 1); KFLAG reports the outcome.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

#include "input/routine.hpp"
#include "solver/solver.hpp"

namespace kivo {

using solver::Mat1;
using solver::Vec1;

namespace {

// What the step does next: rescale the history by RH (letting HMIN limit RH or not), or predict.
enum class Next { Rescale, RescaleAsAsked, Predict };

// EL, NQNYH, RC, EL0 and CONIT for the current order NQ.
void takeOrderCoefficients(SolverState& S, int nyh) {
    for (int i = 1; i <= S.L; ++i) S.EL(i) = S.ELCO(i, S.NQ);
    S.NQNYH = static_cast<std::int16_t>(S.NQ * nyh);
    S.RC = S.RC * S.EL(1) / S.EL0;
    S.EL0 = S.EL(1);
    S.CONIT = 0.5f / static_cast<float>(S.NQ + 2);
}

// Multiplies the history by the Pascal triangle matrix (sign +1, the prediction) or by its
// inverse (sign -1, taking a rejected prediction back). The passes reach from YH1(1) to
// YH1(NQNYH + NYH), one checked region.
void shiftHistory(const SolverState& S, Vec1<float> YH1, int nyh, float sign) {
    const std::span<float> h = YH1.head(S.NQNYH + nyh).span();
    const std::size_t step = static_cast<std::size_t>(nyh);
    std::size_t i1 = static_cast<std::size_t>(S.NQNYH);
    for (int jb = 1; jb <= S.NQ; ++jb) {
        i1 -= step;
        for (std::size_t i = i1; i < static_cast<std::size_t>(S.NQNYH); ++i) h[i] = h[i] + sign * h[i + step];
    }
}

}  // namespace

void STODE(Vec1<float> Y, Mat1<float> YH, Vec1<float> EWT, Vec1<float> SAVF, Vec1<float> ACOR,
           Vec1<float> WM, Vec1<std::int16_t> IWM, std::span<float> PMAT) {
    KIVO_ROUTINE("STODE");
    SolverState& S = solverState();
    const int n = S.N;
    const int nyh = YH.rows();
    const Vec1<float> YH1 = YH.flat();
    auto column = [&](int j) { return YH.column(j, n); };

    S.KFLAG = 0;
    const float told = S.TN;
    int ncf = 0;
    S.IERPJ = 0;
    S.IERSL = 0;
    S.JCUR = 0;
    S.ICF = 0;
    float rh = 1.0f;
    float del = 0.0f;
    float delp = 0.0f;
    // False once a step has succeeded: a rescale then ends the step instead of redoing it.
    bool redo = true;
    Next next = Next::Predict;

    // Ends the call: ACOR scaled to the weights' measure after a success, HOLD and JSTART set.
    auto finish = [&](bool success) {
        if (success) {
            const float r = 1.0f / S.TESCO(2, S.NQU);
            for (int i = 1; i <= n; ++i) ACOR(i) = ACOR(i) * r;
        }
        S.HOLD = S.H;
        S.JSTART = 1;
    };
    // A new H asked for by the caller (JSTART -2, or -1 with H changed).
    auto askedStepChange = [&]() {
        if (S.H == S.HOLD) return Next::Predict;
        rh = S.H / S.HOLD;
        S.H = S.HOLD;
        redo = true;
        return Next::RescaleAsAsked;
    };

    if (S.JSTART == 0) {
        S.LMAX = static_cast<std::int16_t>(S.MAXORD + 1);
        S.NQ = 1;
        S.L = 2;
        S.IALTH = 2;
        S.RMAX = 10000.0f;
        S.RC = 0.0f;
        S.EL0 = 1.0f;
        S.CRATE = 0.7f;
        S.HOLD = S.H;
        S.MEO = S.METH;
        S.NSLP = 0;
        S.IPUP = S.MITER;
        CFODE(S.METH, S.ELCO, S.TESCO);
        takeOrderCoefficients(S, nyh);
    } else if (S.JSTART == -1) {
        // Changed inputs: a new order limit, method or step size.
        S.IPUP = S.MITER;
        S.LMAX = static_cast<std::int16_t>(S.MAXORD + 1);
        if (S.IALTH == 1) S.IALTH = 2;
        const bool lowerOrder = S.NQ > S.MAXORD;
        if (S.METH != S.MEO) {
            CFODE(S.METH, S.ELCO, S.TESCO);
            S.MEO = S.METH;
            if (!lowerOrder) {
                S.IALTH = S.L;
                takeOrderCoefficients(S, nyh);
            }
        }
        if (lowerOrder) {
            // SAVF holds the column beyond the new limit, which LSODE saved before the layout shrank.
            S.NQ = S.MAXORD;
            S.L = S.LMAX;
            takeOrderCoefficients(S, nyh);
            const float ddn = VNORM(n, SAVF, EWT) / S.TESCO(1, S.L);
            const float exdn = 1.0f / static_cast<float>(S.L);
            const float rhdn = 1.0f / (1.3f * std::pow(ddn, exdn) + 0.0000013f);
            rh = std::min(rhdn, 1.0f);
            redo = true;
            if (S.H == S.HOLD) {
                next = Next::Rescale;
            } else {
                rh = std::min(rh, std::fabs(S.H / S.HOLD));
                S.H = S.HOLD;
                next = Next::RescaleAsAsked;
            }
        } else {
            next = askedStepChange();
        }
    } else if (S.JSTART == -2) {
        next = askedStepChange();
    }

    for (;;) {
        if (next != Next::Predict) {
            if (next == Next::Rescale) rh = std::max(rh, S.HMIN / std::fabs(S.H));
            rh = std::min(rh, S.RMAX);
            rh = rh / std::max(1.0f, std::fabs(S.H) * S.HMXI * rh);
            float r = 1.0f;
            for (int j = 2; j <= S.L; ++j) {
                r = r * rh;
                for (int i = 1; i <= n; ++i) YH(i, j) = YH(i, j) * r;
            }
            S.H = S.H * rh;
            S.RC = S.RC * rh;
            S.IALTH = S.L;
            if (!redo) {
                S.RMAX = 10.0f;
                finish(true);
                return;
            }
        }

        // Prediction; a new iteration matrix when h*l0 has moved too far or it has grown old.
        if (std::fabs(S.RC - 1.0f) > S.CCMAX) S.IPUP = S.MITER;
        if (static_cast<std::int16_t>(S.NST - S.NSLP) >= S.MSBP) S.IPUP = S.MITER;
        S.TN = S.TN + S.H;
        shiftHistory(S, YH1, nyh, 1.0f);

        // Corrector, restarted once with a fresh matrix when an old one fails to converge.
        int m = 0;
        bool converged = false;
        for (;;) {
            m = 0;
            for (int i = 1; i <= n; ++i) Y(i) = YH(i, 1);
            solver::evaluateRhs(S.TN, SAVF);
            solver::add16(S.NFE, 1);
            if (S.IPUP > 0) {
                S.IPUP = 0;
                S.RC = 1.0f;
                S.NSLP = S.NST;
                S.CRATE = 0.7f;
                PREPJ(Y, EWT, ACOR, SAVF, WM, IWM, PMAT);
                if (S.IERPJ != 0) break;
            }
            for (int i = 1; i <= n; ++i) ACOR(i) = 0.0f;
            bool freshMatrix = false;
            for (;;) {
                if (S.MITER == 0) {
                    for (int i = 1; i <= n; ++i) {
                        SAVF(i) = S.H * SAVF(i) - YH(i, 2);
                        Y(i) = SAVF(i) - ACOR(i);
                    }
                    del = VNORM(n, Y, EWT);
                    for (int i = 1; i <= n; ++i) {
                        Y(i) = YH(i, 1) + S.EL(1) * SAVF(i);
                        ACOR(i) = SAVF(i);
                    }
                } else {
                    for (int i = 1; i <= n; ++i) Y(i) = S.H * SAVF(i) - (YH(i, 2) + ACOR(i));
                    SOLSY(PMAT, IWM, Y);
                    del = VNORM(n, Y, EWT);
                    for (int i = 1; i <= n; ++i) {
                        ACOR(i) = ACOR(i) + Y(i);
                        Y(i) = YH(i, 1) + S.EL(1) * ACOR(i);
                    }
                }
                if (m != 0) S.CRATE = std::max(0.2f * S.CRATE, del / delp);
                const float dcon = del * std::min(1.0f, 1.5f * S.CRATE) / (S.TESCO(2, S.NQ) * S.CONIT);
                if (dcon <= 1.0f) {
                    converged = true;
                    break;
                }
                ++m;
                if (m == S.MAXCOR || (m >= 2 && del > 2.0f * delp)) {
                    if (S.MITER != 0 && S.JCUR != 1) {
                        S.ICF = 1;
                        S.IPUP = S.MITER;
                        freshMatrix = true;
                    }
                    break;
                }
                delp = del;
                solver::evaluateRhs(S.TN, SAVF);
                solver::add16(S.NFE, 1);
            }
            if (!freshMatrix) break;
        }

        if (!converged) {
            S.ICF = 2;
            ++ncf;
            S.RMAX = 2.0f;
            S.TN = told;
            shiftHistory(S, YH1, nyh, -1.0f);
            if (std::fabs(S.H) <= S.HMIN * 1.00001f || ncf == S.MXNCF) {
                S.KFLAG = -2;
                finish(false);
                return;
            }
            rh = 0.25f;
            S.IPUP = S.MITER;
            redo = true;
            next = Next::Rescale;
            continue;
        }

        // Local error test.
        S.JCUR = 0;
        const float dsm = (m == 0) ? del / S.TESCO(2, S.NQ) : VNORM(n, ACOR, EWT) / S.TESCO(2, S.NQ);
        float rhup = 0.0f;
        if (dsm <= 1.0f) {
            S.KFLAG = 0;
            redo = false;
            solver::add16(S.NST, 1);
            S.HU = S.H;
            S.NQU = S.NQ;
            const std::span<const float> acor = ACOR.head(n).span();
            for (int j = 1; j <= S.L; ++j) {
                const std::span<float> col = column(j).span();
                const float el = S.EL(j);
                for (std::size_t i = 0; i < col.size(); ++i) col[i] = col[i] + el * acor[i];
            }
            solver::add16(S.IALTH, -1);
            if (S.IALTH != 0) {
                // The step before an order change keeps ACOR for the estimate of the next order.
                if (S.IALTH == 1 && S.L != S.LMAX)
                    for (int i = 1; i <= n; ++i) YH(i, S.LMAX) = ACOR(i);
                finish(true);
                return;
            }
            if (S.L != S.LMAX) {
                for (int i = 1; i <= n; ++i) SAVF(i) = ACOR(i) - YH(i, S.LMAX);
                const float dup = VNORM(n, SAVF, EWT) / S.TESCO(3, S.NQ);
                const float exup = 1.0f / static_cast<float>(S.L + 1);
                rhup = 1.0f / (1.4f * std::pow(dup, exup) + 0.0000014f);
            }
        } else {
            solver::add16(S.KFLAG, -1);
            S.TN = told;
            shiftHistory(S, YH1, nyh, -1.0f);
            S.RMAX = 2.0f;
            if (std::fabs(S.H) <= S.HMIN * 1.00001f) {
                S.KFLAG = -1;
                finish(false);
                return;
            }
            if (S.KFLAG <= -3) {
                // Repeated failures: the history is no longer trusted; restart at order 1 from
                // a fresh derivative with a step at most a tenth of the last.
                if (S.KFLAG == -10) {
                    S.KFLAG = -1;
                    finish(false);
                    return;
                }
                rh = std::max(S.HMIN / std::fabs(S.H), 0.1f);
                S.H = S.H * rh;
                for (int i = 1; i <= n; ++i) Y(i) = YH(i, 1);
                solver::evaluateRhs(S.TN, SAVF);
                solver::add16(S.NFE, 1);
                for (int i = 1; i <= n; ++i) YH(i, 2) = S.H * SAVF(i);
                S.IPUP = S.MITER;
                S.IALTH = 5;
                if (S.NQ != 1) {
                    S.NQ = 1;
                    S.L = 2;
                    takeOrderCoefficients(S, nyh);
                }
                next = Next::Predict;
                continue;
            }
            redo = true;
        }

        // Step ratios for the same order, one lower and one higher; the largest wins.
        const float exsm = 1.0f / static_cast<float>(S.L);
        const float rhsm = 1.0f / (1.2f * std::pow(dsm, exsm) + 0.0000012f);
        float rhdn = 0.0f;
        if (S.NQ != 1) {
            const float ddn = VNORM(n, column(S.L), EWT) / S.TESCO(1, S.NQ);
            const float exdn = 1.0f / static_cast<float>(S.NQ);
            rhdn = 1.0f / (1.3f * std::pow(ddn, exdn) + 0.0000013f);
        }
        int newq = S.NQ;
        if (rhsm < rhup && rhup > rhdn) {
            newq = S.L;
            rh = rhup;
            if (rh < 1.1f) {
                S.IALTH = 3;
                finish(true);
                return;
            }
            const float r = S.EL(S.L) / static_cast<float>(S.L);
            for (int i = 1; i <= n; ++i) YH(i, newq + 1) = ACOR(i) * r;
        } else {
            if (rhsm >= rhdn) {
                rh = rhsm;
            } else {
                newq = S.NQ - 1;
                rh = rhdn;
                if (S.KFLAG < 0 && rh > 1.0f) rh = 1.0f;
            }
            if (S.KFLAG == 0 && rh < 1.1f) {
                S.IALTH = 3;
                finish(true);
                return;
            }
            if (S.KFLAG <= -2) rh = std::min(rh, 0.2f);
        }
        if (newq != S.NQ) {
            S.NQ = static_cast<std::int16_t>(newq);
            S.L = static_cast<std::int16_t>(newq + 1);
            takeOrderCoefficients(S, nyh);
        }
        next = Next::Rescale;
    }
}

}  // namespace kivo
