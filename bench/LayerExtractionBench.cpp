// The DTED, GTOPO30, GLOBE and BIL layers filling a 2000 by 2000 grid, and
// the GLOBE and BIL point readers along a 1000-point profile.
// Goals: each layer fills the grid in well under a second from one tile
// (the tiled readers keep two tile rows or columns at a time; BIL reads only
// the sample rows the map needs, in one read); a profile in a few
// milliseconds once the tile is open (or the BIL folder listed).
#include "core/ComputationLibrary.h"
#include "core/Settings.h"
#include "terrain/BilLayer.h"
#include "terrain/DtedLayer.h"
#include "terrain/GlobeLayer.h"
#include "terrain/Gtopo30Layer.h"
#include "terrain/MapState.h"
#include "terrain/PointElevation.h"
#include "bench/BenchFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>

namespace {

int terrainAt(long c, long r) { return int((c * 7 + r * 13) % 3000) - 100; }

void putBig(QByteArray& b, qsizetype at, int v) {
    b[at] = char((v >> 8) & 0xFF);
    b[at + 1] = char(v & 0xFF);
}

// A level-2 DTED cell (1 arc-second, 3601 lines of 3601 posts) at 45 N 7 E,
// laid out as the DTED standard gives it.
void writeDtedCell(const QString& path) {
    constexpr int posts = 3601;
    constexpr qsizetype header = 3428, record = 8 + 2 * posts + 4;
    QByteArray data(header + record * posts, '\0');
    const char uhl[] = "UHL10070000E0450000N00100010NA  U  000000000000360136010";
    std::memcpy(data.data(), uhl, sizeof uhl - 1);
    for (int line = 0; line < posts; ++line) {
        const qsizetype at = header + line * record;
        data[at] = char(0xAA);
        for (int p = 0; p < posts; ++p) putBig(data, at + 8 + 2 * p, terrainAt(line, p));
    }
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

// A headerless 30 arc-second tile of `columns` by `rows`, big- or
// little-endian, of which rows first..last hold terrain (the rest is sea
// level, left sparse).
void writeTile(const QString& path, int columns, int rows, bool bigEndian, int first, int last) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.resize(qint64(columns) * rows * 2);
    QByteArray line(qsizetype(columns) * 2, '\0');
    for (int r = first; r <= last; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int v = terrainAt(c, r);
            if (bigEndian) putBig(line, 2 * c, v);
            else putBig(line, 2 * c, ((v & 0xFF) << 8) | ((v >> 8) & 0xFF));
        }
        f.seek(qint64(r) * columns * 2);
        f.write(line);
    }
}

// A BIL raster of 3601 by 3601 samples at 1 arc-second over 45..46 N, 7..8 E.
void writeBil(const QString& base) {
    constexpr int side = 3601;
    QByteArray data(qsizetype(side) * side * 2, '\0');
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const int v = terrainAt(c, r);
            data[2 * (qsizetype(r) * side + c)] = char(v & 0xFF);
            data[2 * (qsizetype(r) * side + c) + 1] = char((v >> 8) & 0xFF);
        }
    QFile f(base + QLatin1String(".bil"));
    f.open(QIODevice::WriteOnly);
    f.write(data);
    QFile h(base + QLatin1String(".hdr"));
    h.open(QIODevice::WriteOnly);
    h.write("BYTEORDER I\nLAYOUT BIL\nNROWS 3601\nNCOLS 3601\nNBANDS 1\nNBITS 16\n");
    QFile w(base + QLatin1String(".blw"));
    w.open(QIODevice::WriteOnly);
    w.write(QByteArray::number(1.0 / 3600, 'g', 17) + "\n0\n0\n" + QByteArray::number(-1.0 / 3600, 'g', 17) +
            "\n7\n46\n");
}

// The current map: 2000 by 2000 grid points over most of 45..46 N.
void useMap(int side) {
    complib::SetLibraryPath(bench::ComputationLibraryFile());
    terrain::MapState& map = terrain::state();
    map.elevationSources.IGNMIS = true;
    map.mapHeader.lat = 45.5f;
    map.mapHeader.lon = 7.5f;
    map.mapHeader.size = 90.f;
    terrain::ReallocateMapGrids(side, side);
}

template <class Layer>
void runLayer(benchmark::State& state, const QString& folder, Layer layer) {
    const int side = int(state.range(0));
    useMap(side);
    for (auto _ : state) benchmark::DoNotOptimize(layer(folder));
    state.SetItemsProcessed(state.iterations() * side * side);
}

void BM_ExtractDtedLevel2(benchmark::State& state) {
    QTemporaryDir dir;
    writeDtedCell(dir.filePath(QStringLiteral("dted/E007/N45.DT2")));
    runLayer(state, dir.path(), terrain::ExtractDted);
}
BENCHMARK(BM_ExtractDtedLevel2)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ExtractGtopo30(benchmark::State& state) {
    QTemporaryDir dir;
    // Tile W020N90: 45..46 N are rows 5280..5400.
    writeTile(dir.filePath(QStringLiteral("W020N90/W020N90.dem")), 4800, 6000, true, 5270, 5410);
    runLayer(state, dir.path(), terrain::ExtractGtopo30);
}
BENCHMARK(BM_ExtractGtopo30)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ExtractGlobe(benchmark::State& state) {
    QTemporaryDir dir;
    // Tile G (50 N..0, 0..90 E): 45..46 N are rows 480..600.
    writeTile(dir.filePath(QStringLiteral("g10g")), terrain::kGlobeColumns, 6000, false, 470, 610);
    runLayer(state, dir.path(), terrain::ExtractGlobe);
}
BENCHMARK(BM_ExtractGlobe)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ExtractBil(benchmark::State& state) {
    QTemporaryDir dir;
    writeBil(dir.filePath(QStringLiteral("n45e007")));
    runLayer(state, dir.path(), terrain::ExtractBil);
}
BENCHMARK(BM_ExtractBil)->Arg(2000)->Unit(benchmark::kMillisecond);

template <class Reader>
void runProfile(benchmark::State& state, const QString& folder, Reader reader) {
    const int points = int(state.range(0));
    float e = 0;
    reader(45.5, 7.5, e, folder);   // opens the tile, lists the folder
    for (auto _ : state) {
        for (int i = 0; i < points; ++i) {
            const double f = double(i) / points;
            reader(45.1 + 0.8 * f, 7.1 + 0.7 * f, e, folder);
            benchmark::DoNotOptimize(e);
        }
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void BM_GlobeProfile(benchmark::State& state) {
    QTemporaryDir dir;
    writeTile(dir.filePath(QStringLiteral("g10g")), terrain::kGlobeColumns, 6000, false, 470, 610);
    runProfile(state, dir.path(), terrain::GetGlobeElevation);
}
BENCHMARK(BM_GlobeProfile)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_BilProfile(benchmark::State& state) {
    QTemporaryDir dir;
    writeBil(dir.filePath(QStringLiteral("n45e007")));
    runProfile(state, dir.path(), terrain::GetBilElevation);
}
BENCHMARK(BM_BilProfile)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
