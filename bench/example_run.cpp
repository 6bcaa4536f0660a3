// The example's calculation set up in process, and its integration by LSODE with the driver's settings.
#include "example_run.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "driver/driver.hpp"
#include "driver/rate_integrals.hpp"
#include "input/channels.hpp"
#include "input/stop.hpp"
#include "model/model.hpp"
#include "platform/platform.hpp"

namespace kivo::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* SCRATCH_PREFIX = "kivo-bench-";
constexpr std::int16_t ITOL_SCALAR = 1;
// LSODE's task 4 returns the solution at the requested time but never steps past the critical
// time, which restart() puts into RWORK.
constexpr std::int16_t ITASK_TCRIT = 4;
constexpr float SNAP = 1.0E-6F;  // INT's relative distance at which an output time moves onto TEND

[[noreturn]] void failed(const std::string& what, const std::error_code& ec) {
    stopProgram(0, what + ": " + ec.message());
}

void copyInto(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) failed("cannot copy " + from.string() + " to " + to.string(), ec);
}

// The example's files into run/, the model file where the example's MODELING.PRM points
// (MOD=../models/) and into run/ for a parameter file without a MOD= key.
void fillScratch(const fs::path& dir) {
    const fs::path run = dir / "run";
    std::error_code ec;
    fs::create_directories(run, ec);
    // Both folder creations share ec: the second is attempted only if the first succeeded, so the
    // message reports the first failure.
    if (!ec) fs::create_directories(dir / "models", ec);
    if (ec) failed("cannot create the folders of " + dir.string(), ec);
    fs::directory_iterator example(exampleDirectory(), ec);
    if (ec) failed(std::string("cannot read the example folder ") + exampleDirectory(), ec);
    for (const auto& e : example)
        if (e.is_regular_file()) copyInto(e.path(), run / e.path().filename());
    copyInto(modelFile(), dir / "models" / "KIVO77.MOD");
    copyInto(modelFile(), run / "KIVO77.MOD");
    fs::current_path(run, ec);
    if (ec) failed("cannot enter " + run.string(), ec);
}

}  // namespace

const char* exampleDirectory() { return KIVO_BENCH_EXAMPLE_DIR; }
const char* runName() { return KIVO_BENCH_RUN; }
const char* modelFile() { return KIVO_BENCH_MODEL; }
const char* programFile() { return KIVO_BENCH_PROGRAM; }

ScratchDirectory::ScratchDirectory() : home_(fs::current_path()) {
    // mkdtemp overwrites the six X's in place with a unique suffix, so the template has to be a
    // writable string and holds the real path afterwards.
    std::string templ = (fs::temp_directory_path() / (std::string(SCRATCH_PREFIX) + "XXXXXX")).string();
    if (::mkdtemp(templ.data()) == nullptr) stopProgram(0, "cannot create a scratch directory " + templ);
    dir_ = templ;
    // A constructor that throws gets no destructor call, so a stop while filling has to undo the
    // half-built directory here before it travels on.
    try {
        fillScratch(dir_);
    } catch (const ProgramStop&) {
        std::error_code ec;
        fs::current_path(home_, ec);
        fs::remove_all(dir_, ec);
        throw;
    }
}

ScratchDirectory::~ScratchDirectory() {
    // Files are closed and the folder is left before the tree goes. Errors land in ec and are
    // dropped, since a destructor must not throw.
    io::closeAll();
    std::error_code ec;
    fs::current_path(home_, ec);
    fs::remove_all(dir_, ec);
}

// Works on the current folder, so a ScratchDirectory has to be alive when this is called.
void clearRunOutputs() {
    io::closeAll();
    const fs::path run = fs::current_path();
    // Only ever inside a scratch directory of ours.
    if (run.filename() != "run" || !run.parent_path().filename().string().starts_with(SCRATCH_PREFIX))
        stopProgram(0, "clearRunOutputs outside the benchmarks' scratch directory: " + run.string());
    std::error_code ec;
    // Names are gathered first and deleted afterwards, because changing a directory while
    // iterating over it may make entries appear or vanish unpredictably.
    std::vector<fs::path> stale;
    for (const auto& e : fs::directory_iterator(run, ec)) {
        const fs::path name = e.path().filename();
        // The model file is named explicitly because fillScratch puts it here from elsewhere, so
        // it need not exist in the example folder.
        if (name != "KIVO77.MOD" && !fs::exists(fs::path(exampleDirectory()) / name)) stale.push_back(e.path());
    }
    if (ec) failed("cannot read " + run.string(), ec);
    for (const fs::path& p : stale) {
        fs::remove_all(p, ec);
        if (ec) failed("cannot remove " + p.string(), ec);
    }
}

void readExampleCalculation() {
    clearRunOutputs();
    io::setConsoleSink([](std::string_view) {});
    // The program keeps its state globally, so a second call in the same process must clear what
    // the previous calculation left.
    resetProgramState();
    resetIntegrationControl();
    resetRateIntegrals();
    resetCalcFileState();
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ps.files.MODNAM = "KIVO77";
    char program[] = "KIVO77";
    std::string run = runName();
    char* argv[] = {program, run.data()};
    platform::setCommandTail(2, argv);

    INTINI();
    // Zeroed before MODL, so the check after RDCKC covers errors counted by either of them.
    rc.NERR = 0;
    MODL();
    if (rc.OPTIMIZE) stopProgram(0, "the example is an optimisation run; the benchmarks integrate plain calculations");
    RDCKC();
    if (rc.ENDSET || rc.ENDINP || rc.NERR != 0)
        stopProgram(0, "the example's first calculation block does not end in .INT without input errors");
    if (rc.STOREFLAG) STOREC();
    if (rc.NEWVCO) {
        RDVCO();
        rc.NEWVCO = false;
    }
    INTPRP();
}

std::vector<float> outputTimes() {
    const RunControl& rc = state().run;
    if (state().model.NVCO != 0 || rc.VARYHV)
        stopProgram(0, "the side-by-side integration needs constant coefficients and constant light");
    // Passing these checks also means TEND is above zero, which the relative test below divides
    // by.
    if (rc.T0 < 0.0F || rc.DPR <= 0.0F || rc.T0 >= rc.TEND) stopProgram(0, "the example has no interval to integrate");
    std::vector<float> times;
    // With T0 = 0, DPR = 60 and TEND = 150 the times are 60, 120 and 150: the last interval is cut
    // short.
    float t = std::min(rc.T0 + rc.DPR, rc.TEND);
    for (;;) {
        times.push_back(t);
        if (t >= rc.TEND) break;
        t = std::min(t + rc.DPR, rc.TEND);
        // Repeated single-precision addition can end just short of TEND. With TEND = 600, a sum of
        // 599.9995 is off by about 8E-7 relative and becomes 600, avoiding a tiny extra interval.
        if (std::fabs(t - rc.TEND) / rc.TEND <= SNAP) t = rc.TEND;
        // An interval too small to change T would loop forever: at T = 16777216, adding 1 rounds
        // back to the same float.
        if (t <= times.back()) stopProgram(0, "the output interval is lost in single precision");
    }
    return times;
}

SolverRun::SolverRun() {
    // The snapshot is taken after KCONST, so restart() need not call it again.
    KCONST();
    std::ranges::copy(state().model.X.all(), x0_.all().begin());
    restart();
}

void SolverRun::restart() {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    IntegrationState& is = ps.integ;
    // All of X is restored, not just the active species the solver integrates.
    std::ranges::copy(x0_.all(), ps.model.X.all().begin());
    rc.T = rc.T0;
    rc.TLAST = rc.TEND + rc.DPR;
    setFirstSolverCall();
    is.RWORK(RW_TCRIT) = rc.TEND;
    // Makes the first LSODE call read the optional inputs; advanceTo() clears it once that call
    // has succeeded.
    iopt_ = 1;
    rhsCalls_ = 0;
    bindSolver(is, SolverHooks{[this](float t, std::span<float> f) {
                                   ++rhsCalls_;
                                   DIFFUN(t, f);
                               },
                               {}, mechanismColumnGroups()});
}

void SolverRun::advanceTo(float tout) {
    ProgramState& ps = state();
    RunControl& rc = ps.run;
    ModelData& md = ps.model;
    IntegrationState& is = ps.integ;
    // T and ISTATE are updated in place, so the next call continues from where this one ended.
    // Output times must therefore be passed in order after a restart().
    LSODE(md.X.slice(md.IACT1, is.NEQ), rc.T, tout, ITOL_SCALAR, std::span<const float>(&rc.EPS, 1), is.ATOL.all(),
          ITASK_TCRIT, rc.ISTATE, iopt_, is.RWORK.all(), LRWORK, is.IWORK.all(), LIWORK, rc.MF, pmat_.all());
    // LSODE returns 2 on success and negative values on failure; 1 means it returned without
    // integrating because TOUT equalled the starting T.
    if (rc.ISTATE < 2)
        stopProgram(0, "LSODE failed at T = " + std::to_string(rc.T) + " with ISTATE " + std::to_string(rc.ISTATE));
    iopt_ = 0;
}

std::span<const float> SolverRun::solution() const {
    ModelData& md = state().model;
    // A view of the live X, not a copy: the next advanceTo() or restart() changes what it shows.
    return md.X.slice(md.IACT1, state().integ.NEQ);
}

}  // namespace kivo::bench
