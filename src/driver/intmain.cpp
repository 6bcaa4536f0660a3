// INTMAIN: start-up and the main loop of the integration program, down to the run summary.
#include <string>

#include "driver/driver.hpp"
#include "input/channels.hpp"
#include "input/helpers.hpp"
#include "input/inbuf.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/model.hpp"
#include "model/records.hpp"
#include "optimisation/optimisation.hpp"
#include "platform/platform.hpp"

namespace kivo {
namespace {


// The run's own totals, kept from start-up to the summary.
struct RunTotals {
    float start = 0.0F;     // clock at the start of the run, s
    float intTime = 0.0F;   // integration time of all calculations, s
    std::int16_t calcs = 0;
};

// An input that the line reader cut short (a failed include, a lone "@" at the end of the
// keyboard) is a truncated run: its count joins the errors of the block being read, so the run
// ends as one with input errors.
void takeIncludeFailures(RunControl& rc) {
    InputReaderState& r = inputReader();
    if (r.INCERR == 0) return;
    countInputErrors(rc.NERR, r.INCERR);
    r.INCERR = 0;
}

void addErrorsToRun(RunControl& rc) { countInputErrors(rc.NERRT, rc.NERR); }

void runSummary(ProgramState& ps, const RunTotals& tot) {
    RunControl& rc = ps.run;
    if (rc.NERRT > 0) {
        io::console().write("(' INTMAIN: ',I3,' INPUT ERRORS OCCURRED')", rc.NERRT);
        io::console().writeFree("CALCULATION ABORTED");
    }
    const float totMin = SECNDS(tot.start) / 60.0F;
    const float intMin = tot.intTime / 60.0F;
    io::text(chan::LISTING).write("(' INT ',A9,':',I4,' CALCS.  INT, TOT TIMES =',F7.2,',',F7.2)", ps.files.INFILE,
                            tot.calcs, intMin, totMin);
    if (!rc.SHOWT) {
        if (rc.CALCNO == 0) {
            io::console().write("('+INT ',A,':',I4,' Calcs.  T(int)=',F7.2,', T(tot)=',F7.2,' min.')",
                                ps.files.INFILE.trimmed(), tot.calcs, intMin, totMin);
        } else {
            io::console().write("('+INT ',A,':',I4,' Calcs.  Last #',I4,'.  T(int)=',F7.2,', T(tot)=',F7.2,' min.')",
                                ps.files.INFILE.trimmed(), tot.calcs, rc.CALCNO, intMin, totMin);
        }
    }
    if (rc.OPTIMIZE) io::console().write("(' ',I3,' ITERATIONS IN OPTIMIZATION.')", ps.opt.ITER);
}

void writeVaryco(ProgramState& ps) {
    if (!io::openText(chan::SHORTFILE, "VARYCO.TMP", io::TextOpen::CreateOrReplace))
        fileFault("cannot create the coefficient dump", chan::SHORTFILE, "VARYCO.TMP", 0, 0);
    for (int i = 1; i <= ps.model.NCOEF; ++i)
        io::text(chan::SHORTFILE).write("(A8,1P,G13.4)", ps.names.COEFNM(i), ps.model.COEF(i));
    io::close(chan::SHORTFILE);
    io::console().writeFree("File = VARYCO.TMP written with v.coef values.");
}

[[noreturn]] void endOfRun(ProgramState& ps, const RunTotals& tot, bool summary) {
    if (summary) runSummary(ps, tot);
    INTEND();
    if (ps.run.WRITCO) writeVaryco(ps);
    stopProgram(0, {}, StopText::None);
}

}  // namespace

void INTMAIN(const Text<16>& modnam) {
    KIVO_ROUTINE("INTMAIN");
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ps.files.MODNAM = modnam;
    platform::flushUnderflowToZero();
    RunTotals tot;
    tot.start = SECNDS(0.0F);
    INTINI();
    rc.ENDINP = false;
    rc.ABORT = false;
    rc.NERRT = 0;

    bool newHeader = true;
    for (;;) {
        if (newHeader) {
            rc.NERR = 0;
            // The time-varying tables end with their header section.
            io::closeAndDelete(chan::SEGMENTS);
            MODL();
            if (rc.OPTIMIZE) {
                OPTINI();
                if (rc.ABORT) endOfRun(ps, tot, false);
            }
        }
        // Calculation blocks up to a ".END", the end of the input, or a block with errors.
        for (;;) {
            RDCKC();
            takeIncludeFailures(rc);
            if (rc.OPTIMIZE && ps.opt.INDOPT == 0) {
                checkSectionEnd();
                if (rc.ABORT) endOfRun(ps, tot, false);
            }
            addErrorsToRun(rc);
            if (rc.ENDSET || rc.ENDINP || (rc.STOPONERR && rc.NERR != 0)) break;
            if (rc.STOREFLAG) STOREC();
            if (rc.NEWVCO) {
                rc.NERR = 0;
                RDVCO();
                addErrorsToRun(rc);
                rc.NEWVCO = false;
            }
            if (rc.STOPONERR && rc.NERR != 0) break;
            // The block's errors are in the run's total; the light can count more while integrating.
            rc.NERR = 0;
            INTPRP();
            rc.CALCSTART = SECNDS(0.0F);
            INT();
            rc.CALCSTART = SECNDS(rc.CALCSTART);
            tot.intTime += rc.CALCSTART;
            ++tot.calcs;
            addErrorsToRun(rc);
            if (rc.STOREFLAG) {
                io::text(chan::LISTING).write("(/,' CALC NO.',I5,' STORED.')", rc.CALCNO);
                if (!rc.CSV) io::close(chan::CALCFILE);
                if (rc.RDTFILE) io::close(chan::RATEFILE);
            }
            rc.NERR = 0;
        }
        if (rc.ENDINP) break;
        if (rc.STOPONERR && rc.NERRT != 0) break;
        if (rc.OPTIMIZE) {
            INTOPT();
            if (ps.opt.INDOPT == -3) {
                PLOT();
                break;
            }
            rc.NERR = 0;
            newHeader = false;
        } else {
            newHeader = true;
        }
    }
    endOfRun(ps, tot, true);
}

}  // namespace kivo
