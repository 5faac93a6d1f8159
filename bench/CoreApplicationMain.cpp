// The main() of the benchmarks that need no windows and no summary of their
// own: the program's state (a QCoreApplication, the settings store started,
// bench/ProgramState.h) and then every benchmark selected.
#include "bench/ProgramState.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
