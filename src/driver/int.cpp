// INT: the integration of one calculation from T0 to TEND, interval by interval.
//
// The solver is called once for each interval that ends at an output time or at the end of a
// coefficient segment, whichever comes first, with a critical time that it never steps past: the
// segment end or TEND (in an optimisation run the next observation), so it never steps across a
// change of the coefficient slopes but may step beyond an ordinary output time and interpolate.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "driver/driver.hpp"
#include "input/array.hpp"
#include "input/channels.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/mechanism.hpp"
#include "model/model.hpp"
#include "model/records.hpp"
#include "optimisation/optimisation.hpp"
#include "solver/solver.hpp"

namespace kivo {
namespace {

constexpr std::int16_t ITOL_SCALAR = 1;  // one relative and one absolute tolerance for all
constexpr std::int16_t ITASK_TCRIT = 4;  // to TOUT, never past the critical time
constexpr std::int16_t FIRST_CALL = 1;
constexpr int RW_OPTIONAL_LAST = 10;  // RWORK(RW_H0) to here: the optional real inputs, all 0
constexpr float SNAP = 1.0E-6F;  // output times this close (relative) to a segment end or TEND move onto it
constexpr float LIGHT_STEP_MAX = 15.0F;  // minutes: the longest solver step under time-of-day light

// What INT keeps from one calculation to the next.
struct IntegrationControl {
    Arr1<float, MAXNEQ_MATRIX * MAXNEQ_MATRIX, "PMAT"> iterationMatrix;
    std::int16_t itol = ITOL_SCALAR;
    std::int16_t itask = ITASK_TCRIT;
    std::int16_t iopt = 1;
    float tout = 0.0F;
    bool progressShown = false;  // a calculation of this run has shown its progress line
};

IntegrationControl& control() {
    static IntegrationControl c;
    return c;
}

std::span<const float> activeSpecies(ModelData& md, const IntegrationState& is) { return md.X.slice(md.IACT1, is.NEQ); }

[[noreturn]] void badStartOrInterval(const RunControl& rc) {
    io::text(chan::LISTING).writeFree("ILLEGAL T0 =", rc.T0, ", OR DPRN =", rc.DPR, " IN INT.");
    stopProgram(0, "BAD T0 OR DPRN IN INT");
}

// An interval lost in the single-precision time would ask for the same output time for ever.
void requireProgress(const RunControl& rc, const ModelData& md) {
    if (rc.T < rc.TEND && md.TPRINT <= rc.T) badStartOrInterval(rc);
}

void callSolver(ProgramState& ps) {
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    IntegrationState& is = ps.integ;
    IntegrationControl& c = control();
    LSODE(md.X.slice(md.IACT1, is.NEQ), rc.T, c.tout, c.itol, std::span<const float>(&rc.EPS, 1), is.ATOL.all(),
          c.itask, rc.ISTATE, c.iopt, is.RWORK.all(), LRWORK, is.IWORK.all(), LIWORK, rc.MF, c.iterationMatrix.all());
}

}  // namespace

void resetIntegrationControl() { control() = IntegrationControl{}; }

void setFirstSolverCall() {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    IntegrationState& is = ps.integ;
    is.ATOL(1) = rc.EPS * rc.CMIN;
    rc.ISTATE = FIRST_CALL;
    for (int k = RW_H0; k <= RW_OPTIONAL_LAST; ++k) is.RWORK(k) = 0.0F;
    is.IWORK(IW_MAXORD) = 0;
    is.IWORK(IW_MXSTEP) = rc.MAXSTP;
    for (int k = IW_MXHNIL; k <= IW_NST; ++k) is.IWORK(k) = 0;
    is.IWORK(IW_NJE) = 0;
}

ColumnGroups mechanismColumnGroups() {
    const CompiledMechanism& m = compiledMechanism();
    return ColumnGroups{m.columnRowStart, m.columnRows, m.groupStart, m.groupColumns};
}

void INT() {
    KIVO_ROUTINE("INT");
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    IntegrationState& is = ps.integ;
    IntegrationControl& c = control();

    if (rc.T0 < 0.0F || rc.DPR <= 0.0F) badStartOrInterval(rc);
    KCONST();
    if (rc.OPTIMIZE) OPTSAV();

    rc.ABORT = false;
    rc.T = rc.T0;
    md.TPRINT = rc.T0;
    md.NPRINT = 1;
    is.RWORK(RW_TN) = rc.T0;
    // No evaluation takes this time, so the first one refreshes the time-dependent values.
    rc.TLAST = rc.TEND + rc.DPR;
    c.itol = ITOL_SCALAR;
    c.itask = ITASK_TCRIT;
    setFirstSolverCall();
    // Through a night the rates hardly change, so unbounded steps could grow past the next sunrise
    // unseen; a quarter of an hour keeps the solver in step with the sun.
    if (rc.VARYHV) is.RWORK(RW_HMAX) = LIGHT_STEP_MAX;
    c.iopt = 1;
    if (md.NVCO == 0) md.TNEXT = rc.TEND + rc.DPR;
    bindSolver(is, SolverHooks{[](float t, std::span<float> f) { DIFFUN(t, f); },
                               [](float t, std::span<const float> y) { NEWSTP(t, y); }, mechanismColumnGroups()});

    rc.FIRST = true;
    NEWST(rc.T, activeSpecies(md, is));
    if (rc.OPTIMIZE) {
        OPTSV1();
        is.RWORK(RW_TCRIT) = std::min(md.TPRINT, md.TNEXT);
    } else {
        if (!rc.MAXONLY) PRNTC();
        md.TPRINT = std::min(rc.T0 + rc.DPR, rc.TEND);
        is.RWORK(RW_TCRIT) = std::min(md.TNEXT, rc.TEND);
        requireProgress(rc, md);
    }
    rc.FIRST = false;
    if (rc.T0 >= rc.TEND) return;

    if (rc.SHOWT) {
        // The previous calculation's progress line stays on the screen.
        if (c.progressShown) io::console().writeFree();
        c.progressShown = true;
    }

    for (;;) {
        c.tout = std::min(md.TPRINT, md.TNEXT);
        callSolver(ps);
        if (rc.ISTATE < 2) rc.ABORT = true;
        c.iopt = 0;
        // A failed state must not go back to the solver: a failure at a segment end is output at once.
        if (c.tout == md.TNEXT && !rc.ABORT) {
            readCoefSegment();
            rc.TLAST = rc.TEND + rc.DPR;
            if (c.tout < md.TPRINT) {
                is.RWORK(RW_TCRIT) = rc.OPTIMIZE ? std::min(md.TNEXT, md.TPRINT) : std::min(md.TNEXT, rc.TEND);
                continue;
            }
        }

        // An output time, or the state the failed solver reached.
        ++md.NPRINT;
        NEWST(rc.T, activeSpecies(md, is));
        if (rc.OPTIMIZE) {
            OPTSV1();
            if (md.TPRINT > rc.TEND) break;
            is.RWORK(RW_TCRIT) = std::min(md.TPRINT, md.TNEXT);
        } else {
            if (!rc.MAXONLY) PRNTC();
            md.TPRINT = std::min(md.TPRINT + rc.DPR, rc.TEND);
            if (md.NVCO != 0 && std::fabs(md.TPRINT - md.TNEXT) / md.TPRINT <= SNAP) md.TPRINT = md.TNEXT;
            is.RWORK(RW_TCRIT) = std::min(md.TNEXT, rc.TEND);
        }
        if (std::fabs(md.TPRINT - rc.TEND) / rc.TEND <= SNAP) md.TPRINT = rc.TEND;

        if (rc.ABORT) {
            const char* failed = "(/,' INTEGRATION FAILED AT T =',1P,E11.3,',  KFLAG =',I5)";
            io::text(chan::LISTING).write(failed, rc.T, rc.ISTATE);
            io::console().write(failed, rc.T, rc.ISTATE);
            rc.TEND = rc.T;
            break;
        }
        if (rc.T >= rc.TEND) break;
        if (!rc.OPTIMIZE) requireProgress(rc, md);
    }

    if (rc.ECHO) {
        io::text(chan::LISTING).write("(/,' INTEGRATION COMPLETE:',I7,' INVERSIONS, AND',I7,' STEPS')", is.IWORK(IW_NJE),
                                is.IWORK(IW_NST));
    } else {
        io::text(chan::LISTING).write("(' ',10X,I5,' INVERSIONS AND',I7,' STEPS.')", is.IWORK(IW_NJE), is.IWORK(IW_NST));
    }
}

}  // namespace kivo
