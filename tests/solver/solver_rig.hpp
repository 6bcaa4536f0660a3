// A test rig for the solver: its own state record, work arrays, right-hand side and step hook.
//
// The rig is bound as the program binds its integration record: the right-hand side reads the
// solution from the rig's own array y, the one handed to LSODE, as DIFFUN reads X.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "solver/solver.hpp"

namespace kivo::test {

using Rhs = std::function<void(float t, std::span<const float> y, std::span<float> f)>;

class SolverRig {
public:
    SolverRig(std::vector<float> y0, Rhs rhs) : y(std::move(y0)), f_(std::move(rhs)) {
        state.NEQ = static_cast<std::int16_t>(y.size());
        bind();
    }
    SolverRig(const SolverRig&) = delete;
    SolverRig& operator=(const SolverRig&) = delete;

    // The hooks capture this rig; a test that works with two rigs binds the one it calls.
    void bind() {
        bindSolver(state, SolverHooks{
                              [this](float t, std::span<float> f) {
                                  ++rhsCalls;
                                  f_(t, std::span<const float>(y), f);
                              },
                              [this](float t, std::span<const float> yh1) {
                                  ++stepCalls;
                                  stepTimes.push_back(t);
                                  if (onStep) onStep(t, yh1);
                              },
                          });
    }

    void call(float tout) {
        LSODE(y, t, tout, itol, rtol, atol, itask, istate, iopt, rwork, lrw, iwork, liw, mf, pmat);
    }

    float& rw(int i) { return rwork.at(static_cast<std::size_t>(i - 1)); }
    std::int16_t& iw(int i) { return iwork.at(static_cast<std::size_t>(i - 1)); }
    // First history column, i.e. the accepted values at RWORK(13).
    float yh1(int i) { return rw(RW_YH + i - 1); }

    SolverState state{};
    std::vector<float> y;
    float t = 0.0f;
    std::int16_t itol = 1;
    std::vector<float> rtol{1.0E-4f};
    std::vector<float> atol{1.0E-6f};
    std::int16_t itask = 1;
    std::int16_t istate = 1;
    std::int16_t iopt = 0;
    std::int16_t mf = 22;
    std::int16_t lrw = 598;
    std::int16_t liw = 84;
    std::array<float, 598> rwork{};
    std::array<std::int16_t, 84> iwork{};
    std::vector<float> pmat = std::vector<float>(64 * 64);

    long rhsCalls = 0;
    long stepCalls = 0;
    std::vector<float> stepTimes;
    std::function<void(float t, std::span<const float> yh1)> onStep;

private:
    Rhs f_;
};

}  // namespace kivo::test
