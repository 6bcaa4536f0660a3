// The benchmark program's main: the scratch directory of the example, the program's floating-point
// environment, and the program's stop path around the benchmarks.
#include <benchmark/benchmark.h>

#include <string>

#include "example_run.hpp"
#include "input/stop.hpp"
#include "platform/platform.hpp"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    return kivo::runProgram([&] {
        // The library has reported them.
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) kivo::stopProgram(1, {}, kivo::StopText::None);
        // As INTMAIN sets it for a run: underflows flushed to zero.
        kivo::platform::flushUnderflowToZero();
        const kivo::bench::ScratchDirectory dir;
        benchmark::AddCustomContext("example", std::string(kivo::bench::exampleDirectory()) + "/" +
                                                   kivo::bench::runName() + ".INT");
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    });
}
