// Macro benchmarks: the example's first calculation in process (INT with its listing, stored
// records, step hook and output times), and the whole example run by KIVO77 as a process.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>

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

// The whole example run by the program, from start to exit, its console output thrown away; the
// files of the previous run are removed first (not timed).
void BM_Program_WholeProcess(benchmark::State& st) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = programFile();
    std::string run = runName();
    char* argv[] = {program.data(), run.data(), nullptr};
    for (auto _ : st) {
        st.PauseTiming();
        clearRunOutputs();
        st.ResumeTiming();
        pid_t pid = 0;
        if (const int e = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ); e != 0) {
            st.SkipWithError(("cannot start " + program + ": " + std::strerror(e)).c_str());
            break;
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            st.SkipWithError("KIVO77 did not end with exit code 0");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_Program_WholeProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kivo::bench
