// OPTSAV and OPTSV1: the recording of the model values at a run's observation times.
//
// Each pass copies the records of its input observation file (channel 8) to its output file
// (channel 7), adding this pass's model value to each. OPTSAV starts a run; OPTSV1, called at T0
// and at every output time, records what is due and makes the integration stop exactly at the next
// observation time (TPRINT), ending it after the run's last one.
#include <algorithm>

#include "input/channels.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "optimisation/opt_private.hpp"
#include "optimisation/optimisation.hpp"

namespace kivo {
namespace {

constexpr float TEND_OPEN = 1.0E38F;  // a run's integration ends only by its observations or a failure

struct Recording {
    std::int16_t present = 0;  // model values in the records this pass reads
    std::int16_t slot = 1;     // this pass's model value
    std::int16_t left = 0;     // records of the current run not yet read
    ObservationRecord pending; // read, not yet written
};

Recording& recording() {
    static Recording r;
    return r;
}

void writePending(const Recording& r) { writeObservation(chan::OBSOUTPUT, r.pending, r.slot); }

// The pending record and the rest of the run's records, passed on with weight 0 and the observed
// value as the model value, so that they take no part in the fit.
void passOn(Recording& r) {
    for (;;) {
        r.pending.weight = 0.0F;
        r.pending.model(r.slot) = r.pending.observed;
        writePending(r);
        if (r.left == 0) return;
        --r.left;
        readObservation(chan::OBSINPUT, r.pending, r.present);
    }
}

[[noreturn]] void outOfOrder(const char* which, float tprint, float t) {
    io::text(chan::LISTING).writeFree("PGM ER OPTSV1 (", which, "). PRNT, XI=", tprint, t);
    stopProgram(0, opttext::PRNT_TOO_BIG);
}

}  // namespace

namespace optdetail {
void resetRecording() { recording() = Recording{}; }
}  // namespace optdetail

void OPTSAV() {
    KIVO_ROUTINE("OPTSAV");
    ProgramState& ps = state();
    OptimizerControl& oc = ps.opt;
    Recording& r = recording();
    // Only a pass of the fit opens the observation files and knows which run comes next.
    if (!io::isOpen(chan::OBSINPUT) || !io::isOpen(chan::OBSOUTPUT)) stopProgram(0, opttext::OUTSIDE_PASS);
    if (oc.IRUN >= oc.NRUN) stopProgram(0, opttext::TOO_MANY_RUNS);
    r.present = std::max<std::int16_t>(oc.INDOPT, 0);
    r.slot = static_cast<std::int16_t>(r.present + 1);
    ++oc.IRUN;
    ps.run.TEND = TEND_OPEN;
    if (r.left != 0) {
        io::text(chan::LISTING).write("(' ',I4,' DATA VALUES FROM PREVIOUS RUN GIVEN ','WEIGHT OF 0')", r.left + 1);
        passOn(r);
    }
    r.left = static_cast<std::int16_t>(oc.NDATA(oc.IRUN) - 1);
    readObservation(chan::OBSINPUT, r.pending, r.present);
}

void OPTSV1() {
    KIVO_ROUTINE("OPTSV1");
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    float& tprint = ps.model.TPRINT;
    Recording& r = recording();
    if (rc.ABORT) {
        io::text(chan::LISTING).write("(' ',I4,' DATA VALUES GIVEN WEIGHT OF 0 FOR THIS STEP')", r.left + 1);
        passOn(r);
        // The run's integration ends at the time reached, as after its last observation; its
        // failure is reported by the records given weight 0.
        rc.TEND = rc.T;
        tprint = rc.TEND + 1.0F;
        return;
    }
    if (tprint < r.pending.time) {
        tprint = r.pending.time;
        return;
    }
    if (tprint > r.pending.time) outOfOrder("A", tprint, r.pending.time);
    for (;;) {
        r.pending.model(r.slot) = ps.model.X(r.pending.species);
        writePending(r);
        // The next record that is to be recorded; those of weight 0 are passed on at once.
        for (;;) {
            if (r.left == 0) {
                rc.TEND = tprint;
                tprint += 1.0F;
                return;
            }
            --r.left;
            readObservation(chan::OBSINPUT, r.pending, r.present);
            if (r.pending.weight != 0.0F) break;
            r.pending.model(r.slot) = r.pending.observed;
            writePending(r);
        }
        if (r.pending.time < tprint) outOfOrder("B", tprint, r.pending.time);
        if (r.pending.time > tprint) {
            tprint = r.pending.time;
            return;
        }
    }
}

}  // namespace kivo
