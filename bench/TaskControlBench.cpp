// The cost of the progress function. The computation library and the
// program's own loops call ProgressCallback after every row, radial or point,
// so a call must stay far below the work of one row (goal: a few
// microseconds, most of it the window system's event check).
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "bench/ProgramState.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

static void BM_ProgressCallback(benchmark::State& state) {
    taskState() = TaskState{};
    SetTaskCodeForTests(Task::ComputeCoverage);
    taskState().ProgressTotal = 1'000'000;
    std::int32_t count = 0;
    for (auto _ : state) benchmark::DoNotOptimize(ProgressCallback(count++));
    taskState() = TaskState{};
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProgressCallback);

static void BM_SetProgressSamePercent(benchmark::State& state) {
    taskState() = TaskState{};
    taskState().ProgressTotal = 1'000'000;
    for (auto _ : state) SetProgress(500);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetProgressSamePercent);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);   // the event loop ProgressCallback lets run
    bench::StartProgramState();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
