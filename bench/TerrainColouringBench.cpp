// The terrain colourings of a 1000 x 1000 map picture, beside GDAL on the
// same grid called in-process, in the same run: the contours against
// GDALContourGenerate, the relief shadows against gdaldem's hillshade. Both
// sides start from the grid in memory and end with their result in memory
// (our picture; GDAL's line layer or shade raster): no file and no process
// start-up in either timing. The flood of a serpentine basin has no peer.
//
// The work is alike, not the same: our contours are painted cells where
// GDAL traces lines, and our shadows are cast along the light (a cell behind
// a ridge is dark) where the hillshade shades each cell by its own slope.
// One thread on both sides.
//
//   build/benchbin/bench_terrain_colouring
#include "bench/GdalInProcess.h"
#include "bench/HillyMap.h"
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"
#include "overlays/ElevationContours.h"
#include "overlays/ReliefShadow.h"
#include "overlays/StrataFlood.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kSide = 1000;
constexpr double kCell_m = 30;
constexpr float kInterval_m = 50;
constexpr double kLightAzimuth_deg = 315, kLightElevation_deg = 15;

const terrain::ElevationGrid& grid() {
    static const terrain::ElevationGrid g = [] {
        terrain::ElevationGrid g;
        g.reallocate(kSide, kSide);
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) g(c, r) = bench::HillyTerrainAt(c, r);
        return g;
    }();
    return g;
}

PixelArray whitePicture() {
    PixelArray p;
    p.redim(kSide, kSide);
    for (int y = 1; y <= kSide; ++y) std::fill(p.row(y), p.row(y) + kSide, 0xFFFFFFu);
    return p;
}

#if VLT_BENCH_HAVE_GDAL
// The same grid for GDAL, north row first, in UTM with square cells.
void* gdalGrid() {
    static const bench::GdalDataset ds = [] {
        const std::vector<std::int16_t> cells = bench::NorthRowFirst(grid().cells(), kSide);
        return bench::MemoryGrid(cells.data(), kSide, kSide, {500000, kCell_m, 0, 5030000, 0, -kCell_m}, 32632);
    }();
    return ds.get();
}
#endif

void BM_DrawContours(benchmark::State& state) {
    const terrain::ElevationGrid& g = grid();
    for (auto _ : state) {
        PixelArray p = whitePicture();
        overlays::PaintContours(g, p, overlays::TerrainWorkSpan(kSide - 1, kSide - 1, {}),
                                {kInterval_m, 0, false}, nullptr);
        benchmark::DoNotOptimize(p.row(1));
    }
}
BENCHMARK(BM_DrawContours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GdalContour(benchmark::State& state) {
#if VLT_BENCH_HAVE_GDAL
    void* ds = gdalGrid();
    long long lines = 0;
    for (auto _ : state)
        if ((lines = bench::Contours(ds, kInterval_m)) < 0) state.SkipWithError("GDALContourGenerate failed");
    state.counters["lines"] = double(lines);
#else
    state.SkipWithError(bench::kGdalSummaryNote);
#endif
}
BENCHMARK(BM_GdalContour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShadePicture(benchmark::State& state) {
    const terrain::ElevationGrid& g = grid();
    for (auto _ : state) {
        PixelArray p = whitePicture();
        const overlays::ShadowMask mask =
            overlays::ComputeShadowMask(g, {kLightAzimuth_deg, kLightElevation_deg, kCell_m}, nullptr);
        overlays::DarkenShadows(mask, overlays::ShadowBrightness(30), p, nullptr);
        benchmark::DoNotOptimize(p.row(1));
    }
}
BENCHMARK(BM_ShadePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GdaldemHillshade(benchmark::State& state) {
#if VLT_BENCH_HAVE_GDAL
    void* ds = gdalGrid();
    for (auto _ : state) {
        // A MEM result is computed when it is made.
        const bench::GdalDataset shade =
            bench::DemProcessing(ds, "hillshade", {"-of", "MEM", "-az", "315", "-alt", "15"});
        if (!shade) state.SkipWithError("GDALDEMProcessing failed");
    }
#else
    state.SkipWithError(bench::kGdalSummaryNote);
#endif
}
BENCHMARK(BM_GdaldemHillshade)->Unit(benchmark::kMillisecond)->UseRealTime();

// A channel one cell wide winding back and forth through the whole grid:
// the flood must follow every bend.
void BM_FloodSerpentine(benchmark::State& state) {
    terrain::ElevationGrid g;
    g.reallocate(kSide, kSide);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            const bool gapAtEast = (r / 2) % 2 == 0;
            g(c, r) = r % 2 == 0 || (gapAtEast ? c == kSide - 1 : c == 0) ? 0 : 100;
        }
    PixelArray p = whitePicture();
    std::int64_t cells = 0;
    for (auto _ : state) {
        const overlays::FloodRegion region = overlays::FloodFrom(g, 0, 0, 10, nullptr);
        overlays::PaintFlood(region, p, 0xFF0000);
        cells = region.cells;
    }
    state.counters["cells"] = double(cells);
}
BENCHMARK(BM_FloodSerpentine)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    return bench::RunComparing(argc, argv,
                               {{"contours", "BM_DrawContours", "BM_GdalContour", "GDAL contours in-process"},
                                {"relief shadows", "BM_ShadePicture", "BM_GdaldemHillshade",
                                 "GDAL hillshade in-process"}},
                               bench::kGdalSummaryNote);
}
