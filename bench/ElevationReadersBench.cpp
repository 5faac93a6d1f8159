// Elevation straight from SRTM tiles: a profile of point queries on one
// tile (the radio link's direct mode asks for hundreds of points per link),
// and the SRTM layer filling a large grid from a 1 arc-second tile.
// Goals: a 1000-point profile from the tile within five times the same
// profile from the map grid in memory (the reader reads the open tile in
// pages, each once); a 2000 by 2000 grid from one 3601-post tile in well
// under a second (it reads two file rows at a time, never the whole tile).
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapState.h"
#include "terrain/PointElevation.h"
#include "terrain/SrtmLayer.h"
#include "terrain/SrtmTiles.h"
#include "terrain/RawCellReaders.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A 3 or 1 arc-second tile N45W074.hgt of uneven terrain in `folder`.
void writeTile(const QString& folder, int intervals) {
    const int posts = intervals + 1;
    QByteArray data(qsizetype(posts) * posts * 2, Qt::Uninitialized);
    for (int r = 0; r < posts; ++r)
        for (int c = 0; c < posts; ++c) {
            const int v = (c * 7 + r * 13) % 3000 - 100;
            const qsizetype at = 2 * (qsizetype(r) * posts + c);
            data[at] = char((v >> 8) & 0xFF);
            data[at + 1] = char(v & 0xFF);
        }
    QFile f(folder + QLatin1String("/N45W074.hgt"));
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

void BM_SrtmProfile(benchmark::State& state) {
    QTemporaryDir dir;
    writeTile(dir.path(), terrain::kSrtm3Intervals);
    const int points = int(state.range(0));
    const QString folder = dir.path();
    float e = 0;
    terrain::GetSrtmElevation(45.5, -73.5, e, folder);   // opens the tile
    for (auto _ : state) {
        for (int i = 0; i < points; ++i) {
            const double f = double(i) / points;
            terrain::GetSrtmElevation(45.1 + 0.8 * f, -73.9 + 0.7 * f, e, folder);
            benchmark::DoNotOptimize(e);
        }
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_SrtmProfile)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same profile from a map grid in memory holding the same posts: what
// a profile costs when the program reads the extracted map instead.
void BM_GridProfile(benchmark::State& state) {
    const int posts = terrain::kSrtm3Intervals + 1;
    terrain::MapState& map = terrain::state();
    map.UseLandCover = false;
    terrain::ReallocateMapGrids(posts, posts);
    for (int r = 0; r < posts; ++r)
        for (int c = 0; c < posts; ++c)
            map.elevationGrid.raw(terrain::RawCellReaders::Key())(c, posts - 1 - r) = std::int16_t((c * 7 + r * 13) % 3000 - 100);
    const int points = int(state.range(0));
    float e = 0;
    std::uint8_t landCover = 0;
    for (auto _ : state) {
        for (int i = 0; i < points; ++i) {
            const double f = double(i) / points;
            // The tile's west and south edges are the grid's column and row 0.
            const double x = (-73.9 + 0.7 * f + 74) * terrain::kSrtm3Intervals;
            const double y = (45.1 + 0.8 * f - 45) * terrain::kSrtm3Intervals;
            terrain::InterpolateElevation(float(x), float(y), e, landCover);
            benchmark::DoNotOptimize(e);
        }
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_GridProfile)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ExtractSrtmOneArcSecond(benchmark::State& state) {
    QTemporaryDir dir;
    writeTile(dir.path(), terrain::kSrtm1Intervals);
    SetSettingsFilePath(dir.filePath(QStringLiteral("vlt.ini")));   // never the user's settings
    WriteSetting(QStringLiteral("SRTMinternet"), QStringLiteral("2"));
    WriteSetting(QStringLiteral("SRTMlocalPath"), dir.path());
    const int side = int(state.range(0));
    terrain::MapState& map = terrain::state();
    map.elevationSources.IGNMIS = true;
    map.mapHeader.lat = 45.5f;
    map.mapHeader.lon = -73.5f;
    map.mapHeader.size = 60.f;
    terrain::ReallocateMapGrids(side, side);
    for (auto _ : state) benchmark::DoNotOptimize(terrain::ExtractSrtm(dir.path()));
    state.SetItemsProcessed(state.iterations() * side * side);
    SetSettingsFilePath(QString());
}
BENCHMARK(BM_ExtractSrtmOneArcSecond)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
