// Visual coverage (1-degree radials out to the farthest corner, computed and
// painted) and the visual horizon on a 1000 x 1000 grid of 60 m cells, and
// gdal_viewshed on the same grid as a GeoTIFF in a metric CRS, in the same
// run.
#include "HillyMap.h"
#include "views/VisualCoverage.h"
#include "views/VisualHorizon.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int kSide = 1000;
constexpr int kLast = kSide - 1;
constexpr float kSensor_m = 10;
constexpr float kTarget_m = 2;
constexpr double kCell_m = 60'000.0 / kLast;   // the hilly map is 60 km north-south

std::string scratch(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/vlt-los-bench-" + name;
}

void makeMap() {
    static bool made = false;
    if (made) return;
    bench::MakeHillyMap(kSide);
    made = true;
}

float eye_m() { return float(terrain::state().elevationGrid(kSide / 2, kSide / 2)) + kSensor_m; }

void BM_VisualCoverage(benchmark::State& state) {
    makeMap();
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
}
BENCHMARK(BM_VisualCoverage)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The same grid as a GeoTIFF in UTM with square cells.
bool writeGeoTiff(std::string& tif) {
    const std::string asc = scratch("grid.asc");
    {
        std::ofstream out(asc);
        out << "ncols " << kSide << "\nnrows " << kSide << "\nxllcorner 500000\nyllcorner 5000000\ncellsize "
            << kCell_m << "\n";
        for (int r = kLast; r >= 0; --r) {
            for (int c = 0; c < kSide; ++c) out << terrain::state().elevationGrid(c, r) << (c == kLast ? '\n' : ' ');
        }
    }
    tif = scratch("grid.tif");
    const std::string cmd = "gdal_translate -q -of GTiff -a_srs EPSG:32632 " + asc + " " + tif;
    const bool ok = std::system(cmd.c_str()) == 0;
    std::remove(asc.c_str());
    return ok;
}

void BM_GdalViewshed(benchmark::State& state) {
    if (std::system("command -v gdal_viewshed > /dev/null 2>&1") != 0) {
        state.SkipWithError("gdal_viewshed is not installed");
        return;
    }
    makeMap();
    std::string tif;
    if (!writeGeoTiff(tif)) {
        state.SkipWithError("gdal_translate failed");
        return;
    }
    const double ox = 500000 + (kSide / 2 + 0.5) * kCell_m;
    const double oy = 5000000 + (kLast - kSide / 2 + 0.5) * kCell_m;
    const std::string out = scratch("view.tif");
    const std::string cmd = "gdal_viewshed -q -ox " + std::to_string(ox) + " -oy " + std::to_string(oy) + " -oz " +
                            std::to_string(kSensor_m) + " -tz " + std::to_string(kTarget_m) + " -cc 1 " + tif + " " +
                            out;
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("gdal_viewshed failed");
            break;
        }
    }
    std::remove(tif.c_str());
    std::remove(out.c_str());
}
BENCHMARK(BM_GdalViewshed)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
