// The 2D map picture of a 2000 x 2000 grid: the computation library's
// fastdraw (colours, relief and the BMP file), and its pixels alone on one
// thread and on every core beside the colour relief plus hillshade of GDAL's
// gdaldem called in-process on the same grid in memory, into rasters in
// memory: the same work on both sides without files or a process start-up.
// (GDAL's two passes run on one thread.)
//
//   build/benchbin/bench_map_render
#include "vltdlx32/MapRender.h"
#include "vltdlx32/vltdlx32.h"
#include "bench/GdalInProcess.h"
#include "bench/PeerComparison.h"
#include "bench/ProgramState.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSide = 2000;
constexpr float kMapSize_km = 60;

// Deterministic rolling terrain: a few octaves of smoothed lattice noise.
double latticeValue(int x, int y, int seed) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double noise(double x, double y, int seed) {
    const int xi = int(std::floor(x));
    const int yi = int(std::floor(y));
    const double fx = x - xi, fy = y - yi;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = latticeValue(xi, yi, seed), b = latticeValue(xi + 1, yi, seed);
    const double c = latticeValue(xi, yi + 1, seed), d = latticeValue(xi + 1, yi + 1, seed);
    return (a * (1 - sx) + b * sx) * (1 - sy) + (c * (1 - sx) + d * sx) * sy;
}

const std::vector<std::int16_t>& terrain() {
    static const std::vector<std::int16_t> cells = [] {
        std::vector<std::int16_t> v(std::size_t(kSide) * kSide);
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) {
                double h = 0, amp = 900, f = 4.0 / kSide;
                for (int o = 0; o < 6; ++o, amp *= 0.45, f *= 2.1) h += amp * noise(c * f, r * f, o);
                v[std::size_t(r) * kSide + c] = std::int16_t(h - 300 < 0 ? 0 : h - 300);
            }
        return v;
    }();
    return cells;
}

const int16_t kThresholds[11] = {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
const int16_t kRed[12] = {90, 100, 100, 100, 100, 100, 100, 192, 255, 255, 255, 255};
const int16_t kGreen[12] = {150, 100, 220, 255, 255, 255, 255, 255, 255, 220, 100, 255};
const int16_t kBlue[12] = {205, 255, 255, 255, 192, 100, 100, 100, 100, 100, 100, 255};

vlt_map_header rainbowHeader() {
    vlt_map_header h{};
    h.Mapmode = 5;
    h.con = 30;
    h.bri = 70;
    h.light = 335;
    h.size = kMapSize_km;
    h.minx = 0;
    h.maxx = 1000;
    return h;
}

std::string scratch(const char* name) { return "/tmp/vlt_bench_" + std::to_string(::getpid()) + "_" + name; }

// fastdraw as the program calls it: the whole picture into a BMP file.
void BM_FastDraw(benchmark::State& state) {
    std::vector<std::int16_t> cells = terrain();
    vlt_grid_i16 grid{cells.data(), kSide, kSide};
    const std::string bmp = scratch("map.bmp");
    for (auto _ : state) {
        vlt_map_header h = rainbowHeader();
        const int32_t answer = fastdraw(&h, &grid, bmp.c_str(), 0, 0, kSide, kSide, kThresholds, kRed, kGreen,
                                        kBlue, -1, 0);
        if (answer != 1) state.SkipWithError("fastdraw failed");
    }
    std::remove(bmp.c_str());
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_FastDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pixels alone, on one thread and on all of them.
void BM_RenderPixels(benchmark::State& state) {
    const std::vector<std::int16_t>& cells = terrain();
    vltdlx32::MapRenderInput in;
    in.header = rainbowHeader();
    in.cells = cells.data();
    in.columns = kSide;
    in.rows = kSide;
    for (int i = 0; i < 11; ++i) in.thresholds[std::size_t(i)] = kThresholds[i];
    for (int i = 0; i < 12; ++i)
        in.colours[std::size_t(i)] = {std::uint8_t(kRed[i]), std::uint8_t(kGreen[i]), std::uint8_t(kBlue[i])};
    std::vector<std::uint8_t> pixels;
    for (auto _ : state) {
        vltdlx32::RenderMapPixels(in, pixels, nullptr, nullptr, unsigned(state.range(0)));
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_RenderPixels)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same grid for GDAL in memory, one arc-second cells north row first,
// and the colour table of the rainbow scale as gdaldem reads it.
#if VLT_BENCH_HAVE_GDAL
void* gdalGrid() {
    static const bench::GdalDataset ds = [] {
        const std::vector<std::int16_t> cells = bench::NorthRowFirst(terrain(), kSide);
        const double step = 1.0 / 3600;
        return bench::MemoryGrid(cells.data(), kSide, kSide, {7, step, 0, 47, 0, -step}, 4326);
    }();
    return ds.get();
}
#endif

// gdaldem color-relief plus gdaldem hillshade of the same grid, in-process,
// each into a MEM raster: the two passes our one pass does (colours by
// height, shading by slope).
void BM_GdaldemColorReliefPlusHillshade(benchmark::State& state) {
#if VLT_BENCH_HAVE_GDAL
    void* ds = gdalGrid();
    const std::string colours = scratch("colours.txt");
    {
        std::ofstream table(colours);
        for (int i = 0; i < 11; ++i)
            table << kThresholds[i] << ' ' << kRed[i + 1] << ' ' << kGreen[i + 1] << ' ' << kBlue[i + 1] << '\n';
    }
    for (auto _ : state) {
        const bench::GdalDataset relief = bench::DemProcessing(ds, "color-relief", {"-of", "MEM"}, colours.c_str());
        const bench::GdalDataset shade = bench::DemProcessing(ds, "hillshade", {"-of", "MEM", "-s", "111120"});
        if (!relief || !shade) state.SkipWithError("GDALDEMProcessing failed");
    }
    std::remove(colours.c_str());
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
#else
    state.SkipWithError(bench::kGdalSummaryNote);
#endif
}
BENCHMARK(BM_GdaldemColorReliefPlusHillshade)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::StartProgramState();
    const char* gdal = "GDAL color-relief + hillshade in-process";
    const char* peer = "BM_GdaldemColorReliefPlusHillshade";
    return bench::RunComparing(argc, argv,
                               {{"map pixels, 1 thread", "BM_RenderPixels/1", peer, gdal},
                                {"map pixels, all cores", "BM_RenderPixels/0", peer, gdal}},
                               bench::kGdalSummaryNote);
}
