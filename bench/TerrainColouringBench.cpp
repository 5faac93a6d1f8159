// The terrain colourings of a 1000 x 1000 map picture, each from the grid on
// disk to a result on disk, beside GDAL's tools on the same grid in the same
// run: the contours against gdal_contour, the relief shadows against gdaldem
// hillshade. The flood of a serpentine basin has no peer.
//
//   build/benchbin/bench_terrain_colouring
#include "bench/HillyMap.h"
#include "pictures/ElevationContours.h"
#include "pictures/ReliefShadow.h"
#include "pictures/StrataFlood.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kSide = 1000;
constexpr double kCell_m = 30;
constexpr float kInterval_m = 50;
constexpr double kLightAzimuth_deg = 315, kLightElevation_deg = 15;

std::string scratch(const char* name) { return "/tmp/vlt_bench_terrain_" + std::to_string(::getpid()) + "_" + name; }

// The grid on disk: raw 16-bit cells, north row first, with the header
// GDAL reads it by (a metric projection, square cells).
const std::string& gridFile() {
    static const std::string bil = [] {
        const std::string path = scratch("grid.bil");
        std::ofstream out(path, std::ios::binary);
        for (int r = kSide - 1; r >= 0; --r)
            for (int c = 0; c < kSide; ++c) {
                const std::int16_t e = bench::HillyTerrainAt(c, r);
                out.write(reinterpret_cast<const char*>(&e), 2);
            }
        std::ofstream(scratch("grid.hdr")) << "BYTEORDER I\nLAYOUT BIL\nNROWS " << kSide << "\nNCOLS " << kSide
                                           << "\nNBANDS 1\nNBITS 16\nPIXELTYPE SIGNEDINT\nULXMAP 500015\nULYMAP 5029985\nXDIM "
                                           << kCell_m << "\nYDIM " << kCell_m << "\n";
        return path;
    }();
    return bil;
}

const std::string& gridTiff() {
    static const std::string tif = [] {
        const std::string path = scratch("grid.tif");
        const std::string cmd = "gdal_translate -q -a_srs EPSG:32632 " + gridFile() + " " + path;
        return std::system(cmd.c_str()) == 0 ? path : std::string();
    }();
    return tif;
}

terrain::ElevationGrid readGrid() {
    terrain::ElevationGrid g;
    g.reallocate(kSide, kSide);
    std::ifstream in(gridFile(), std::ios::binary);
    for (int r = kSide - 1; r >= 0; --r) in.read(reinterpret_cast<char*>(&g(0, r)), kSide * 2);
    return g;
}

PixelArray whitePicture() {
    PixelArray p;
    p.redim(kSide, kSide);
    for (int y = 1; y <= kSide; ++y) std::fill(p.row(y), p.row(y) + kSide, 0xFFFFFFu);
    return p;
}

void writePicture(const PixelArray& p, const std::string& path) {
    const QImage image(reinterpret_cast<const uchar*>(p.row(1)), p.width(), p.height(), p.width() * 4,
                       QImage::Format_RGB32);
    image.save(QString::fromStdString(path), "BMP");
}

bool haveGdal(benchmark::State& state, const char* tool) {
    if (std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) != 0 || gridTiff().empty()) {
        state.SkipWithError("GDAL tools are not installed");
        return false;
    }
    return true;
}

void BM_DrawContours(benchmark::State& state) {
    const std::string out = scratch("contours.bmp");
    for (auto _ : state) {
        const terrain::ElevationGrid g = readGrid();
        PixelArray p = whitePicture();
        pictures::PaintContours(g, p, pictures::TerrainWorkSpan(kSide - 1, kSide - 1, {}),
                                {kInterval_m, 0, false}, nullptr);
        writePicture(p, out);
    }
    std::remove(out.c_str());
}
BENCHMARK(BM_DrawContours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GdalContour(benchmark::State& state) {
    if (!haveGdal(state, "gdal_contour")) return;
    const std::string out = scratch("contours.shp");
    const std::string cmd = "gdal_contour -q -i 50 " + gridTiff() + " " + out;
    for (auto _ : state) {
        state.PauseTiming();
        std::system(("rm -f " + scratch("contours.*")).c_str());
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("gdal_contour failed");
    }
    std::system(("rm -f " + scratch("contours.*")).c_str());
}
BENCHMARK(BM_GdalContour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShadePicture(benchmark::State& state) {
    const std::string out = scratch("shadow.bmp");
    for (auto _ : state) {
        const terrain::ElevationGrid g = readGrid();
        PixelArray p = whitePicture();
        const pictures::ShadowMask mask =
            pictures::ComputeShadowMask(g, {kLightAzimuth_deg, kLightElevation_deg, kCell_m}, nullptr);
        pictures::DarkenShadows(mask, pictures::ShadowBrightness(30), p, nullptr);
        writePicture(p, out);
    }
    std::remove(out.c_str());
}
BENCHMARK(BM_ShadePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GdaldemHillshade(benchmark::State& state) {
    if (!haveGdal(state, "gdaldem")) return;
    const std::string out = scratch("hillshade.tif");
    const std::string cmd = "gdaldem hillshade -q -az 315 -alt 15 " + gridTiff() + " " + out;
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("gdaldem failed");
    std::remove(out.c_str());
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
        const pictures::FloodRegion region = pictures::FloodFrom(g, 0, 0, 10, nullptr);
        pictures::PaintFlood(region, p, 0xFF0000);
        cells = region.cells;
    }
    state.counters["cells"] = double(cells);
}
BENCHMARK(BM_FloodSerpentine)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
