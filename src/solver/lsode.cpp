// LSODE: the solver's driver: call checks, start of a problem, continuation, step loop and returns.
//
// After every accepted step small and negative components are cleared from the history, then the
// post-step hook is called. Illegal calls return -(600 + n) and stop the program when they keep
// coming, as first calls with TOUT = T do.
#include <algorithm>
#include <cmath>

#include "input/routine.hpp"
#include "input/stop.hpp"
#include "solver/solver.hpp"

namespace kivo {

using solver::add16;
using solver::Mat1;
using solver::Vec1;

namespace {

int methodMaxOrder(int meth) { return meth == 1 ? MAXORD_ADAMS : MAXORD_BDF; }
constexpr int kClipColumns = 5;
// A phase returns kGoOn to carry on, kDone when the call is complete, or an illegal-input number.
constexpr int kGoOn = 0;
constexpr int kDone = -1;

struct Call {
    SolverState& S;
    Vec1<float> Y;
    float& T;
    float TOUT;
    int ITOL;
    Vec1<const float> RTOL;
    Vec1<const float> ATOL;
    int ITASK;
    std::int16_t& ISTATE;
    int IOPT;
    Vec1<float> RW;
    int LRW;
    Vec1<std::int16_t> IW;
    int LIW;
    int MF;
    std::span<float> PMAT;
    float TCRIT = 0.0f;
    bool IHIT = false;

    Mat1<float> YH() const { return Mat1<float>(RW.sub("YH", S.LYH, S.LWM - S.LYH), S.NYH); }
    Vec1<float> YH1() const { return YH().column(1, S.N); }
    Vec1<float> WM() const { return RW.sub("WM", S.LWM, S.LEWT - S.LWM); }
    Vec1<float> EWT() const { return RW.sub("EWT", S.LEWT, S.N); }
    Vec1<float> SAVF() const { return RW.sub("SAVF", S.LSAVF, S.N); }
    Vec1<float> ACOR() const { return RW.sub("ACOR", S.LACOR, S.N); }
};

// An output for IWORK; a required length beyond 16 bits is shown as 32767.
std::int16_t to16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// The optional outputs, set on every normal return.
int normalReturn(Call& c) {
    SolverState& S = c.S;
    S.ILLIN = 0;
    c.RW(RW_HU) = S.HU;
    c.RW(RW_H) = S.H;
    c.RW(RW_TN) = S.TN;
    c.IW(IW_NST) = S.NST;
    c.IW(IW_NFE) = S.NFE;
    c.IW(IW_NJE) = S.NJE;
    c.IW(IW_NQU) = S.NQU;
    c.IW(IW_NQ) = S.NQ;
    return kDone;
}

// Success with Y already interpolated to T.
int succeed(Call& c) {
    c.ISTATE = istate::OK;
    return normalReturn(c);
}

// Success at the last step: Y from the history, T at TN, or at TCRIT when it was hit.
int succeedAtStep(Call& c) {
    Vec1<float> yh1 = c.YH1();
    for (int i = 1; i <= c.S.N; ++i) c.Y(i) = yh1(i);
    c.T = c.S.TN;
    if ((c.ITASK == 4 || c.ITASK == 5) && c.IHIT) c.T = c.TCRIT;
    return succeed(c);
}

// Success at TOUT, interpolated; false when TOUT lies outside the last step.
bool interpolateToTout(Call& c) {
    std::int16_t iflag = 0;
    INTDY(c.TOUT, 0, c.YH(), c.Y, iflag);
    if (iflag != 0) return false;
    c.T = c.TOUT;
    return true;
}

// A run failure: Y and T at the last accepted step.
int fail(Call& c, std::int16_t code) {
    SolverState& S = c.S;
    if (code == istate::ERROR_TEST || code == istate::CONVERGENCE) {
        Vec1<float> acor = c.ACOR();
        Vec1<float> ewt = c.EWT();
        float big = 0.0f;
        int imxer = 1;
        for (int i = 1; i <= S.N; ++i) {
            const float size = std::fabs(acor(i) * ewt(i));
            if (big < size) {
                big = size;
                imxer = i;
            }
        }
        c.IW(IW_IMXER) = to16(imxer);
    }
    Vec1<float> yh1 = c.YH1();
    for (int i = 1; i <= S.N; ++i) c.Y(i) = yh1(i);
    c.T = S.TN;
    c.ISTATE = code;
    return normalReturn(c);
}

// Optional inputs, work-array layout and tolerances of a first or ISTATE 3 call. Nothing is kept
// unless every check passes, so an illegal call leaves the problem as it was.
int checkInputs(Call& c, float& h0) {
    SolverState& S = c.S;
    if (S.NEQ <= 0) return 604;
    if (c.ISTATE == 3 && S.NEQ > S.NYH) return 605;
    const int n = S.NEQ;
    if (c.ITOL < 1 || c.ITOL > 4) return 606;
    if (c.IOPT < 0 || c.IOPT > 1) return 607;
    const int meth = c.MF / 10;
    const int miter = c.MF - 10 * meth;
    if (meth < 1 || meth > 2) return 608;
    if (miter < 0 || miter > 2) return 608;

    int maxord = methodMaxOrder(meth);
    int mxstep = MXSTEP_DEFAULT;
    int mxhnil = MXHNIL_DEFAULT;
    float hmxi = 0.0f;
    float hmin = 0.0f;
    h0 = 0.0f;
    if (c.IOPT == 1) {
        maxord = c.IW(IW_MAXORD);
        if (maxord < 0) return 611;
        if (maxord == 0) maxord = 100;
        maxord = std::min(maxord, methodMaxOrder(meth));
        mxstep = c.IW(IW_MXSTEP);
        if (mxstep < 0) return 612;
        if (mxstep == 0) mxstep = MXSTEP_DEFAULT;
        mxhnil = c.IW(IW_MXHNIL);
        if (mxhnil < 0) return 613;
        if (mxhnil == 0) mxhnil = MXHNIL_DEFAULT;
        if (c.ISTATE == 1) {
            h0 = c.RW(RW_H0);
            if ((c.TOUT - c.T) * h0 < 0.0f) return 614;
        }
        const float hmax = c.RW(RW_HMAX);
        if (hmax < 0.0f) return 615;
        if (hmax > 0.0f) hmxi = 1.0f / hmax;
        hmin = c.RW(RW_HMIN);
        if (hmin < 0.0f) return 616;
    }

    // RWORK: history from RW_YH, then WM (2 reals for a matrix method), EWT, SAVF, ACOR.
    const int nyh = (c.ISTATE == 1) ? n : S.NYH;
    const int lyh = RW_YH;
    const int lwm = lyh + (maxord + 1) * nyh;
    const int lenwm = (miter == 0) ? 0 : 2;
    const int lewt = lwm + lenwm;
    const int lsavf = lewt + n;
    const int lacor = lsavf + n;
    const int lenrw = lacor + n - 1;
    const int leniw = (miter == 0) ? 20 : 20 + n;
    c.IW(IW_LENRW) = to16(lenrw);
    c.IW(IW_LENIW) = to16(leniw);
    if (lenrw > c.LRW) return 617;
    if (leniw > c.LIW) return 618;

    float rtoli = c.RTOL(1);
    float atoli = c.ATOL(1);
    for (int i = 1; i <= n; ++i) {
        if (c.ITOL >= 3) rtoli = c.RTOL(i);
        if (c.ITOL == 2 || c.ITOL == 4) atoli = c.ATOL(i);
        if (rtoli < 0.0f) return 619;
        if (atoli < 0.0f) return 620;
    }

    S.N = static_cast<std::int16_t>(n);
    S.METH = static_cast<std::int16_t>(meth);
    S.MITER = static_cast<std::int16_t>(miter);
    S.MAXORD = static_cast<std::int16_t>(maxord);
    S.MXSTEP = static_cast<std::int16_t>(mxstep);
    S.MXHNIL = static_cast<std::int16_t>(mxhnil);
    S.HMXI = hmxi;
    S.HMIN = hmin;
    S.NYH = static_cast<std::int16_t>(nyh);
    S.LYH = static_cast<std::int16_t>(lyh);
    S.LWM = static_cast<std::int16_t>(lwm);
    S.LEWT = static_cast<std::int16_t>(lewt);
    S.LSAVF = static_cast<std::int16_t>(lsavf);
    S.LACOR = static_cast<std::int16_t>(lacor);
    S.LIWM = 1;
    return kGoOn;
}

// ISTATE 3: let STODE take the new inputs.
void takeChangedInputs(Call& c) {
    SolverState& S = c.S;
    S.JSTART = -1;
    if (S.NQ > S.MAXORD) {
        // The order must drop: the history column beyond the new limit now starts where WM does;
        // STODE estimates the lower order's step from it in SAVF.
        for (int i = 1; i <= S.N; ++i) c.RW(i + S.LSAVF - 1) = c.RW(i + S.LWM - 1);
    }
    if (S.MITER > 0) c.RW(S.LWM) = std::sqrt(S.UROUND);
    if (S.N != S.NYH) {
        // Fewer equations: clear the unused history so that no stale value is read.
        const int i1 = S.LYH + S.L * S.NYH;
        const int i2 = S.LYH + (S.MAXORD + 1) * S.NYH - 1;
        for (int i = i1; i <= i2; ++i) c.RW(i) = 0.0f;
    }
}

// ISTATE 1: a new problem at order 1 with the first step H0 (given, or computed from the
// tolerances, the distance to TOUT and the initial derivative).
int startProblem(Call& c, float h0) {
    SolverState& S = c.S;
    S.UROUND = R1MACH(4);
    S.TN = c.T;
    if (c.ITASK == 4 || c.ITASK == 5) {
        c.TCRIT = c.RW(RW_TCRIT);
        if ((c.TCRIT - c.TOUT) * (c.TOUT - c.T) < 0.0f) return 625;
        if (h0 != 0.0f && (c.T + h0 - c.TCRIT) * h0 > 0.0f) h0 = c.TCRIT - c.T;
    }
    S.JSTART = 0;
    if (S.MITER > 0) c.RW(S.LWM) = std::sqrt(S.UROUND);
    S.NHNIL = 0;
    S.NST = 0;
    S.NJE = 0;
    S.NSLAST = 0;
    S.HU = 0.0f;
    S.NQU = 0;
    S.CCMAX = 0.3f;
    S.MAXCOR = 3;
    S.MSBP = 20;
    S.MXNCF = 10;

    const Mat1<float> yh = c.YH();
    const Vec1<float> f0 = yh.column(2, S.N);
    solver::evaluateRhs(c.T, f0);
    S.NFE = 1;
    for (int i = 1; i <= S.N; ++i) yh(i, 1) = c.Y(i);
    S.NQ = 1;
    S.H = 1.0f;
    const Vec1<float> ewt = c.EWT();
    EWSET(S.N, c.ITOL, c.RTOL, c.ATOL, c.YH1(), ewt);
    for (int i = 1; i <= S.N; ++i) {
        if (ewt(i) <= 0.0f) return 621;
        ewt(i) = 1.0f / ewt(i);
    }

    if (h0 == 0.0f) {
        const float tdist = std::fabs(c.TOUT - c.T);
        const float w0 = std::max(std::fabs(c.T), std::fabs(c.TOUT));
        if (tdist < 2.0f * S.UROUND * w0) return 622;
        float tol = c.RTOL(1);
        if (c.ITOL > 2)
            for (int i = 1; i <= S.N; ++i) tol = std::max(tol, c.RTOL(i));
        if (tol <= 0.0f) {
            float atoli = c.ATOL(1);
            for (int i = 1; i <= S.N; ++i) {
                if (c.ITOL == 2 || c.ITOL == 4) atoli = c.ATOL(i);
                const float ayi = std::fabs(c.Y(i));
                if (ayi != 0.0f) tol = std::max(tol, atoli / ayi);
            }
        }
        tol = std::max(tol, 100.0f * S.UROUND);
        tol = std::min(tol, 0.001f);
        float sum = VNORM(S.N, f0, ewt);
        sum = 1.0f / (tol * w0 * w0) + tol * (sum * sum);
        h0 = 1.0f / std::sqrt(sum);
        h0 = std::min(h0, tdist);
        h0 = std::copysign(h0, c.TOUT - c.T);
    }
    const float rh = std::fabs(h0) * S.HMXI;
    if (rh > 1.0f) h0 = h0 / rh;
    S.H = h0;
    for (int i = 1; i <= S.N; ++i) f0(i) = h0 * f0(i);
    return kGoOn;
}

// Near TCRIT: done when TN has hit it, else shorten H so that the next step ends on it.
int approachTcrit(Call& c, bool rescale) {
    SolverState& S = c.S;
    const float hmx = std::fabs(S.TN) + std::fabs(S.H);
    c.IHIT = std::fabs(S.TN - c.TCRIT) <= 100.0f * S.UROUND * hmx;
    if (c.IHIT) return succeedAtStep(c);
    const float tnext = S.TN + S.H * (1.0f + 4.0f * S.UROUND);
    if ((tnext - c.TCRIT) * S.H <= 0.0f) return kGoOn;
    S.H = (c.TCRIT - S.TN) * (1.0f - 4.0f * S.UROUND);
    if (rescale) S.JSTART = -2;
    return kGoOn;
}

// ISTATE 2 or 3: the ITASK tests before any new step.
int beforeStepping(Call& c) {
    SolverState& S = c.S;
    S.NSLAST = S.NST;
    switch (c.ITASK) {
    case 1:
        if ((S.TN - c.TOUT) * S.H < 0.0f) return kGoOn;
        if (!interpolateToTout(c)) return 627;
        return succeed(c);
    case 2:
        return kGoOn;
    case 3: {
        const float tp = S.TN - S.HU * (1.0f + 100.0f * S.UROUND);
        if ((tp - c.TOUT) * S.H > 0.0f) return 623;
        if ((S.TN - c.TOUT) * S.H < 0.0f) return kGoOn;
        return succeedAtStep(c);
    }
    case 4:
        c.TCRIT = c.RW(RW_TCRIT);
        if ((S.TN - c.TCRIT) * S.H > 0.0f) return 624;
        if ((c.TCRIT - c.TOUT) * S.H < 0.0f) return 625;
        if ((S.TN - c.TOUT) * S.H >= 0.0f) {
            if (!interpolateToTout(c)) return 627;
            return succeed(c);
        }
        return approachTcrit(c, c.ISTATE == 2);
    default:
        c.TCRIT = c.RW(RW_TCRIT);
        if ((S.TN - c.TCRIT) * S.H > 0.0f) return 624;
        return approachTcrit(c, c.ISTATE == 2);
    }
}

// Steps until the task is done or the run fails. The first call enters with its weights set.
int stepLoop(Call& c, bool weightsSet) {
    SolverState& S = c.S;
    for (;;) {
        if (!weightsSet) {
            if (static_cast<std::int16_t>(S.NST - S.NSLAST) >= S.MXSTEP) return fail(c, istate::MXSTEP_REACHED);
            const Vec1<float> ewt = c.EWT();
            EWSET(S.N, c.ITOL, c.RTOL, c.ATOL, c.YH1(), ewt);
            for (int i = 1; i <= S.N; ++i) {
                if (ewt(i) <= 0.0f) return fail(c, istate::WEIGHT_ZERO);
                ewt(i) = 1.0f / ewt(i);
            }
        }
        weightsSet = false;
        float tolsf = S.UROUND * VNORM(S.N, c.YH1(), c.EWT());
        if (tolsf > 1.0f) {
            tolsf = tolsf * 2.0f;
            c.RW(RW_TOLSF) = tolsf;
            if (S.NST == 0) return 626;
            return fail(c, istate::TOO_MUCH_ACCURACY);
        }

        STODE(c.Y, c.YH(), c.EWT(), c.SAVF(), c.ACOR(), c.WM(), c.IW, c.PMAT);
        if (S.KFLAG == -1) return fail(c, istate::ERROR_TEST);
        if (S.KFLAG == -2) return fail(c, istate::CONVERGENCE);
        S.INIT = 1;

        // Y itself keeps the last corrector iterate until the return copies or interpolates.
        const Mat1<float> yh = c.YH();
        clipSmallHistory(yh, std::min(kClipColumns, yh.cols()));
        solver::reportStep(S.TN, c.YH1());

        switch (c.ITASK) {
        case 1:
            if ((S.TN - c.TOUT) * S.H < 0.0f) continue;
            interpolateToTout(c);
            return succeed(c);
        case 2:
            return succeedAtStep(c);
        case 3:
            if ((S.TN - c.TOUT) * S.H >= 0.0f) return succeedAtStep(c);
            continue;
        case 4:
            if ((S.TN - c.TOUT) * S.H >= 0.0f) {
                interpolateToTout(c);
                return succeed(c);
            }
            if (approachTcrit(c, true) == kDone) return kDone;
            continue;
        default: {
            const float hmx = std::fabs(S.TN) + std::fabs(S.H);
            c.IHIT = std::fabs(S.TN - c.TCRIT) <= 100.0f * S.UROUND * hmx;
            return succeedAtStep(c);
        }
        }
    }
}

int lsode(Call& c) {
    SolverState& S = c.S;
    if (c.ISTATE < 1 || c.ISTATE > 3) return 601;
    if (c.ITASK < 1 || c.ITASK > 5) return 602;
    if (c.ISTATE == 1) {
        S.INIT = 0;
        if (c.TOUT == c.T) {
            add16(S.NTREP, 1);
            if (S.NTREP < MAX_TOUT_EQ_T_CALLS) return kDone;
            stopProgram(0, TEXT_INFINITE_LOOP);
        }
    } else if (S.INIT == 0) {
        return 603;
    }
    if (c.ISTATE == 2) {
        if (int e = beforeStepping(c); e != kGoOn) return e;
        return stepLoop(c, false);
    }
    S.NTREP = 0;
    float h0 = 0.0f;
    if (int e = checkInputs(c, h0); e != kGoOn) return e;
    if (c.ISTATE == 3) {
        takeChangedInputs(c);
        if (int e = beforeStepping(c); e != kGoOn) return e;
        return stepLoop(c, false);
    }
    if (int e = startProblem(c, h0); e != kGoOn) return e;
    return stepLoop(c, true);
}

}  // namespace

void clipSmallHistory(Mat1<float> YH, int columns) {
    for (int i = 1; i <= YH.rows(); ++i) {
        if (YH(i, 1) < CLIP_LIMIT)
            for (int j = 1; j <= columns; ++j) YH(i, j) = 0.0f;
    }
}

void LSODE(std::span<float> Y, float& T, float TOUT, std::int16_t ITOL, std::span<const float> RTOL,
           std::span<const float> ATOL, std::int16_t ITASK, std::int16_t& ISTATE, std::int16_t IOPT,
           std::span<float> RWORK, std::int16_t LRW, std::span<std::int16_t> IWORK, std::int16_t LIW,
           std::int16_t MF, std::span<float> PMAT) {
    KIVO_ROUTINE("LSODE");
    SolverState& S = solverState();
    Call c{S,     Vec1<float>("Y", Y), T,    TOUT, ITOL, Vec1<const float>("RTOL", RTOL),
           Vec1<const float>("ATOL", ATOL), ITASK, ISTATE, IOPT, Vec1<float>("RWORK", RWORK), LRW,
           Vec1<std::int16_t>("IWORK", IWORK), LIW, MF, PMAT};
    const int code = lsode(c);
    if (code == kDone) return;
    if (S.ILLIN == MAX_ILLEGAL_CALLS) stopProgram(0, TEXT_REPEATED_ILLEGAL);
    add16(S.ILLIN, 1);
    ISTATE = static_cast<std::int16_t>(-code);
}

}  // namespace kivo
