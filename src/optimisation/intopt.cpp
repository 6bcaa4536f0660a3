// INTOPT: the Levenberg-Marquardt fit, one call between two passes of the command script.
//
// Reverse communication with the main loop: each call evaluates the pass that has just run, decides
// the next one (the base pass, one derivative pass per parameter, trial passes of a step), writes
// its parameter file and hands the script back to the line reader; INDOPT = -3 ends the fit. The
// step solves the curvature matrix scaled to unit diagonal, with 1 + lambda on the diagonal.
#include <algorithm>
#include <cmath>
#include <string>

#include "input/channels.hpp"
#include "input/helpers.hpp"
#include "input/inbuf.hpp"
#include "input/numerics.hpp"
#include "input/routine.hpp"
#include "input/stop.hpp"
#include "model/channel_roles.hpp"
#include "model/records.hpp"
#include "optimisation/opt_private.hpp"
#include "optimisation/optimisation.hpp"

namespace kivo {
namespace {

constexpr std::int16_t BASE_PASS = -1;
constexpr std::int16_t TRIAL_PASS = -2;
constexpr std::int16_t FIT_DONE = -3;
// Lambda is divided by 10 at every accepted step; far below where 1 + lambda differs from 1 it
// stays put, so that it can never flush to 0 and then no longer grow after a rejection.
constexpr float FLAMDA_FLOOR = 1.0E-10F;
constexpr const char* COMPLETED = "completed.";
constexpr const char* NOT_COMPLETED = "not completed.";
constexpr const char* ABORTED = "aborted.";

struct FitState {
    Arr1<float, MAXPRM * MAXPRM, "SCALED"> scaled;  // leading dimension NPARM, inverted in place
    Arr1<float, MAXPRM, "DROW"> drow;               // derivatives of one record
    Arr1<char, MAXPRM, "MARKS"> marks;              // '-' below PMIN, '+' above PMAX, in this iteration
    bool abortRequest = false;                      // STOP, QUIT or END in OPT.CMD; never cleared
    std::int16_t points = 0;       // records of non-zero weight in the last evaluation
    std::int16_t startPoints = 0;  // ... in the evaluation that started the iteration
    FitState() { marks.fill(' '); }
};

FitState& fitState() {
    static FitState s;
    return s;
}

io::TextChannel& listing() { return io::text(chan::LISTING); }

float& scaled(FitState& fs, int n, int j, int k) { return fs.scaled((k - 1) * n + j); }

// The first 10 characters of each parameter name, after the items given.
fmt::OutList withShortNames(const ProgramState& ps, fmt::OutList items = {}) {
    for (int j = 1; j <= ps.opt.NPARM; ++j) items.add(ps.fit.PNAME(j).sub(1, 10));
    return items;
}

struct PassFiles {
    const char* input;
    const char* output;
};

// The observation files of a pass: base and trial passes start from the observations alone, each
// derivative pass adds its value to the records of the pass before it.
PassFiles passFiles(std::int16_t indopt) {
    if (indopt == BASE_PASS || indopt == TRIAL_PASS) return {OPTDAT0, OPTDAT1};
    if (indopt % 2 == 1) return {OPTDAT1, OPTDAT2};
    return {OPTDAT2, OPTDAT1};
}

// The values to the last bit a single-precision real holds, so that each pass integrates the
// model at PARM itself; the blank before the value keeps a 16-character name apart from it.
void writeParameterFile(const ProgramState& ps) {
    createScratchText(chan::OPTFILE, scratchName(OPTPARMS));
    for (int j = 1; j <= ps.opt.NPARM; ++j)
        io::text(chan::OPTFILE).write("(A16,1X,1P,G16.9)", ps.fit.PNAME(j), ps.fit.PARM(j));
    io::close(chan::OPTFILE);
}

// The log opened for one group of lines, appended to; false when it cannot be.
bool openLog(const ProgramState& ps) {
    const std::string_view name = ps.optlog.OPTLOGFN.trimmed();
    return io::fileExists(name) && io::openText(chan::OPTFILE, name, io::TextOpen::Append);
}

void openLogOrStop(const ProgramState& ps) {
    if (openLog(ps)) return;
    io::console().write("(' PROBLEM OPENING OPT .LOG FILE.')");
    stopProgram(0, opttext::LOG_FAILED);
}

// End of the fit: the parameters that were last integrated and accepted stand, and the log's
// closing lines say how the fit ended.
void endFit(ProgramState& ps, const char* outcome) {
    OptimizerControl& oc = ps.opt;
    OptimizerArrays& fa = ps.fit;
    oc.INDOPT = FIT_DONE;
    io::close(chan::OBSINPUT);
    io::close(chan::OBSOUTPUT);
    for (int j = 1; j <= oc.NPARM; ++j) fa.PARM(j) = fa.PBEST(j);
    if (!openLog(ps)) return;
    Text<16> stamp;
    TMARK(stamp);
    fmt::OutList items(ps.files.INFILE.sub(1, 8), outcome, stamp, oc.CHISQR);
    for (int j = 1; j <= oc.NPARM; ++j) {
        items.add(fa.PNAME(j).sub(1, 8));
        items.add(fa.PBEST(j));
    }
    io::TextChannel& log = io::text(chan::OPTFILE);
    log.writeLines(fmt::format("(/,1X,A8,1X,A14,'  [',A16,']',1P,E10.2,4X,A8,G12.4,:,/,(58X,A8,G12.4))", items));
    log.writeFree(std::string(79, '-'));
    io::close(chan::OPTFILE);
}

// The pass that INDOPT names: its observation files, its parameter file, and the script handed
// to the line reader; or the end of the fit when the operator asked for it.
void startPass(ProgramState& ps) {
    OptimizerControl& oc = ps.opt;
    if (fitState().abortRequest) {
        listing().write("(/,' OPTIMIZATION ABORTED BY COMMAND FROM ''OPT.CMD''.',/,' INDOPT =',I3)", oc.INDOPT);
        endFit(ps, ABORTED);
        return;
    }
    oc.IRUN = 0;
    const PassFiles files = passFiles(oc.INDOPT);
    const std::string input = scratchName(files.input);
    if (!io::openRecord(chan::OBSINPUT, input, io::RecordOpen::ReadExisting))
        fileFault("cannot open the observation file", chan::OBSINPUT, input, 0, 0);
    createScratchRecord(chan::OBSOUTPUT, scratchName(files.output));
    writeParameterFile(ps);
    io::console().write("(' PARMS:',1P,5G12.4,:,/,(7X,5G12.4))", ps.fit.PARM.slice(1, oc.NPARM));
    const std::string script = scratchName(OPTSCRIPT);
    inputLine().LINE.assign(script);
    FILEIN();
    // Without its script the pass would read nothing and the fit would report a result never computed.
    if (inputReader().ISTAT == 1) stopProgram(0, std::string(opttext::NO_SCRIPT) + script);
}

// The operator's commands, read once per call and then deleted. A file that is not there is not
// made: nothing is created through a link planted in its place.
void readOperatorFile(ProgramState& ps) {
    OptimizerControl& oc = ps.opt;
    const std::string name = operatorFileName();
    if (!io::fileExists(name)) return;
    if (!io::openText(chan::OPTFILE, name, io::TextOpen::ReadExisting)) {
        io::console().writeFree("PROBLEM OPENING OPT.CMD FILE.  IGNORED.");
        return;
    }
    std::string rec;
    while (io::text(chan::OPTFILE).readRecord(rec) == fmt::ReadStatus::Ok) {
        const Text<160> line(rec);
        if (line.isBlank()) continue;
        const std::string_view head = line.sub(1, 4);
        if (head == "STOP" || head == "QUIT" || head == "END ") {
            fitState().abortRequest = true;
            io::console().writeFree("OPTIMIZATION WILL BE ABORTED.");
            continue;
        }
        Text<80> fields(line.sub(1, 80));
        std::int16_t n = 2;
        ALIN16(n, fields);
        Text<16> word(fields.sub(1, 16));
        MOVLFT(word);
        fields.setSub(1, 16, word.view());
        bool ok = true;
        if (word.startsWith("MINFAC")) {
            float v = 0.0F;
            ok = fmt::readLine("(16X,G16.0)", fields.view(), fmt::InList(v)) == fmt::ReadStatus::Ok;
            if (ok) {
                oc.MINFAC = v;
                listing().write("(/,' NEW MINFAC =',1P,G12.3)", v);
                io::console().write("(/,' NEW MINFAC =',1P,G12.3)", v);
            }
        } else if (word.startsWith("MINCHI")) {
            float v = 0.0F;
            ok = fmt::readLine("(16X,G16.0)", fields.view(), fmt::InList(v)) == fmt::ReadStatus::Ok;
            if (ok) {
                oc.MINCHI = v;
                listing().write("(/,' NEW MINCHI =',1P,G12.3)", v);
                io::console().write("(/,' NEW MINCHI =',1P,G12.3)", v);
            }
        } else if (word.startsWith("MAXITR")) {
            std::int16_t v = 0;
            ok = fmt::readLine("(16X,I16)", fields.view(), fmt::InList(v)) == fmt::ReadStatus::Ok;
            if (ok) {
                oc.MAXITR = v;
                listing().write("(/,' NEW MAXITR =',I4)", v);
                io::console().write("(/,' NEW MAXITR =',I4)", v);
            }
        } else {
            io::console().writeFree("UNRECOGNIZED INPUT IN OPT.CMD.  IGNORED");
        }
        if (!ok) io::console().writeFree("ERROR IN DECODING OPT.CMD LINE.  IGNORED");
    }
    io::closeAndDelete(chan::OPTFILE);
}

// CHISQR of a base or trial pass: the weighted mean squared deviation over the records of
// non-zero weight of the pass's output (channel 7, rewound).
void evaluate(ProgramState& ps) {
    OptimizerControl& oc = ps.opt;
    FitState& fs = fitState();
    if (oc.SHOWFIT)
        listing().write("(/,' ITERATION',I4,':',/,/,10X,'TIME',8X,'OBS',9X,'CALC',8X,'DIFF')", oc.ITER);
    oc.CHISQR = 0.0F;
    fs.points = 0;
    ObservationRecord r;
    while (nextObservation(chan::OBSOUTPUT, r, 1)) {
        if (r.weight == 0.0F) continue;
        ++fs.points;
        const float d = r.observed - r.model(1);
        if (oc.SHOWFIT) listing().write("(' ',I5,1P,10G12.3)", r.channel, r.time, r.observed, r.model(1), d);
        oc.CHISQR += r.weight * d * d;
    }
    io::close(chan::OBSOUTPUT);
    if (fs.points == 0) stopProgram(0, opttext::NO_DATA);
    oc.CHISQR /= static_cast<float>(fs.points);
}

void logGroup1(const ProgramState& ps) {
    const OptimizerControl& oc = ps.opt;
    fmt::OutList items(oc.ITER, oc.CHISQR, oc.FLAMDA);
    for (int j = 1; j <= oc.NPARM; ++j) {
        items.add(ps.fit.PNAME(j));
        items.add(ps.fit.PARM(j));
    }
    const std::vector<std::string> lines = fmt::format(
        "(' ITER',3X,'CHISQR',5X,'FLAMDA',3X,'TRIES',2X,'PARAMETER',10X,'VALUE',6X,'SSQDeriv',/,/,1X,I4,1P,"
        "G12.3,G10.3,8X,A16,G12.4,:,/,(35X,A16,G12.4,:))",
        items);
    openLogOrStop(ps);
    io::text(chan::OPTFILE).write("(1X)");
    io::text(chan::OPTFILE).writeLines(lines);
    io::close(chan::OPTFILE);
    io::console().writeLines(lines);
}

void logGroup2(const ProgramState& ps) {
    const OptimizerControl& oc = ps.opt;
    const FitState& fs = fitState();
    fmt::OutList items(oc.ITER, oc.CHISQR, oc.FLAMDA, oc.TRIES);
    for (int j = 1; j <= oc.NPARM; ++j) {
        items.add(ps.fit.PNAME(j));
        items.add(ps.fit.PARM(j));
        items.add(ps.fit.SSQD(j));
        items.add(std::string_view(&fs.marks(j), 1));
    }
    const std::vector<std::string> lines = fmt::format(
        "(1X,I4,1P,G12.3,G10.3,I4,4X,A16,G12.4,1X,0P,F8.4,1X,A1,:,/,(35X,A16,1P,G12.4,1X,0P,F8.4,1X,A1))", items);
    openLogOrStop(ps);
    io::text(chan::OPTFILE).writeRecord("");
    io::text(chan::OPTFILE).writeLines(lines);
    io::close(chan::OPTFILE);
    io::console().writeLines(lines);
}

void nextDerivativePass(ProgramState& ps) {
    OptimizerControl& oc = ps.opt;
    const int k = ++oc.INDOPT;
    oc.SAVEP = ps.fit.PARM(k);
    ps.fit.PARM(k) = oc.SAVEP + ps.fit.DPARM(k);
    io::close(chan::OBSOUTPUT);
    startPass(ps);
}

void startIteration(ProgramState& ps) {
    OptimizerControl& oc = ps.opt;
    ++oc.ITER;
    oc.TRIES = 1;
    oc.CHISQ0 = oc.CHISQR;
    fitState().startPoints = fitState().points;
    listing().write(
        "(/,1X,/,/,1X,27('-'),' I T E R A T I O N',I5,' ',27('-'),/,/,' INITIAL CHISQR =',1P,G12.4,/,/,1X)",
        oc.ITER, oc.CHISQR);
    oc.INDOPT = 0;
    nextDerivativePass(ps);
}

// The curvature matrix (lower triangle) and the gradient from the records of the last derivative
// pass: model value 1 at the iteration's parameters, value j + 1 with parameter j moved.
void curvature(ProgramState& ps) {
    OptimizerControl& oc = ps.opt;
    OptimizerArrays& fa = ps.fit;
    FitState& fs = fitState();
    const int n = oc.NPARM;
    if (oc.SHOWFIT) {
        listing().writeLines(fmt::format("(/,' ITERATION',I4,' DERIVATIVES:',/,/,1X,8X,10(A10,2X))",
                                         withShortNames(ps, fmt::OutList(oc.ITER))));
    }
    for (int j = 1; j <= n; ++j) {
        fa.BETA(j) = 0.0F;
        for (int k = 1; k <= j; ++k) fa.ALPHA(j, k) = 0.0F;
    }
    io::record(chan::OBSOUTPUT).rewind();
    ObservationRecord r;
    while (nextObservation(chan::OBSOUTPUT, r, n + 1)) {
        if (r.weight == 0.0F) continue;
        const float c = r.model(1);
        for (int j = 1; j <= n; ++j) {
            fs.drow(j) = (r.model(j + 1) - c) / fa.DPARM(j);
            fa.BETA(j) += r.weight * (r.observed - c) * fs.drow(j);
            for (int k = 1; k <= j; ++k) fa.ALPHA(j, k) += r.weight * fs.drow(j) * fs.drow(k);
        }
        if (oc.SHOWFIT) listing().write("(' ',I5,1P,10G12.3)", r.channel, fs.drow.slice(1, n));
    }
    listing().writeLines(
        fmt::format("(/,' OPTIMIZATION ARRAYS:',/,/,' ALPHA:',9X,10(A10,2X),:,/,(16X,(A10,2X)))", withShortNames(ps)));
    for (int j = 1; j <= n; ++j) {
        fa.SSQD(j) = std::sqrt(fa.ALPHA(j, j) / fa.SUMWY2);
        fmt::OutList row(fa.PNAME(j).sub(1, 10));
        for (int k = 1; k <= j; ++k) row.add(fa.ALPHA(j, k));
        listing().writeLines(fmt::format("(' ',A10,2X,1P,10G12.3,:,/,(13X,10G12.3))", row));
    }
    listing().write("(/,' BETA:',7X,1P,10G12.3,:,/,(13X,10G12.3))", fa.BETA.slice(1, n));
    listing().write("(/,' SSQDERIV',3X,1P,10G12.3,:,/,(13X,10G12.3))", fa.SSQD.slice(1, n));
}

// The fit cannot go on: a message naming the parameter, and the end of the fit.
void cannotStep(ProgramState& ps, const char* text, int j) {
    const std::string_view name = ps.fit.PNAME(j).trimmed();
    listing().writeFree(" ", text, name);
    io::console().writeFree(text, name);
    endFit(ps, NOT_COMPLETED);
}

// Lambda ten times larger after a rejected step; stops when it no longer changes by 0.1.
void reject(ProgramState& ps) {
    OptimizerControl& oc = ps.opt;
    oc.FLAMDA *= 10.0F;
    ++oc.TRIES;
    listing().write("(/,' TRY AGAIN WITH FLAMDA =',1P,G12.3)", oc.FLAMDA);
    const float bumped = oc.FLAMDA + 0.1F;
    if (bumped == oc.FLAMDA) stopProgram(0, opttext::FLAMDA_TOO_LARGE);
    for (int j = 1; j <= oc.NPARM; ++j) ps.fit.PARM(j) = ps.fit.PSAVE(j);
}

// Marquardt steps from the iteration's curvature matrix and gradient, each one larger lambda
// after a step out of bounds, up to a step that goes to a trial pass or ends the fit.
void marquardtStep(ProgramState& ps) {
    OptimizerControl& oc = ps.opt;
    OptimizerArrays& fa = ps.fit;
    FitState& fs = fitState();
    const int n = oc.NPARM;
    io::close(chan::OBSOUTPUT);
    for (int j = 1; j <= n; ++j) {
        if (fa.ALPHA(j, j) == 0.0F) return cannotStep(ps, opttext::NO_DERIVATIVE, j);
    }
    // sqrt(ALPHA(j,j) ALPHA(k,k)) taken as the product of the roots: the product of two small
    // diagonal elements would flush to 0 long before either does.
    auto root = [&fa](int j, int k) { return std::sqrt(fa.ALPHA(j, j)) * std::sqrt(fa.ALPHA(k, k)); };
    for (;;) {
        for (int j = 1; j <= n; ++j) {
            for (int k = 1; k < j; ++k) {
                const float m = fa.ALPHA(j, k) / root(j, k);
                scaled(fs, n, j, k) = m;
                scaled(fs, n, k, j) = m;
            }
            scaled(fs, n, j, j) = 1.0F + oc.FLAMDA;
        }
        if (n == 1) {
            scaled(fs, 1, 1, 1) = 1.0F / (1.0F + oc.FLAMDA);
        } else if (n > 1) {
            const std::int16_t singular = VERTX(static_cast<std::int16_t>(n), fs.scaled.slice(1, n * n));
            if (singular != 0) return cannotStep(ps, opttext::SINGULAR, singular);
        }
        bool converged = true;
        for (int j = 1; j <= n; ++j) {
            fa.PSAVE(j) = fa.PARM(j);
            float delta = 0.0F;
            for (int k = 1; k <= n; ++k)
                delta += fa.BETA(k) * scaled(fs, n, j, k) / root(j, k);
            fa.PARM(j) += delta;
            converged = converged && std::fabs(delta) < std::fabs(fa.DPARM(j));
        }
        if (converged) {
            listing().write(
                "(/,' OPTIMIZATION TERMINATED BECAUSE CHANGE IN ALL',/,' PARMS LESS THAN CHANGE USED TO CALCULATE"
                " DERIVATIVES.')");
            return endFit(ps, COMPLETED);
        }
        bool outOfRange = false;
        for (int j = 1; j <= n; ++j) {
            if (fa.PARM(j) < fa.PMIN(j)) {
                fs.marks(j) = '-';
                outOfRange = true;
            } else if (fa.PARM(j) > fa.PMAX(j)) {
                fs.marks(j) = '+';
                outOfRange = true;
            }
        }
        if (!outOfRange) {
            oc.INDOPT = TRIAL_PASS;
            return startPass(ps);
        }
        fmt::OutList items;
        for (int j = 1; j <= n; ++j) {
            items.add(fa.PNAME(j));
            items.add(fa.PARM(j));
            items.add(fa.PMIN(j));
            items.add(fa.PMAX(j));
        }
        listing().writeLines(fmt::format(
            "(/,' ESTIMATED PARMS, GIVEN BELOW, OUT OF RANGE.',/,/,1X,16X,'EST. VALUE    MINIMUM     MAXIMUM    ',/,"
            "(' ',A16,1P,3G12.3))",
            items));
        reject(ps);
    }
}

void afterDerivativePass(ProgramState& ps) {
    OptimizerControl& oc = ps.opt;
    ps.fit.PARM(oc.INDOPT) = oc.SAVEP;
    if (oc.INDOPT < oc.NPARM) return nextDerivativePass(ps);
    curvature(ps);
    marquardtStep(ps);
}

void afterBasePass(ProgramState& ps) {
    ps.run.ECHO = false;  // only the base pass's integrations appear on the listing
    evaluate(ps);
    if (!(ps.opt.CHISQR > 0.0F)) stopProgram(0, opttext::PERFECT_START);
    for (int j = 1; j <= ps.opt.NPARM; ++j) ps.fit.PBEST(j) = ps.fit.PARM(j);
    logGroup1(ps);
    startIteration(ps);
}

void accept(ProgramState& ps) {
    OptimizerControl& oc = ps.opt;
    OptimizerArrays& fa = ps.fit;
    FitState& fs = fitState();
    const int n = oc.NPARM;
    oc.FLAMDA = std::max(oc.FLAMDA / 10.0F, FLAMDA_FLOOR);
    for (int j = 1; j <= n; ++j) fa.PSAVE(j) = std::sqrt(scaled(fs, n, j, j) / fa.ALPHA(j, j));
    listing().write("(' SIGMA: ',1P,10G12.3)", fa.PSAVE.slice(1, n));
    logGroup2(ps);
    fs.marks.fill(' ');
    for (int j = 1; j <= n; ++j) fa.PBEST(j) = fa.PARM(j);
    if (oc.ITER >= oc.MAXITR) {
        listing().write("(/,' MAXIMUM NUMBER OF ITERATIONS EXCEEDED.')");
        return endFit(ps, NOT_COMPLETED);
    }
    if (oc.CHISQR == 0.0F) {
        listing().write("(/,' PERFECT FIT (CHISQR=0) OBTAINED.')");
        return endFit(ps, COMPLETED);
    }
    if (oc.CHISQR <= oc.MINCHI) {
        listing().write("(/,' CHISQR LESS THAN MINIMUM SPECIFIED.')");
        return endFit(ps, COMPLETED);
    }
    if (oc.CHISQ0 / oc.CHISQR <= oc.MINFAC) {
        listing().write("(/,' CHISQR CHANGED BY LESS THAN A FACTOR OF',F8.5)", oc.MINFAC);
        return endFit(ps, COMPLETED);
    }
    startIteration(ps);
}

void afterTrialPass(ProgramState& ps) {
    OptimizerControl& oc = ps.opt;
    const FitState& fs = fitState();
    evaluate(ps);
    listing().writeLines(
        fmt::format("(/,' ITERATION:',I4,', CHISQR =',1P,G13.4,', FLAMDA =',G12.3,/,/,'  PARM:   ',10(A10,2X))",
                    withShortNames(ps, fmt::OutList(oc.ITER, oc.CHISQR, oc.FLAMDA))));
    listing().write("(' VALUE: ',1P,10G12.3)", ps.fit.PARM.slice(1, oc.NPARM));
    // Points that a solver failure took out of the trial would lower its mean for no merit.
    const bool lostPoints = fs.points < fs.startPoints;
    if (lostPoints || oc.CHISQR > oc.CHISQ0) {
        listing().write(lostPoints ? "(/,' EST NEW PARMS LOST DATA TO A SOLVER FAILURE.')"
                                   : "(/,' EST NEW PARMS HAS HIGHER CHISQR.')");
        oc.CHISQR = oc.CHISQ0;
        reject(ps);
        return marquardtStep(ps);
    }
    io::close(chan::OBSOUTPUT);
    accept(ps);
}

}  // namespace

namespace optdetail {
void resetFit() { fitState() = FitState{}; }
}  // namespace optdetail

void resetOptimiser() {
    optdetail::resetRecording();
    optdetail::resetFit();
}

void INTOPT() {
    KIVO_ROUTINE("INTOPT");
    ProgramState& ps = state();
    OptimizerControl& oc = ps.opt;
    if (oc.INDOPT == 0) {
        oc.INDOPT = BASE_PASS;
        return startPass(ps);
    }
    io::close(chan::OBSINPUT);
    readOperatorFile(ps);
    if (oc.INDOPT > 0) return afterDerivativePass(ps);
    if (oc.INDOPT <= FIT_DONE) stopProgram(0, opttext::ILLEGAL_INDOPT);
    io::record(chan::OBSOUTPUT).rewind();
    if (oc.INDOPT == BASE_PASS) return afterBasePass(ps);
    afterTrialPass(ps);
}

}  // namespace kivo
