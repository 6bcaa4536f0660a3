// INTOPT: the fit's work between passes. Until the fit iteration lands it runs the base pass
// alone: the first call starts it, the next one ends the fit.
#include <string>

#include "input/channels.hpp"
#include "input/inbuf.hpp"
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

// The parameter values of the pass, included by every run's block of the script.
void writeParameterFile(const ProgramState& ps) {
    createScratchText(chan::OPTFILE, scratchName(OPTPARMS));
    for (int j = 1; j <= ps.opt.NPARM; ++j)
        io::text(chan::OPTFILE).write("(A16,1P,G12.4)", ps.fit.PNAME(j), ps.fit.PARM(j));
    io::close(chan::OPTFILE);
}

// The pass INDOPT names: its observation files, its parameter file, and the script handed to the
// line reader.
void startPass(ProgramState& ps) {
    ps.opt.IRUN = 0;
    const PassFiles files = passFiles(ps.opt.INDOPT);
    const std::string input = scratchName(files.input);
    if (!io::openRecord(chan::OBSINPUT, input, io::RecordOpen::ReadExisting))
        fileFault("cannot open the observation file", chan::OBSINPUT, input, 0, 0);
    createScratchRecord(chan::OBSOUTPUT, scratchName(files.output));
    writeParameterFile(ps);
    io::console().write("(' PARMS:',1P,5G12.4,:,/,(7X,5G12.4))", ps.fit.PARM.slice(1, ps.opt.NPARM));
    inputLine().LINE.assign(scratchName(OPTSCRIPT));
    FILEIN();
}

}  // namespace

void resetOptimiser() { optdetail::resetRecording(); }

void INTOPT() {
    KIVO_ROUTINE("INTOPT");
    ProgramState& ps = state();
    if (ps.opt.INDOPT == 0) {
        ps.opt.INDOPT = BASE_PASS;
        startPass(ps);
        return;
    }
    io::close(chan::OBSINPUT);
    io::close(chan::OBSOUTPUT);
    ps.opt.INDOPT = FIT_DONE;
}

}  // namespace kivo
