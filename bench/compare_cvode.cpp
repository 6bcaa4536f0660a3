// Side by side on the example's calculation: KIVO77's LSODE and SUNDIALS CVODE (BDF, dense direct
// linear solver), same right-hand side and tolerances, both measured against a tight CVODE reference.
//
// CVODE integrates in double precision; the right-hand side is the program's DIFFUN, which computes
// in single precision, so every evaluation copies the N_Vector into the active part of X and the
// derivatives back out. CVODE's built-in difference-quotient Jacobian perturbs a component by
// sqrt(double roundoff) of its size, far below what a single-precision right-hand side can resolve,
// so CVODE gets its own documented difference-quotient rule (increment max(sqrt(U)|y_j|, s0/W_j),
// s0 = 1000 |h| U N ||f||, W the error weights) with U the single-precision roundoff, the rule and
// roundoff of PREPJ.
//
// The reference is CVODE on a double-precision copy of the generated routines (written at build
// time by reference_mechanism.cmake), fed with the program's own rate constants and coefficients,
// with CVODE's built-in Jacobian; a second reference one decade looser shows how far it can be
// trusted. A reference on the single-precision right-hand side itself would see its roundoff as
// error and need millions of steps.
#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_version.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "example_run.hpp"
#include "input/stop.hpp"
#include "model/mechanism.hpp"
#include "model/model.hpp"
#include "model/records.hpp"
#include "platform/platform.hpp"

namespace kivo::reference {
// The double-precision copy of the generated routine (reference_mechanism.cmake).
void DIFUN(double* X, double* RK, double* RATE, double* COEF, double* OUT, double* XA, double* XS, double T,
           double TEMP);
}  // namespace kivo::reference

namespace kivo::bench {
namespace {

constexpr double RTOL_REFERENCE = 1.0E-10;
constexpr double RTOL_CHECK = 1.0E-9;       // the looser reference that bounds the reference's own error
constexpr double ATOL_REFERENCE = 1.0E-14;  // ppm
constexpr long MXSTEP_REFERENCE = 1000000;
constexpr double FLOOR = 1.0E-5;  // ppm: a species below it at an output time is left out of the error
constexpr double WARMUP_SECONDS = 0.5;  // of untimed rounds first, so that clock and caches have settled
constexpr int MIN_RUNS = 20;
constexpr int MAX_RUNS = 100000;
constexpr double MIN_SECONDS = 2.0;  // of timed runs of each integration

// The active species at each output time.
using Profile = std::vector<std::vector<double>>;

struct Tally {
    long rhs = 0;             // right-hand-side evaluations, those of the Jacobians included
    long jacobians = 0;       // Jacobian (iteration-matrix) evaluations
    long factorisations = 0;  // LU factorisations of an iteration matrix
    long steps = 0;
    long errorTestFailures = -1;  // -1: not counted by the solver
};

struct Timing {
    double median = 0.0;  // seconds
    double min = 0.0;
    int runs = 0;
};

struct Measured {
    Timing time;
    Tally tally;
    Profile profile;
};

struct Deviation {
    double relative = 0.0;
    int species = 0;  // active species number, 0 when nothing was compared
    float time = 0.0F;
    long compared = 0;  // species-time points above the floor
};

[[noreturn]] void cvodeFailed(const char* what, int flag) {
    stopProgram(0, std::string("CVODE: ") + what + " failed with flag " + std::to_string(flag));
}

void check(int flag, const char* what) {
    if (flag < 0) cvodeFailed(what, flag);
}

template <class T>
T* created(T* p, const char* what) {
    if (p == nullptr) stopProgram(0, std::string("SUNDIALS: cannot create ") + what);
    return p;
}

// The program's DIFFUN as CVODE sees it: the N_Vector copied into the active part of X, the
// single-precision derivatives copied out. The copies are what the wrapping costs.
class ProgramRhs {
public:
    static constexpr bool SINGLE_PRECISION = true;
    explicit ProgramRhs(int n) {
        ModelData& md = state().model;
        xa_ = md.X.slice(md.IACT1, n);
        f_ = fbuf_.slice(1, n);
    }
    void operator()(double t, std::span<const double> y, std::span<double> ydot) {
        std::ranges::transform(y, xa_.begin(), [](double v) { return static_cast<float>(v); });
        DIFFUN(static_cast<float>(t), f_);
        std::ranges::copy(f_, ydot.begin());
    }

private:
    std::span<float> xa_;
    Arr1<float, MAXACT, "F"> fbuf_;
    std::span<float> f_;
};

// The double-precision copy of the mechanism routines on double copies of the program's arrays:
// the same statements, rate constants and coefficients, without single-precision roundoff. The
// calculation's coefficients are constant (outputTimes checks it), so DIFFUN's refresh has nothing
// to do and is left out.
class ReferenceRhs {
public:
    static constexpr bool SINGLE_PRECISION = false;
    explicit ReferenceRhs(int n) : n_(n) {
        const ModelData& md = state().model;
        if (n != md.NACT) stopProgram(0, "the reference needs every active species in the solver");
        std::ranges::copy(md.X.all(), x_.begin());
        std::ranges::copy(md.COEF.all(), coef_.begin());
        if (!state().run.NOCHEM) std::ranges::copy(md.RK.all(), rk_.begin());
        xa_ = std::span<double>(x_).subspan(static_cast<std::size_t>(md.IACT1 - 1), static_cast<std::size_t>(n));
        xs_ = std::span<double>(x_).subspan(static_cast<std::size_t>(md.ISS1 - 1), static_cast<std::size_t>(md.NSS));
        temp_ = state().run.TEMP;
    }
    void operator()(double t, std::span<const double> y, std::span<double> ydot) {
        std::ranges::copy(y, xa_.begin());
        if (ydot.size() != static_cast<std::size_t>(n_)) stopProgram(0, "reference right-hand side of the wrong size");
        reference::DIFUN(x_.data(), rk_.data(), rate_.data(), coef_.data(), ydot.data(), xa_.data(), xs_.data(), t,
                         temp_);
    }

private:
    int n_;
    std::array<double, mechcap::SPECIES> x_{};
    std::array<double, mechcap::REACTIONS> rk_{};
    std::array<double, mechcap::REACTIONS> rate_{};
    std::array<double, mechcap::COEFS> coef_{};
    std::span<double> xa_;
    std::span<double> xs_;
    double temp_ = 0.0;
};

// CVODE set up for the example's calculation on one of the right-hand sides.
template <class Rhs>
class Cvode {
public:
    Cvode(SUNContext ctx, std::span<const float> y0, double rtol, double atol, long mxstep)
        : n_(static_cast<sunindextype>(y0.size())), rhs_(static_cast<int>(y0.size())) {
        y0_ = created(N_VNew_Serial(n_, ctx), "a vector");
        y_ = created(N_VNew_Serial(n_, ctx), "a vector");
        std::ranges::copy(y0, values(y0_).begin());
        const RunControl& rc = state().run;
        t0_ = rc.T0;
        tstop_ = rc.TEND;
        mem_ = created(CVodeCreate(CV_BDF, ctx), "the CVODE memory");
        check(CVodeInit(mem_, rhs, t0_, y0_), "CVodeInit");
        check(CVodeSetUserData(mem_, this), "CVodeSetUserData");
        check(CVodeSStolerances(mem_, rtol, atol), "CVodeSStolerances");
        check(CVodeSetMaxNumSteps(mem_, mxstep), "CVodeSetMaxNumSteps");
        a_ = created(SUNDenseMatrix(n_, n_, ctx), "the dense matrix");
        ls_ = created(SUNLinSol_Dense(y_, a_, ctx), "the dense linear solver");
        check(CVodeSetLinearSolver(mem_, ls_, a_), "CVodeSetLinearSolver");
        if constexpr (Rhs::SINGLE_PRECISION) check(CVodeSetJacFn(mem_, jacobian), "CVodeSetJacFn");
    }
    ~Cvode() {
        CVodeFree(&mem_);
        SUNLinSolFree(ls_);
        SUNMatDestroy(a_);
        N_VDestroy(y_);
        N_VDestroy(y0_);
    }
    Cvode(const Cvode&) = delete;
    Cvode& operator=(const Cvode&) = delete;

    // From T0 through the output times, stopping at TEND as the driver's solver does.
    void integrate(const std::vector<float>& touts, Profile& out) {
        check(CVodeReInit(mem_, t0_, y0_), "CVodeReInit");
        check(CVodeSetStopTime(mem_, tstop_), "CVodeSetStopTime");
        state().run.TLAST = state().run.TEND + state().run.DPR;
        rhsCalls_ = 0;
        double t = t0_;
        for (std::size_t k = 0; k < touts.size(); ++k) {
            const int flag = CVode(mem_, touts[k], y_, &t, CV_NORMAL);
            if (flag < 0) cvodeFailed(("CVode to T = " + std::to_string(touts[k])).c_str(), flag);
            std::ranges::copy(values(y_), out[k].begin());
        }
    }

    Tally tally() const {
        Tally c;
        long v = 0;
        check(CVodeGetNumSteps(mem_, &v), "CVodeGetNumSteps");
        c.steps = v;
        check(CVodeGetNumJacEvals(mem_, &v), "CVodeGetNumJacEvals");
        c.jacobians = v;
        check(CVodeGetNumLinSolvSetups(mem_, &v), "CVodeGetNumLinSolvSetups");
        c.factorisations = v;
        check(CVodeGetNumErrTestFails(mem_, &v), "CVodeGetNumErrTestFails");
        c.errorTestFailures = v;
        c.rhs = rhsCalls_;
        if constexpr (!Rhs::SINGLE_PRECISION) {
            check(CVodeGetNumLinRhsEvals(mem_, &v), "CVodeGetNumLinRhsEvals");
            c.rhs += v;
        }
        return c;
    }

private:
    std::span<double> values(N_Vector v) const { return {N_VGetArrayPointer(v), static_cast<std::size_t>(n_)}; }

    static int rhs(sunrealtype t, N_Vector y, N_Vector ydot, void* self) {
        Cvode& c = *static_cast<Cvode*>(self);
        ++c.rhsCalls_;
        c.rhs_(t, c.values(y), c.values(ydot));
        return 0;
    }

    // PREPJ's difference quotients for the single-precision right-hand side.
    static int jacobian(sunrealtype t, N_Vector y, N_Vector fy, SUNMatrix jac, void* self, N_Vector tmp1,
                        N_Vector tmp2, N_Vector tmp3) {
        Cvode& c = *static_cast<Cvode*>(self);
        const auto n = static_cast<std::size_t>(c.n_);
        const double uround = std::numeric_limits<float>::epsilon();
        check(CVodeGetErrWeights(c.mem_, tmp1), "CVodeGetErrWeights");
        sunrealtype h = 0.0;
        check(CVodeGetCurrentStep(c.mem_, &h), "CVodeGetCurrentStep");
        double r0 = 1000.0 * std::fabs(h) * uround * static_cast<double>(n) * N_VWrmsNorm(fy, tmp1);
        if (r0 == 0.0) r0 = 1.0;
        N_VScale(1.0, y, tmp2);
        const std::span<const double> w = c.values(tmp1);
        const std::span<double> yp = c.values(tmp2);
        const std::span<const double> f = c.values(fy);
        const std::span<double> fp = c.values(tmp3);
        for (std::size_t j = 0; j < n; ++j) {
            const double yj = yp[j];
            yp[j] = yj + std::max(std::sqrt(uround) * std::fabs(yj), r0 / w[j]);
            // The increment as the single-precision right-hand side sees it.
            const double seen = static_cast<double>(static_cast<float>(yp[j])) - static_cast<float>(yj);
            ++c.rhsCalls_;
            c.rhs_(t, yp, fp);
            const std::span<double> column(SUNDenseMatrix_Column(jac, static_cast<sunindextype>(j)), n);
            for (std::size_t i = 0; i < n; ++i) column[i] = seen != 0.0 ? (fp[i] - f[i]) / seen : 0.0;
            yp[j] = yj;
        }
        return 0;
    }

    sunindextype n_;
    Rhs rhs_;
    double t0_ = 0.0;
    double tstop_ = 0.0;
    N_Vector y0_ = nullptr;
    N_Vector y_ = nullptr;
    SUNMatrix a_ = nullptr;
    SUNLinearSolver ls_ = nullptr;
    void* mem_ = nullptr;
    long rhsCalls_ = 0;
};

// Times whole integrations in turns, one run of each per round, so that a change in the machine's
// speed during the measurement (a busy neighbour, the clock) affects them alike. Warm-up rounds
// are not counted; then rounds go on until each integration has enough runs and time measured.
std::vector<Timing> measureInTurns(const std::vector<std::function<void()>>& runs) {
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); };
    for (const auto start = Clock::now(); seconds(start) < WARMUP_SECONDS;)
        for (const auto& run : runs) run();
    std::vector<std::vector<double>> samples(runs.size());
    std::vector<double> total(runs.size(), 0.0);
    const auto enough = [&] {
        for (std::size_t r = 0; r < runs.size(); ++r)
            if (static_cast<int>(samples[r].size()) < MIN_RUNS || total[r] < MIN_SECONDS) return false;
        return true;
    };
    while (!enough() && static_cast<int>(samples.front().size()) < MAX_RUNS) {
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const auto t0 = Clock::now();
            runs[r]();
            samples[r].push_back(seconds(t0));
            total[r] += samples[r].back();
        }
    }
    std::vector<Timing> timings;
    for (auto& s : samples) {
        std::ranges::sort(s);
        timings.push_back(Timing{s[s.size() / 2], s.front(), static_cast<int>(s.size())});
    }
    return timings;
}

// An integration run once, timed.
template <class F>
Timing timeOnce(F&& run) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return Timing{dt, dt, 1};
}

Deviation largestError(const Profile& got, const Profile& ref, const std::vector<float>& touts) {
    Deviation d;
    for (std::size_t k = 0; k < ref.size(); ++k) {
        for (std::size_t i = 0; i < ref[k].size(); ++i) {
            const double r = ref[k][i];
            if (std::fabs(r) <= FLOOR) continue;
            ++d.compared;
            const double e = std::fabs(got[k][i] - r) / std::fabs(r);
            if (e > d.relative) {
                d.relative = e;
                d.species = static_cast<int>(i) + 1;
                d.time = touts[k];
            }
        }
    }
    return d;
}

std::string speciesName(int active) {
    const ModelData& md = state().model;
    return std::string(state().names.SPNAME(md.IACT0 + active).trimmed());
}

std::string where(const Deviation& d) {
    if (d.species == 0) return "-";
    char s[64];
    std::snprintf(s, sizeof s, "%s at %g", speciesName(d.species).c_str(), static_cast<double>(d.time));
    return s;
}

std::string cpuName() {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("model name")) {
            const auto colon = line.find(':');
            if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
        }
    }
    return "unknown CPU";
}

void printRow(const char* name, const Timing& t, const Tally& c, const Deviation& d) {
    std::printf("%-22s %9.3f %9.3f %10ld %10ld %10ld %8ld %12.2E  %s\n", name, t.median * 1.0E3, t.min * 1.0E3, c.rhs,
                c.jacobians, c.factorisations, c.steps, d.relative, where(d).c_str());
}

double ratio(double a, double b) { return b != 0.0 ? a / b : std::numeric_limits<double>::quiet_NaN(); }

void compare() {
    readExampleCalculation();
    SolverRun ours;
    const std::vector<float> touts = outputTimes();
    const IntegrationState& is = state().integ;
    const RunControl& rc = state().run;
    const int n = is.NEQ;
    const std::vector<float> y0(ours.solution().begin(), ours.solution().end());
    const auto profile = [&] { return Profile(touts.size(), std::vector<double>(static_cast<std::size_t>(n))); };
    const auto rtol = static_cast<double>(rc.EPS);
    const auto atol = static_cast<double>(rc.EPS) * static_cast<double>(rc.CMIN);

    SUNContext ctx = nullptr;
    check(SUNContext_Create(nullptr, &ctx), "SUNContext_Create");
    Measured kivo{{}, {}, profile()};
    Measured cvode{{}, {}, profile()};
    Measured cvodeDouble{{}, {}, profile()};
    Measured reference{{}, {}, profile()};
    Measured looser{{}, {}, profile()};
    {
        Cvode<ProgramRhs> wrapped(ctx, y0, rtol, atol, rc.MAXSTP);
        Cvode<ReferenceRhs> onDouble(ctx, y0, rtol, atol, rc.MAXSTP);
        const std::vector<Timing> t = measureInTurns({
            [&] {
                ours.restart();
                for (std::size_t k = 0; k < touts.size(); ++k) {
                    ours.advanceTo(touts[k]);
                    std::ranges::copy(ours.solution(), kivo.profile[k].begin());
                }
            },
            [&] { wrapped.integrate(touts, cvode.profile); },
            [&] { onDouble.integrate(touts, cvodeDouble.profile); },
        });
        kivo.time = t[0];
        cvode.time = t[1];
        cvodeDouble.time = t[2];
        kivo.tally = Tally{ours.rhsCalls(), is.NJE, is.NJE, is.NST, -1};
        cvode.tally = wrapped.tally();
        cvodeDouble.tally = onDouble.tally();

        Cvode<ReferenceRhs> tight(ctx, y0, RTOL_REFERENCE, ATOL_REFERENCE, MXSTEP_REFERENCE);
        reference.time = timeOnce([&] { tight.integrate(touts, reference.profile); });
        reference.tally = tight.tally();
        Cvode<ReferenceRhs> loose(ctx, y0, RTOL_CHECK, ATOL_REFERENCE, MXSTEP_REFERENCE);
        loose.integrate(touts, looser.profile);
    }
    SUNContext_Free(&ctx);

    const Deviation kivoError = largestError(kivo.profile, reference.profile, touts);
    const Deviation cvodeError = largestError(cvode.profile, reference.profile, touts);
    const Deviation cvodeDoubleError = largestError(cvodeDouble.profile, reference.profile, touts);
    const Deviation referenceBound = largestError(looser.profile, reference.profile, touts);

    std::printf("KIVO77 (LSODE, MF %d) against SUNDIALS CVODE %s (BDF, dense direct linear solver)\n", rc.MF,
                SUNDIALS_VERSION);
    std::printf("example: %s/%s.INT, its first calculation\n", exampleDirectory(), runName());
    std::printf("machine: %s, %u hardware threads; %s, build %s\n", cpuName().c_str(),
                std::thread::hardware_concurrency(), "g++ " __VERSION__, KIVO_BENCH_BUILD_TYPE);
    std::printf("calculation: %d equations, T0 %g to TEND %g min, %zu output times; RTOL %.1E, ATOL %.1E ppm\n", n,
                static_cast<double>(rc.T0), static_cast<double>(rc.TEND), touts.size(), rtol, atol);
    std::printf("errors: largest |y - y_ref| / |y_ref| over the output times and the active species above %.0E ppm\n",
                FLOOR);
    std::printf("        (%ld species-time points); reference CVODE rtol %.0E, atol %.0E ppm on the double copy\n\n",
                kivoError.compared, RTOL_REFERENCE, ATOL_REFERENCE);
    std::printf("%-22s %9s %9s %10s %10s %10s %8s %12s  %s\n", "", "wall ms", "min ms", "RHS evals", "Jacobians",
                "LU factor.", "steps", "max rel err", "where (species at T)");
    printRow("KIVO77 LSODE", kivo.time, kivo.tally, kivoError);
    printRow("CVODE BDF dense", cvode.time, cvode.tally, cvodeError);
    std::printf("%-22s %9.3f %9.3f %10.3f %10.3f %10.3f %8.3f %12.3f\n", "ratio KIVO77 / CVODE",
                ratio(kivo.time.median, cvode.time.median), ratio(kivo.time.min, cvode.time.min),
                ratio(static_cast<double>(kivo.tally.rhs), static_cast<double>(cvode.tally.rhs)),
                ratio(static_cast<double>(kivo.tally.jacobians), static_cast<double>(cvode.tally.jacobians)),
                ratio(static_cast<double>(kivo.tally.factorisations), static_cast<double>(cvode.tally.factorisations)),
                ratio(static_cast<double>(kivo.tally.steps), static_cast<double>(cvode.tally.steps)),
                ratio(kivoError.relative, cvodeError.relative));
    std::printf("\nfor comparison, not the same right-hand side:\n");
    printRow("CVODE on double copy", cvodeDouble.time, cvodeDouble.tally, cvodeDoubleError);
    std::printf("\nCVODE error-test failures: %ld on the program's right-hand side, %ld on the double copy\n",
                cvode.tally.errorTestFailures, cvodeDouble.tally.errorTestFailures);
    std::printf("timed runs: %d of each, in turns (median and fastest of them, after %.1f s of warm-up rounds)\n",
                kivo.time.runs, WARMUP_SECONDS);
    std::printf("reference: %ld steps, %ld RHS evals, %.1f ms; CVODE at rtol %.0E differs from it by at most %.2E (%s)\n",
                reference.tally.steps, reference.tally.rhs, reference.time.median * 1.0E3, RTOL_CHECK,
                referenceBound.relative, where(referenceBound).c_str());
}

}  // namespace
}  // namespace kivo::bench

int main() {
    return kivo::runProgram([] {
        // As INTMAIN sets it for a run: underflows flushed to zero, for both solvers.
        kivo::platform::flushUnderflowToZero();
        const kivo::bench::ScratchDirectory dir;
        kivo::bench::compare();
    });
}
