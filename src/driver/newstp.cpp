// NEWSTP and NEWST: the hook after every solver step and its output-time entry.
//
// The solver integrates only the active species; the buildup species and the integrated reaction
// rates follow its accepted steps here by the trapezoid rule. At an output time that lies behind
// the last step (the solver stepped beyond it and interpolated back), their values are
// interpolated back as well, and the step-wise sums go on from the last step.
#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/driver.hpp"
#include "driver/rate_integrals.hpp"
#include "input/array.hpp"
#include "input/channels.hpp"
#include "input/helpers.hpp"
#include "input/routine.hpp"
#include "model/channel_roles.hpp"
#include "model/model.hpp"
#include "model/records.hpp"

namespace kivo {
namespace {


enum class Mode { Step, Output };

// Element i (from 1) of the solver's solution.
float element(std::span<const float> Y, int i) {
    if (i < 1 || static_cast<std::size_t>(i) > Y.size()) boundsFault("Y", i, static_cast<long>(Y.size()));
    return Y[static_cast<std::size_t>(i - 1)];
}

void progressLine(float T, std::span<const float> Y) {
    const ProgramState& ps = state();
    const float minutes = SECNDS(ps.run.CALCSTART) / 60.0F;
    // A model with fewer than three active species shows 0.0 in the places it has no species for.
    float y[3] = {0.0F, 0.0F, 0.0F};
    for (std::size_t k = 0; k < 3 && k < Y.size(); ++k) y[k] = Y[k];
    io::console().write("('+',A8,' (#',I4,'):',F7.2,F11.4,I5,I4,1P,3G11.3)", ps.names.TITLE, ps.run.CALCNO, minutes,
                        T, ps.integ.NST, ps.integ.NJE, y[0], y[1], y[2]);
}

// The buildup concentrations and integrated rates at the output time T are those of the last
// integration point; the mechanism's extra output follows.
void outputIntegrals(float T) {
    ProgramState& ps = state();
    ModelData& md = ps.model;
    for (int k = 1; k <= md.NBLD; ++k) md.X(md.IBLD0 + k) = ps.integ.BCONC(k);
    if (ps.run.INTRATE) {
        RateIntegrals& ri = rateIntegrals();
        for (int j = 1; j <= md.NRXN; ++j) ri.RINTOUT(j) = ri.RSUM(j);
    }
    KSXTRA(T);
}

void integrate(float T, Mode mode) {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    IntegrationState& is = ps.integ;
    RateIntegrals& ri = rateIntegrals();
    DIFFUN(T, is.YDOT.all());
    // The rates are integrated whether or not the model has buildup species to integrate.
    if (md.NBLD == 0 && !rc.INTRATE) return;
    const int neq = is.NEQ;
    const std::span<float> production = is.YDOT.slice(neq + 1, md.NBLD);

    if (rc.FIRST) {
        if (md.NBLD > 0) KBLDUP(T, production);
        rc.TB = rc.T0;
        for (int k = 1; k <= md.NBLD; ++k) {
            is.BCONC(k) = md.X(md.IBLD0 + k);
            is.BRATE(k) = is.YDOT(neq + k);
        }
        KSXTRA(T);
        if (rc.INTRATE) {
            for (int j = 1; j <= md.NRXN; ++j) {
                ri.RPREV(j) = is.RXRATE(j);
                // A ".CONT" calculation carries on the sums of the one it continues.
                if (!rc.CONTIN) ri.RSUM(j) = 0.0F;
                ri.RINTOUT(j) = ri.RSUM(j);
            }
        }
        return;
    }

    const float h = (T - rc.TB) * 0.5F;
    if (T > rc.TB) {
        if (md.NBLD > 0) KBLDUP(T, production);
        for (int k = 1; k <= md.NBLD; ++k) {
            is.BCONC(k) = is.BCONC(k) + (is.YDOT(neq + k) + is.BRATE(k)) * h;
            is.BRATE(k) = is.YDOT(neq + k);
        }
        if (rc.INTRATE) {
            for (int j = 1; j <= md.NRXN; ++j) {
                ri.RSUM(j) = ri.RSUM(j) + (is.RXRATE(j) + ri.RPREV(j)) * h;
                ri.RPREV(j) = is.RXRATE(j);
            }
        }
        rc.TB = T;
        if (mode == Mode::Output) outputIntegrals(T);
    } else if (T == rc.TB) {
        if (mode == Mode::Output) {
            outputIntegrals(T);
        } else if (md.NBLD > 0) {
            KBLDUP(T, is.BRATE.slice(1, md.NBLD));
        }
    } else if (mode == Mode::Step) {
        io::text(chan::LISTING).write("(' PGM ERR.  LSODE CALLED NEWSTP WITH',' T =',1P,G13.5,', WHICH IS LESS THAN',G13.5,"
                                "'USED BEFORE.')",
                                T, rc.TB);
    } else {
        // h < 0: back from the last step to the output time, leaving the sums as they are.
        if (md.NBLD > 0) KBLDUP(T, production);
        for (int k = 1; k <= md.NBLD; ++k)
            md.X(md.IBLD0 + k) = is.BCONC(k) + (is.YDOT(neq + k) + is.BRATE(k)) * h;
        if (rc.INTRATE) {
            for (int j = 1; j <= md.NRXN; ++j) ri.RINTOUT(j) = ri.RSUM(j) + (is.RXRATE(j) + ri.RPREV(j)) * h;
        }
        KSXTRA(T);
    }
}

}  // namespace

void NEWSTP(float T, std::span<const float> Y) {
    KIVO_ROUTINE("NEWSTP");
    ProgramState& ps = state();
    const RunControl& rc = ps.run;
    ModelData& md = ps.model;
    if (rc.SHOWT) progressLine(T, Y);
    if (md.NMAX > 0) {
        // Only a strictly larger value moves a maximum, so the earliest time of the largest value stays.
        for (int k = 1; k <= md.NMAX; ++k) {
            const float v = element(Y, md.MAXIDX(k));
            if (v > md.MAXVAL(k)) {
                md.MAXVAL(k) = v;
                md.TATMAX(k) = T;
            }
        }
        if (rc.MAXONLY) return;
    }
    if (rc.DEBUG)
        io::text(chan::LISTING).write("(' STEP',I5,':  T =',1P,G15.6,I12,' EVALUATIONS, AND',I12,' INVERSIONS')", ps.integ.NST,
                                T, ps.integ.NFE, ps.integ.NJE);
    integrate(T, Mode::Step);
}

void NEWST(float T, std::span<const float> Y) {
    KIVO_ROUTINE("NEWST");
    static_cast<void>(Y);  // the active species are read from X itself
    integrate(T, Mode::Output);
}

}  // namespace kivo
