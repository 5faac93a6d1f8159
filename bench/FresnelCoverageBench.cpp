// The rays of a Fresnel clearance plot over a 1000 x 1000 hilly map (every
// cell decided once, a profile grown one point per step), beside
// GDAL's viewshed called in-process on the same grid in memory, with the same
// observer and target heights, in the same run. The viewshed answers a
// simpler question (line of sight, no Fresnel zone), so it is the floor to
// compare with, not the same work. One thread on both sides.
#include "coverage/FresnelRays.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"

#include "bench/HillyMap.h"
#include "bench/GdalInProcess.h"
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"
#include "terrain/RawCellReaders.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSide = 1000;
constexpr double kTransmitterHeight_m = 30;
constexpr double kReceiverHeight_m = 10;

coverage::FresnelRayInputs inputs() {
    const terrain::MapState& map = terrain::state();
    coverage::FresnelRayInputs in;
    in.lastColumn = kSide - 1;
    in.lastRow = kSide - 1;
    in.centreX = kSide / 2;
    in.centreY = kSide / 2;
    in.transmitterTop_m = map.elevationGrid.raw(terrain::RawCellReaders::Key())(kSide / 2, kSide / 2) + kTransmitterHeight_m;
    in.receiverHeight_m = kReceiverHeight_m;
    in.frequency_GHz = 10.25;
    in.earthFactor = coverage::EffectiveEarthFactor(301);
    in.cellSize_km = double(map.mapHeader.size) / (kSide - 1);
    in.elevation = [](float c, float r) {
        float e = 0;
        std::uint8_t lc = 0;
        terrain::InterpolateElevation(c, r, e, lc);
        return e;
    };
    return in;
}

void BM_FresnelRays(benchmark::State& state) {
    bench::MakeHillyMap(kSide);
    PixelArray pixels;
    for (auto _ : state) {
        pixels.redim(kSide, kSide);
        coverage::FresnelRays rays(inputs());
        rays.run(pixels, {}, {});
        benchmark::DoNotOptimize(pixels.row(1));
    }
    state.counters["cells"] = double(kSide) * kSide;
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_FresnelRays)->UseRealTime()->Unit(benchmark::kMillisecond);

// GDAL's viewshed of the same grid in memory, in-process, into a MEM raster.
void BM_GdalViewshed(benchmark::State& state) {
#if VLT_BENCH_HAVE_GDAL
    bench::MakeHillyMap(kSide);
    const double cell_m = double(terrain::state().mapHeader.size) * 1000 / (kSide - 1);
    const bench::GdalDataset grid = bench::MapGridInMemory(kSide, cell_m);
    const double centre = (kSide / 2 + 0.5) * cell_m;
    for (auto _ : state) {
        const bench::GdalDataset view =
            bench::Viewshed(grid.get(), centre, centre, kTransmitterHeight_m, kReceiverHeight_m, 0.85714);
        if (!view) {
            state.SkipWithError("GDALViewshedGenerate failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
#else
    state.SkipWithError(bench::kGdalSummaryNote);
#endif
}
BENCHMARK(BM_GdalViewshed)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    return bench::RunComparing(
        argc, argv,
        {{"Fresnel rays vs line of sight", "BM_FresnelRays", "BM_GdalViewshed", "GDAL viewshed in-process"}},
        bench::kGdalSummaryNote);
}
