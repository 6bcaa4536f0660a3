// Micro benchmarks at the example's state an hour into the calculation: one DIFUN evaluation, one
// iteration matrix (PREPJ: the finite-difference columns and the factorisation), one solver step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "example_run.hpp"
#include "model/mechanism.hpp"
#include "model/model.hpp"
#include "model/records.hpp"
#include "solver/solver.hpp"

namespace kivo::bench {
namespace {

using solver::Mat1;
using solver::Vec1;

constexpr float SNAPSHOT_TIME = 60.0F;  // minutes: past the start transient, the light on

// The example integrated to SNAPSHOT_TIME with the driver's settings; what a step changes is kept
// so that every timed step can start from the same state.
class MidRun {
public:
    MidRun() {
        readExampleCalculation();
        run_ = std::make_unique<SolverRun>();
        for (const float t : outputTimes()) {
            if (t > SNAPSHOT_TIME) break;
            run_->advanceTo(t);
        }
        IntegrationState& is = state().integ;
        saved_->solver = is;
        saved_->rwork = is.RWORK;
        saved_->iwork = is.IWORK;
        saved_->x = state().model.X;
        saved_->tlast = state().run.TLAST;
        std::ranges::copy(usedMatrix(), saved_->pmat.all().begin());
    }

    // What a step reads: the solver's record and work arrays, the concentrations, the matrix.
    void restore() {
        IntegrationState& is = state().integ;
        static_cast<SolverState&>(is) = saved_->solver;
        is.RWORK = saved_->rwork;
        is.IWORK = saved_->iwork;
        state().model.X = saved_->x;
        state().run.TLAST = saved_->tlast;
        std::ranges::copy(saved_->pmat.slice(1, static_cast<int>(usedMatrix().size())), usedMatrix().begin());
    }

    SolverRun& run() { return *run_; }
    std::int16_t savedNJE() const { return saved_->solver.NJE; }

    // The solver's regions of RWORK and IWORK, and the solution vector, as LSODE hands them on.
    struct Views {
        Vec1<float> y;
        Mat1<float> yh;
        Vec1<float> ewt, savf, acor, wm;
        Vec1<std::int16_t> iwm;
    };
    static Views views() {
        IntegrationState& is = state().integ;
        ModelData& md = state().model;
        const Vec1<float> rw("RWORK", is.RWORK.all());
        return Views{Vec1<float>("Y", md.X.slice(md.IACT1, is.N)),
                     Mat1<float>(rw.sub("YH", is.LYH, is.LWM - is.LYH), is.NYH),
                     rw.sub("EWT", is.LEWT, is.N),
                     rw.sub("SAVF", is.LSAVF, is.N),
                     rw.sub("ACOR", is.LACOR, is.N),
                     rw.sub("WM", is.LWM, is.LEWT - is.LWM),
                     Vec1<std::int16_t>("IWORK", is.IWORK.all())};
    }

private:
    std::span<float> usedMatrix() {
        const auto n = static_cast<std::size_t>(state().integ.N);
        return run_->matrix().first(n * n);
    }

    struct Saved {
        SolverState solver;
        Arr1<float, LRWORK, "RWORK"> rwork;
        Arr1<std::int16_t, LIWORK, "IWORK"> iwork;
        Arr1<float, MAXSPC, "X"> x;
        float tlast = 0.0F;
        Arr1<float, MAXNEQ_MATRIX * MAXNEQ_MATRIX, "PMAT"> pmat;
    };
    std::unique_ptr<SolverRun> run_;
    std::unique_ptr<Saved> saved_ = std::make_unique<Saved>();
};

// The generated routine alone, on the program's arrays.
void BM_DIFUN(benchmark::State& st) {
    MidRun mid;
    ModelData& md = state().model;
    IntegrationState& is = state().integ;
    const RunControl& rc = state().run;
    Arr1<float, MAXACT, "OUT"> out;
    float* xa = md.X.slice(md.IACT1, md.NACT).data();
    float* xs = md.X.slice(md.ISS1, md.NSS).data();
    for (auto _ : st) {
        DIFUN(md.X.data(), md.RK.data(), is.RXRATE.data(), md.COEF.data(), out.data(), xa, xs, rc.T, rc.TEMP);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DIFUN);

// DIFFUN, the right-hand side the solver calls, at a time it has seen (no refresh).
void BM_DIFFUN(benchmark::State& st) {
    MidRun mid;
    const ModelData& md = state().model;
    Arr1<float, MAXACT, "YDOT"> ydot;
    const float t = state().run.TLAST;
    for (auto _ : st) {
        DIFFUN(t, ydot.slice(1, md.NACT));
        benchmark::DoNotOptimize(ydot.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DIFFUN);

// One iteration matrix: NEQ perturbed evaluations of DIFFUN and the LU factorisation.
void BM_PREPJ(benchmark::State& st) {
    MidRun mid;
    const long before = mid.run().rhsCalls();
    for (auto _ : st) {
        const MidRun::Views v = MidRun::views();
        PREPJ(v.y, v.ewt, v.acor, v.savf, v.wm, v.iwm, mid.run().matrix());
        benchmark::ClobberMemory();
    }
    st.counters["rhs_per_matrix"] =
        benchmark::Counter(static_cast<double>(mid.run().rhsCalls() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PREPJ);

// One STODE step, each from the same state. The restore of that state is timed with it (pausing
// the timer would cost more than the step); BM_StepRestore is that restore alone. The counters say
// what such a step costs: right-hand sides, and whether it forms a new matrix.
void BM_STODE(benchmark::State& st) {
    MidRun mid;
    const long rhsBefore = mid.run().rhsCalls();
    long matrices = 0;
    for (auto _ : st) {
        mid.restore();
        const MidRun::Views v = MidRun::views();
        STODE(v.y, v.yh, v.ewt, v.savf, v.acor, v.wm, v.iwm, mid.run().matrix());
        matrices += static_cast<std::int16_t>(state().integ.NJE - mid.savedNJE());
        if (state().integ.KFLAG != 0) st.SkipWithError("the step failed");
    }
    st.counters["rhs_per_step"] = benchmark::Counter(static_cast<double>(mid.run().rhsCalls() - rhsBefore),
                                                     benchmark::Counter::kAvgIterations);
    st.counters["matrices_per_step"] =
        benchmark::Counter(static_cast<double>(matrices), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_STODE);

void BM_StepRestore(benchmark::State& st) {
    MidRun mid;
    for (auto _ : st) {
        mid.restore();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StepRestore);

}  // namespace
}  // namespace kivo::bench
