// The main() of the benchmarks whose code runs Qt's event-free core (file
// access, processes, text codecs) and so needs a QCoreApplication, but no
// windows.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
