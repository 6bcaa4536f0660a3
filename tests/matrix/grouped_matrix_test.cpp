// The iteration matrix of the shipped mechanism by column groups, against the column-by-column rule:
// bit for bit at the states of the example calculation and at harder ones, and a whole calculation
// the same either way.
//
// The example's first calculation is read by the program's own routines from a copy of examples/
// (its files in run/, the model file in models/ beside it, as its MODELING.PRM expects).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "driver/rate_integrals.hpp"
#include "input/channels.hpp"
#include "model/mechanism.hpp"
#include "model/model.hpp"
#include "model/records.hpp"
#include "platform/platform.hpp"
#include "solver/solver.hpp"
#include "../support/scratch_dir.hpp"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using solver::Vec1;

std::vector<std::uint32_t> bits(std::span<const float> v) {
    std::vector<std::uint32_t> b;
    for (float x : v) b.push_back(std::bit_cast<std::uint32_t>(x));
    return b;
}

// One accepted step of the example: its time, step size and values.
struct StepState {
    float t = 0.0F;
    float h = 0.0F;
    std::vector<float> y;
};

class GroupedMatrix : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories("run");
        fs::create_directories("models");
        for (const auto& f : fs::directory_iterator(KIVO_EXAMPLES))
            fs::copy_file(f.path(), fs::path("run") / f.path().filename());
        fs::copy_file(fs::path(KIVO_MODELS) / "KIVO77.MOD", fs::path("models") / "KIVO77.MOD");
        fs::current_path("run");
        io::setConsoleSink([](std::string_view) {});
        resetProgramState();
        resetIntegrationControl();
        resetRateIntegrals();
        resetCalcFileState();
        state().files.MODNAM = "KIVO77";
        char program[] = "KIVO77";
        char run[] = "CHAMBER";
        char* argv[] = {program, run};
        platform::setCommandTail(2, argv);
        INTINI();
        MODL();
        RDCKC();
        ASSERT_EQ(state().run.NERR, 0);
        KCONST();
        ASSERT_FALSE(mechanismColumnGroups().empty()) << "the shipped mechanism has column groups";
    }
    void TearDown() override { io::closeAll(); }

    static ModelData& md() { return state().model; }
    static std::span<float> active() { return md().X.slice(md().IACT1, md().NACT); }

    // The example integrated to TEND as INT calls the solver, with or without the column groups;
    // the values at every output time, and every accepted step when steps is given.
    std::vector<float> integrate(bool grouped, std::vector<StepState>* steps, long* evaluations) {
        ProgramState& ps = state();
        RunControl& rc = ps.run;
        IntegrationState& is = ps.integ;
        const std::vector<float> x0(md().X.all().begin(), md().X.all().end());
        rc.T = rc.T0;
        rc.TLAST = rc.TEND + rc.DPR;
        setFirstSolverCall();
        is.RWORK(RW_TCRIT) = rc.TEND;
        long calls = 0;
        bindSolver(is, SolverHooks{[&calls](float t, std::span<float> f) {
                                       ++calls;
                                       DIFFUN(t, f);
                                   },
                                   [&is, steps](float t, std::span<const float> y) {
                                       if (steps) steps->push_back({t, is.H, {y.begin(), y.end()}});
                                   },
                                   grouped ? mechanismColumnGroups() : ColumnGroups{}});
        std::vector<float> out;
        std::int16_t iopt = 1;
        for (float tout = rc.T0 + rc.DPR; rc.T < rc.TEND; tout = std::min(tout + rc.DPR, rc.TEND)) {
            LSODE(active(), rc.T, tout, 1, std::span<const float>(&rc.EPS, 1), is.ATOL.all(), 4, rc.ISTATE, iopt,
                  is.RWORK.all(), LRWORK, is.IWORK.all(), LIWORK, rc.MF, pmat_);
            EXPECT_EQ(rc.ISTATE, 2);
            if (rc.ISTATE != 2) break;
            iopt = 0;
            out.insert(out.end(), active().begin(), active().end());
        }
        out.push_back(static_cast<float>(is.IWORK(IW_NST)));
        out.push_back(static_cast<float>(is.IWORK(IW_NFE)));
        out.push_back(static_cast<float>(is.IWORK(IW_NJE)));
        std::copy(x0.begin(), x0.end(), md().X.all().begin());
        if (evaluations) *evaluations = calls;
        return out;
    }

    // What one matrix leaves: its factors and pivots, and the evaluation behind it (all of X, the
    // rates, the work vector), with Y restored.
    struct Matrix {
        std::vector<std::uint32_t> factors, x, rates, ftem;
        std::vector<std::int16_t> pivots;
        int evaluations = 0;
        int nfe = 0;
    };

    // PREPJ at the values y, time t and step h, as STODE calls it: SAVF evaluated just before.
    Matrix matrix(const std::vector<float>& y, float t, float h, bool grouped) {
        const int n = md().NACT;
        SolverState s{};
        s.N = static_cast<std::int16_t>(n);
        s.NEQ = s.N;
        s.H = h;
        s.EL0 = 1.0F;
        s.TN = t;
        s.UROUND = R1MACH(4);
        int calls = 0;
        bindSolver(s, SolverHooks{[&calls](float tt, std::span<float> f) {
                                      ++calls;
                                      DIFFUN(tt, f);
                                  },
                                  {}, grouped ? mechanismColumnGroups() : ColumnGroups{}});
        std::copy(y.begin(), y.end(), active().begin());
        // A refresh of the time-dependent values is due, as after a new segment.
        state().run.TLAST = t + 1.0F;
        std::vector<float> savf(static_cast<std::size_t>(n)), ftem(savf.size()), ewt(savf.size());
        std::vector<float> wm = {std::sqrt(s.UROUND), 0.0F};
        for (int i = 0; i < n; ++i)
            ewt[static_cast<std::size_t>(i)] = 1.0F / (state().run.EPS * std::fabs(y[static_cast<std::size_t>(i)]) +
                                                        state().run.EPS * state().run.CMIN);
        DIFFUN(t, savf);
        calls = 0;
        std::vector<std::int16_t> iwm(84, 0);
        std::fill(pmat_.begin(), pmat_.end(), 0.0F);
        PREPJ(Vec1<float>("Y", active()), Vec1<float>("EWT", ewt), Vec1<float>("FTEM", ftem),
              Vec1<float>("SAVF", savf), Vec1<float>("WM", wm), Vec1<std::int16_t>("IWM", iwm), pmat_);
        EXPECT_EQ(bits(active()), bits(y)) << "Y restored exactly";
        Matrix m;
        m.factors = bits(std::span<const float>(pmat_).first(static_cast<std::size_t>(n * n)));
        m.pivots.assign(iwm.begin() + IW_PIVOTS - 1, iwm.begin() + IW_PIVOTS - 1 + n);
        m.x = bits(md().X.all());
        m.rates = bits(state().integ.RXRATE.all());
        m.ftem = bits(ftem);
        m.evaluations = calls;
        m.nfe = s.NFE;
        return m;
    }

    void expectSameMatrix(const std::vector<float>& y, float t, float h, const std::string& what) {
        const Matrix g = matrix(y, t, h, true);
        const Matrix c = matrix(y, t, h, false);
        EXPECT_EQ(g.factors, c.factors) << what;
        EXPECT_EQ(g.pivots, c.pivots) << what;
        EXPECT_EQ(g.x, c.x) << what << ": the steady states left behind";
        EXPECT_EQ(g.rates, c.rates) << what << ": the rates left behind";
        EXPECT_EQ(g.ftem, c.ftem) << what;
        EXPECT_EQ(g.nfe, c.nfe) << what;
        EXPECT_EQ(c.evaluations, md().NACT) << what;
        EXPECT_EQ(g.evaluations, static_cast<int>(mechanismColumnGroups().groupStart.size()) - 1) << what;
    }

    testing::ScratchDir dir_;
    std::vector<float> pmat_ = std::vector<float>(MAXNEQ_MATRIX * MAXNEQ_MATRIX, 0.0F);
};

TEST_F(GroupedMatrix, EqualsTheColumnByColumnMatrixAtEveryStepOfTheExample) {
    std::vector<StepState> steps;
    integrate(true, &steps, nullptr);
    ASSERT_GT(steps.size(), 50U);
    for (const StepState& s : steps) expectSameMatrix(s.y, s.t, s.h, "step at T = " + std::to_string(s.t));
}

// States the example does not reach: species at zero (the increment then comes from R0 and the
// weight alone), tiny and huge concentrations, a step of zero (R0 = 1), and non-finite values.
TEST_F(GroupedMatrix, EqualsTheColumnByColumnMatrixAtHarderStates) {
    std::vector<StepState> steps;
    integrate(true, &steps, nullptr);
    ASSERT_FALSE(steps.empty());
    const StepState& mid = steps[steps.size() / 2];
    struct Variant {
        const char* what;
        float scale;
        int zeroEvery;
        float h;
    };
    const Variant variants[] = {
        {"as integrated", 1.0F, 0, 0.0F},   {"every third species at zero", 1.0F, 3, 0.0F},
        {"all at zero", 0.0F, 0, 0.0F},     {"a millionth of it", 1.0E-6F, 0, 0.0F},
        {"a thousand times it", 1.0E3F, 2, 0.0F}, {"a step of 100 minutes", 1.0F, 5, 100.0F},
    };
    for (const Variant& v : variants) {
        std::vector<float> y = mid.y;
        for (std::size_t i = 0; i < y.size(); ++i) {
            y[i] *= v.scale;
            if (v.zeroEvery > 0 && i % static_cast<std::size_t>(v.zeroEvery) == 0) y[i] = 0.0F;
        }
        expectSameMatrix(y, mid.t, v.h, v.what);
        expectSameMatrix(y, mid.t, mid.h, std::string(v.what) + ", the step's own h");
    }
    std::vector<float> y = mid.y;
    y[1] = std::numeric_limits<float>::infinity();
    expectSameMatrix(y, mid.t, mid.h, "an infinite species");
    y[1] = std::numeric_limits<float>::quiet_NaN();
    expectSameMatrix(y, mid.t, mid.h, "a NaN species");
}

TEST_F(GroupedMatrix, AWholeCalculationIsTheSameWithFewerEvaluations) {
    long grouped = 0;
    long columns = 0;
    const std::vector<float> a = integrate(true, nullptr, &grouped);
    const std::vector<float> b = integrate(false, nullptr, &columns);
    EXPECT_EQ(bits(a), bits(b));
    const long matrices = state().integ.IWORK(IW_NJE);
    const long perMatrix = md().NACT - (static_cast<long>(mechanismColumnGroups().groupStart.size()) - 1);
    EXPECT_EQ(columns - grouped, matrices * perMatrix);
}

}  // namespace
}  // namespace kivo
