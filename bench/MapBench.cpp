// The current map at the largest sizes the map dialog allows: statistics after
// every extraction, reading a map file, and bilinear sampling, which profiles,
// coverage and terrain views call for every point.
#include "terrain/MapFileFormat.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "vltdlx32/vltdlx32.h"
#include "terrain/RawCellReaders.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Heights repeat as a sawtooth from -100 to 2899, so they fit in 16 bits and include negative
// ones: column 400, row 100 gives 4100 % 3000 - 100 = 1000.
static void fillTerrain(terrain::ElevationGrid& g) {
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.columns(); ++c) g(c, r) = std::int16_t((c * 7 + r * 13) % 3000 - 100);
}

static void BM_GetMapStat(benchmark::State& state) {
    const int side = int(state.range(0));
    terrain::ElevationGrid g;
    g.reallocate(side, side);
    fillTerrain(g);
    callback(0);   // no progress function: the library's own speed
    const vlt_grid_i16 grid = terrain::LibraryGrid(g);
    for (auto _ : state) {
        // A zeroed header for each pass, so no pass starts from the results of the one before.
        vlt_map_header h{};
        getmapstat(&h, &grid, 0);
        benchmark::DoNotOptimize(h);
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_GetMapStat)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

static void BM_ReadMapFile(benchmark::State& state) {
    const int side = int(state.range(0));
    terrain::ElevationGrid g;
    g.reallocate(side, side);
    fillTerrain(g);
    terrain::LandCoverGrid lc;
    lc.reallocate(side, side);
    // Removes itself and the map file when the function returns, so it has to outlive the timing
    // loop.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.map"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(terrain::EncodeMapFile(terrain::DefaultMapHeader(), terrain::MapCorners{}, g, lc));
    // Closing flushes the buffered bytes, so the timed reads find the whole file.
    f.close();
    for (auto _ : state) {
        // Constructed and destroyed inside the loop, so its cost counts in each pass.
        terrain::MapFileContent content;
        benchmark::DoNotOptimize(terrain::ReadMapFile(path, content));
    }
    // Counted as three bytes per cell without the header: side 1000 gives 3,000,000 bytes per
    // pass.
    state.SetBytesProcessed(state.iterations() * qint64(side) * side * 3);
}
BENCHMARK(BM_ReadMapFile)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

static void BM_InterpolateElevation(benchmark::State& state) {
    terrain::ReallocateMapGrids(2000, 2000);
    fillTerrain(terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key()));
    float x = 0.37f, e = 0;
    std::uint8_t cls = 0;
    for (auto _ : state) {
        // The fractional step changes the position within the cell from call to call, while x
        // rising and 2000 - x falling take the samples along a diagonal.
        x += 0.731f;
        // Wraps by subtraction and so keeps the fraction: 1998.5 becomes 0.5.
        if (x > 1998) x -= 1998;
        benchmark::DoNotOptimize(terrain::InterpolateElevation(x, 2000 - x, e, cls));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InterpolateElevation);
