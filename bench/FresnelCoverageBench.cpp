// The rays of a Fresnel clearance plot over a 1000 x 1000 hilly map (every
// cell decided once, a profile grown one point per step), beside
// gdal_viewshed on the same grid written as GeoTIFF with the same observer
// and target heights, in the same run. The viewshed answers a simpler
// question (line of sight, no Fresnel zone), so it is the floor to compare
// with, not the same work.
#include "coverage/FresnelRays.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"

#include "bench/HillyMap.h"
#include "bench/MapGridGeoTiff.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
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
    in.transmitterTop_m = map.elevationGrid(kSide / 2, kSide / 2) + kTransmitterHeight_m;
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

// The same grid as an ESRI ASCII grid turned into GeoTIFF, then the viewshed.
void BM_GdalViewshed(benchmark::State& state) {
    if (QStandardPaths::findExecutable(QStringLiteral("gdal_viewshed")).isEmpty()) {
        state.SkipWithError("gdal_viewshed is not installed");
        return;
    }
    bench::MakeHillyMap(kSide);
    const terrain::MapState& map = terrain::state();
    QTemporaryDir dir;
    const QString asc = dir.filePath(QStringLiteral("grid.asc"));
    const QString tif = dir.filePath(QStringLiteral("grid.tif"));
    const double cell_m = double(map.mapHeader.size) * 1000 / (kSide - 1);
    if (!bench::WriteMapGridGeoTiff(asc, tif, kSide, cell_m)) {
        state.SkipWithError("gdal_translate failed");
        return;
    }
    const double centre = (kSide / 2 + 0.5) * cell_m;
    const QStringList args = {QStringLiteral("-q"), QStringLiteral("-ox"), QString::number(centre, 'f', 3),
                              QStringLiteral("-oy"), QString::number(centre, 'f', 3), QStringLiteral("-oz"),
                              QString::number(kTransmitterHeight_m), QStringLiteral("-tz"),
                              QString::number(kReceiverHeight_m), tif, dir.filePath(QStringLiteral("view.tif"))};
    for (auto _ : state) {
        if (QProcess::execute(QStringLiteral("gdal_viewshed"), args) != 0) {
            state.SkipWithError("gdal_viewshed failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
// Wall-clock time: the work runs in the child process, not in this one.
BENCHMARK(BM_GdalViewshed)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
