// The example's calculation set up in process by the program's own routines, for the benchmarks.
//
// Everything runs in a scratch directory laid out as the example expects it (its files in run/, the
// model file in models/ beside it), so the program reads its files exactly as a user's run would.
// The benchmark programs are not test programs: a failure stops them through the program's own
// stop path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "input/array.hpp"
#include "model/records.hpp"
#include "solver/solver.hpp"

namespace kivo::bench {

// The scratch directory: the example's files copied into its run/ folder, which is entered on
// construction; everything is removed, after leaving it, on destruction.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

private:
    std::filesystem::path home_;
    std::filesystem::path dir_;
};

// The example's folder and run name, the model file and the program, as the build found them.
const char* exampleDirectory();
const char* runName();
const char* modelFile();
const char* programFile();

// Removes what earlier runs left in the run folder (listing, calc files, status and scratch files),
// so that every run starts as the first one did.
void clearRunOutputs();

// A fresh program state with the example's first calculation block read, as the main routine
// leaves it just before INT: the run's command line, parameter files, header section and model
// file (MODL), the block (RDCKC), then the calc file headers, time-varying tables and legend when
// the block asks for them. Console output is discarded. Stops the program when the block does not
// end in ".INT" without input errors.
void readExampleCalculation();

// The output times of the calculation as INT takes them: every DPR from T0 and TEND itself.
// Requires constant coefficients (no time-varying tables), as the side-by-side integration does.
std::vector<float> outputTimes();

// The integration of the calculation's active species by LSODE with the driver's settings (the
// tolerance kind, RTOL = EPS, ATOL = EPS x CMIN, task 4 with TEND as the critical time, the
// optional inputs, MF, the 64 x 64 iteration matrix), the right-hand side DIFFUN counted, and no
// post-step hook: it measures the solver, not the driver's per-step work.
class SolverRun {
public:
    // KCONST, as INT begins; the state after readExampleCalculation and KCONST is the starting
    // point. Binds the solver.
    SolverRun();
    // The bound right-hand side counts into this object, which therefore stays where it is.
    SolverRun(const SolverRun&) = delete;
    SolverRun& operator=(const SolverRun&) = delete;
    // Back to the starting point: concentrations, solver inputs, ISTATE 1.
    void restart();
    // One LSODE call to TOUT; stops the program when the solver fails.
    void advanceTo(float tout);
    // The active part of X, the solution.
    std::span<const float> solution() const;
    long rhsCalls() const { return rhsCalls_; }
    // The whole iteration matrix, as INT keeps it.
    std::span<float> matrix() { return pmat_.all(); }

private:
    Arr1<float, MAXSPC, "X at T0"> x0_;
    Arr1<float, MAXNEQ_MATRIX * MAXNEQ_MATRIX, "PMAT"> pmat_;
    std::int16_t iopt_ = 1;
    long rhsCalls_ = 0;
};

}  // namespace kivo::bench
