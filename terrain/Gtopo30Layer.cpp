#include "terrain/Gtopo30Layer.h"

#include "core/ComputationLibrary.h"
#include "core/TaskControl.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapState.h"
#include "terrain/TileFiles.h"
#include "vltdlx32/vltdlx32_tiles.h"
#include "terrain/RawCellReaders.h"

#include <cmath>
#include <cstdlib>

namespace terrain {

namespace {

constexpr int kRowHeight_deg = 50;
constexpr int kTileWidth_deg = 40;
constexpr int kSouthernTileWidth_deg = 60;
constexpr int kSouthernRowNorth_deg = -60;   // the row of 60-degree tiles

using GetTopo30 = std::int32_t(vlt_grid_i16*, const char*, double, double, double, double, std::uint8_t);

QString twoDigits(int v) { return QStringLiteral("%1").arg(std::abs(v), 2, 10, QLatin1Char('0')); }
QString threeDigits(int v) { return QStringLiteral("%1").arg(std::abs(v), 3, 10, QLatin1Char('0')); }

// Reads one tile through the library. "" when read, else the problem.
QString readTile(const QString& path, const Gtopo30Tile& tile, double colStep, double rowStep) {
    QString why;
    GetTopo30* gettopo30 = complib::Function<GetTopo30>("gettopo30", &why);
    if (gettopo30 == nullptr) return path + QLatin1String(": the computation library cannot be called: ") + why;
    vlt_grid_i16 grid = LibraryGrid(state().elevationGrid.raw(RawCellReaders::Key()));
    const std::int32_t rc = gettopo30(&grid, LibraryPath(path).constData(), tile.colOffset, tile.rowOffset,
                                      colStep, rowStep, tile.southern ? 1 : 0);
    if (rc == VLT_TILE_DONE || rc == VLT_TILE_STOPPED) return QString();
    return path + QLatin1String(": ") + TileResultText(rc);
}

} // namespace

QString Gtopo30TileName(int west, int north) {
    while (west > 179) west -= 360;
    while (west < -180) west += 360;
    return (west >= 0 ? QLatin1Char('E') : QLatin1Char('W')) + threeDigits(west) +
           (north < 0 ? QLatin1Char('S') : QLatin1Char('N')) + twoDigits(north);
}

std::vector<Gtopo30Tile> Gtopo30TilesOf(const LayerExtent& map) {
    std::vector<Gtopo30Tile> tiles;
    if (!map.placeable()) return tiles;
    const double southLimit = std::max(-90.0, map.south);
    for (int y = 90 - int(std::floor((90 - map.north) / kRowHeight_deg)) * kRowHeight_deg; y > southLimit;
         y -= kRowHeight_deg) {
        const bool southern = y <= kSouthernRowNorth_deg;
        const int width = southern ? kSouthernTileWidth_deg : kTileWidth_deg;
        for (int x = int(std::floor((map.west + 180) / width)) * width - 180; x < map.east; x += width)
            tiles.push_back({x, y, southern, map.columnOf(x), map.rowFromNorthOf(y)});
    }
    return tiles;
}

bool ExtractGtopo30(const QString& folder) {
    if (LayerWithoutFolder(folder, QStringLiteral("GTOPO30"))) return true;
    BeginTask(Task::ExtractGtopo30);
    CloseElevationReaderFile(ReaderSlot::Gtopo30);
    const LayerExtent map = CurrentLayerExtent();
    const double colStep = map.lonSpan() / (map.columns - 1) * VLT_GTOPO30_POSTS_PER_DEGREE;
    const double rowStep = map.latSpan() / (map.rows - 1) * VLT_GTOPO30_POSTS_PER_DEGREE;
    const QString root = LayerFolderPath(folder);

    for (const Gtopo30Tile& tile : Gtopo30TilesOf(map)) {
        const QString name = Gtopo30TileName(tile.west, tile.north);
        const QString relative = name + QLatin1Char('/') + name + QLatin1String(".dem");
        const TileQuestions questions{QStringLiteral("GTOPO30 file not found."), root + relative.toLower(),
                                      QStringLiteral("GTOPO30 file cannot be read.")};
        ReadTileAsking(questions, [&] {
            JobYield(false);
            const QString path = FindTileFile(root, relative);
            if (path.isEmpty()) return TileAttempt{TileAttempt::Missing, {}};
            const QString problem = readTile(path, tile, colStep, rowStep);
            JobYield(false);
            if (problem.isEmpty()) return TileAttempt{};
            return TileAttempt{TileAttempt::Unusable, {problem}};
        });
        if (StopAsked()) break;
    }
    return EndLayerTask();
}

} // namespace terrain
