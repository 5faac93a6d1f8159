// The terrain views: a 3D picture of a 1000 x 1000 map at the default view
// (its cells painted far to near), the observer's view of the computation
// library (drawpic3D) at the flight frames' 320 x 200 and at a large window's
// 1824 x 810, and the red/cyan stereo picture (top3d) of a 1000 x 1000 map.
// No other program draws these; the times are the program's own.
#include "views/Picture3DCells.h"
#include "views/View3D.h"
#include "vltdlx32/vltdlx32.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kSide = 1000;

// Rolling hills between 100 and 1100 m.
std::int16_t hill(int c, int r) {
    return std::int16_t(600 + 300 * std::sin(c / 37.0) * std::cos(r / 53.0) + 200 * std::sin((c + r) / 91.0));
}

struct Terrain {
    std::vector<std::int16_t> cells;
    std::vector<std::uint32_t> picture;   // one pixel per post
    Terrain() : cells(std::size_t(kSide) * kSide), picture(std::size_t(kSide) * kSide) {
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) {
                cells[std::size_t(r) * kSide + c] = hill(c, r);
                picture[std::size_t(r) * kSide + c] = std::uint32_t((c * 7) ^ (r * 13)) & 0xFFFFFFu;
            }
    }
    vlt_grid_i16 grid() { return vlt_grid_i16{cells.data(), kSide, kSide}; }
};

Terrain& terrainData() {
    static Terrain t;
    return t;
}

void BM_Draw3DPictureCells(benchmark::State& state) {
    terrain::ElevationGrid grid;
    grid.reallocate(kSide, kSide);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) grid(c, r) = hill(c, r);
    PixelArray source;
    source.redim(kSide, kSide);
    for (int r = 1; r <= kSide; ++r)
        for (int c = 1; c <= kSide; ++c) source(c, r) = terrainData().picture[std::size_t(r - 1) * kSide + c - 1];
    views::ViewParameters v;
    views::SetDefaultViewParameters(v, QSize(1200, 800));
    v.size = 30, v.hmoy = 600;
    const views::ViewTerms t = views::DeriveViewTerms(v, kSide - 1, kSide - 1);
    QImage image(v.PictureWidth, v.PictureHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(qRgb(128, 128, 128));
        views::Render3DCells(image, grid, source, t, v.theta, nullptr);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_Draw3DPictureCells)->Unit(benchmark::kMillisecond);

void BM_DrawPic3D(benchmark::State& state) {
    callback(0);
    Terrain& t = terrainData();
    const vlt_grid_i16 g = t.grid();
    const int w = int(state.range(0)), h = int(state.range(1));
    std::vector<std::uint32_t> target(std::size_t(w) * h);
    for (auto _ : state) {
        // From the south-west hills toward the north-east, 40 degrees wide.
        benchmark::DoNotOptimize(drawpic3D(&g, t.picture.data(), kSide, kSide, kSide * 4, target.data(), w, h, w * 4,
                                           30.0f, 0.698f, 0.5f, 100, 900, 900, 800, 150, 700, 0xF0CAA6, 0x146414, 0));
    }
}
BENCHMARK(BM_DrawPic3D)->Args({320, 200})->Args({1824, 810})->Unit(benchmark::kMillisecond);

void BM_Top3D(benchmark::State& state) {
    callback(0);
    Terrain& t = terrainData();
    const vlt_grid_i16 g = t.grid();
    std::vector<std::uint32_t> target(std::size_t(kSide) * kSide);
    for (auto _ : state)
        benchmark::DoNotOptimize(top3d(&g, t.picture.data(), kSide, kSide, kSide * 4, target.data(), kSide, kSide,
                                       kSide * 4, 100.0f, 100.0f));
}
BENCHMARK(BM_Top3D)->Unit(benchmark::kMillisecond);

} // namespace
