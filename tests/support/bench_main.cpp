// The main of the benchmark programs: the program starts as every program does, then runs its
// benchmarks.
#include <benchmark/benchmark.h>

#include "layout/startup.h"

int main(int argc, char** argv) {
    qv_startup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
