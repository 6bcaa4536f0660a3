// Macro benchmarks: the example's first calculation in process (INT with its listing, stored
// records, step hook and output times, and what reads it), and KIVO77 as a process: the whole
// example run, and the program's start and end alone.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "example_run.hpp"
#include "input/channels.hpp"
#include "model/records.hpp"
#include "solver/solver.hpp"

extern char** environ;

namespace kivo::bench {
namespace {

// INT alone; reading the header section, the model file and the block is not timed.
void BM_Calculation_InProcess(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        readExampleCalculation();
        st.ResumeTiming();
        INT();
    }
    st.counters["steps"] = state().integ.IWORK(IW_NST);
    st.counters["matrices"] = state().integ.IWORK(IW_NJE);
    io::closeAll();
}
BENCHMARK(BM_Calculation_InProcess)->Unit(benchmark::kMillisecond);

// What precedes INT in the run, for the first calculation: the command line and parameter files
// (INTINI), the header section with the model file (MODL), the calculation block (RDCKC), the
// calc file headers (STOREC) and the listing's legend (INTPRP). Removing the previous files and
// resetting the records are timed with it.
void BM_Calculation_Setup_InProcess(benchmark::State& st) {
    for (auto _ : st) readExampleCalculation();
    io::closeAll();
}
BENCHMARK(BM_Calculation_Setup_InProcess)->Unit(benchmark::kMillisecond);

// Runs the program with the arguments, its console output thrown away; false (the benchmark
// skipped) when it cannot be started or, when exitZero, does not end with exit code 0.
bool runProgram(benchmark::State& st, std::vector<std::string> args, bool exitZero) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = programFile();
    std::vector<char*> argv{program.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int e = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (e != 0) {
        st.SkipWithError(("cannot start " + program + ": " + std::strerror(e)).c_str());
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (exitZero && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        st.SkipWithError("KIVO77 did not end with exit code 0");
        return false;
    }
    return true;
}

// The whole example run by the program, from start to exit; the files of the previous run are
// removed first (not timed).
void BM_Program_WholeProcess(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        clearRunOutputs();
        st.ResumeTiming();
        if (!runProgram(st, {runName()}, true)) break;
    }
}
BENCHMARK(BM_Program_WholeProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program started without a run name: loading and start-up, the usage text, the end.
void BM_Program_StartOnly(benchmark::State& st) {
    for (auto _ : st) {
        if (!runProgram(st, {}, false)) break;
    }
}
BENCHMARK(BM_Program_StartOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kivo::bench
