// Visual coverage (radials out to the farthest corner, computed and painted)
// and the visual horizon on a 1000 x 1000 grid of 60 m cells, beside GDAL's
// viewshed of the same grid called in-process, in the same run.
//
// Like for like: the viewshed decides every cell of the grid, so ours is
// compared at an azimuth step of one cell at the farthest corner (every cell
// reached); the 1-degree sweep the dialog offers by default is timed too,
// but not compared. GDAL's viewshed runs on one thread; ours is timed on one
// thread and on every core (radials are computed on every core and painted
// in order).
#include "HillyMap.h"
#include "coverage/OrderedRows.h"
#include "views/VisualCoverage.h"
#include "views/VisualHorizon.h"
#include "bench/GdalInProcess.h"
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"
#include "terrain/RawCellReaders.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kSide = 1000;
constexpr int kLast = kSide - 1;
constexpr float kSensor_m = 10;
constexpr float kTarget_m = 2;
constexpr double kCell_m = 60'000.0 / kLast;   // the hilly map is 60 km north-south

void makeMap() {
    static bool made = false;
    if (made) return;
    bench::MakeHillyMap(kSide);
    made = true;
}

// The observer stands on picture pixel (kSide / 2, kSide / 2): grid row
// kLast - kSide / 2.
float eye_m() { return float(terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(kSide / 2, kLast - kSide / 2)) + kSensor_m; }

// First argument 1: the azimuth step of one grid cell at the farthest
// corner; 0: one degree. Second: the worker threads (0: every core).
void BM_VisualCoverage(benchmark::State& state) {
    makeMap();
    coverage::SetCoverageThreadCount(int(state.range(1)));
    views::VisualCoverageInput in;
    in.lastColumn = kLast;
    in.lastRow = kLast;
    in.mapSize_km = terrain::state().mapHeader.size;
    in.x0_px = kSide / 2;
    in.y0_px = kSide / 2;
    in.eye_m = eye_m();
    in.targetH_m = kTarget_m;
    in.aztMin_deg = 0;
    in.aztMax_deg = 360;
    in.aztInc_deg = 1;
    in.dMin_km = 0.01f;
    in.dMax_km = 1000;
    if (state.range(0) == 1) in.aztInc_deg = float(180 / M_PI / views::VisualGeometryFor(in).n);
    QImage image(kSide, kSide, QImage::Format_RGB32);
    long long cells = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        const views::VisualGeometry g = views::VisualGeometryFor(in);
        views::VisualStyle style;
        style.contour = true;
        views::VisualPainter painter(in, g, style);
        views::RunVisualRadials(in, g, painter, image, nullptr, nullptr);
        cells = painter.visibleCells();
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["visible_cells"] = double(cells);
    state.counters["radials"] = double(views::VisualGeometryFor(in).N + 1);
    coverage::SetCoverageThreadCount(0);
}
BENCHMARK(BM_VisualCoverage)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_VisualHorizon(benchmark::State& state) {
    makeMap();
    views::HorizonInput in;
    in.c0 = kSide / 2;
    in.r0 = kSide / 2;
    in.lastColumn = kLast;
    in.lastRow = kLast;
    in.mapSize_km = terrain::state().mapHeader.size;
    in.eye_m = eye_m();
    in.targetH_m = kTarget_m;
    in.corners = terrain::state().mapCorners;
    for (auto _ : state) {
        const views::VisualHorizon h = views::ComputeVisualHorizon(in);
        benchmark::DoNotOptimize(h.angle_deg.data());
    }
}
BENCHMARK(BM_VisualHorizon)->Unit(benchmark::kMillisecond)->UseRealTime();

// GDAL's viewshed of the same grid, in-process: the grid handed over in
// memory as a GeoTIFF would hold it (UTM, square cells, north row first),
// the observer on the same cell at the same height, the earth's curvature
// without refraction as ours, every cell of the grid into a MEM raster.
void BM_GdalViewshed(benchmark::State& state) {
#if VLT_BENCH_HAVE_GDAL
    makeMap();
    const std::vector<std::int16_t> cells = bench::NorthRowFirst(terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key()).cells(), kSide);
    const double north = 5000000 + kSide * kCell_m;
    const bench::GdalDataset grid =
        bench::MemoryGrid(cells.data(), kSide, kSide, {500000, kCell_m, 0, north, 0, -kCell_m}, 32632);
    const double ox = 500000 + (kSide / 2 + 0.5) * kCell_m;
    const double oy = north - (kSide / 2 + 0.5) * kCell_m;   // picture row kSide / 2, as ours
    long long visible = 0;
    for (auto _ : state) {
        const bench::GdalDataset view = bench::Viewshed(grid.get(), ox, oy, kSensor_m, kTarget_m, 1.0);
        if (!view) {
            state.SkipWithError("GDALViewshedGenerate failed");
            return;
        }
        state.PauseTiming();
        std::vector<std::uint8_t> out(std::size_t(kSide) * kSide);
        if (GDALRasterIO(GDALGetRasterBand(view.get(), 1), GF_Read, 0, 0, kSide, kSide, out.data(), kSide, kSide,
                         GDT_Byte, 0, 0) == CE_None)
            visible = std::count(out.begin(), out.end(), std::uint8_t(255));
        state.ResumeTiming();
    }
    state.counters["visible_cells"] = double(visible);
#else
    state.SkipWithError(bench::kGdalSummaryNote);
#endif
}
BENCHMARK(BM_GdalViewshed)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    return bench::RunComparing(argc, argv,
                               {{"line of sight, every cell, one thread", "BM_VisualCoverage/1/1",
                                 "BM_GdalViewshed", "GDAL viewshed in-process"},
                                {"line of sight, every cell, every core", "BM_VisualCoverage/1/0",
                                 "BM_GdalViewshed", "GDAL viewshed in-process"}},
                               bench::kGdalSummaryNote);
}
