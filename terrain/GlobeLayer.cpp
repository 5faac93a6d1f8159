#include "terrain/GlobeLayer.h"

#include "core/ArgText.h"
#include "core/TaskControl.h"
#include "platform/OpenForReading.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapState.h"
#include "terrain/TileFiles.h"
#include "vltdlx32/TileResample.h"
#include "terrain/RawCellReaders.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace terrain {

namespace {

using vltdlx32::PostPair;

constexpr int kTileWidth_deg = 90;
constexpr int kTileRowCount = 4;
constexpr int kTilesPerRow = 4;
constexpr double kCentreShift_posts = 0.5;   // the first value lies half an interval inside the edge
constexpr int kRowBytes = kGlobeColumns * 2;

int wrapped(int column) { return ((column % kTilesPerRow) + kTilesPerRow) % kTilesPerRow; }

// Tile rows of the current file, decoded, two at a time.
class GlobeRows {
public:
    explicit GlobeRows(QFile& file) : m_file(file) {}

    bool read(int row, std::vector<std::int16_t>& values) {
        if (!m_file.seek(qint64(row) * kRowBytes)) return false;
        const QByteArray bytes = m_file.read(kRowBytes);
        if (bytes.size() != kRowBytes) return false;
        values.resize(kGlobeColumns);
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
        for (int c = 0; c < kGlobeColumns; ++c) values[std::size_t(c)] = std::int16_t(b[2 * c] | (b[2 * c + 1] << 8));
        return true;
    }

private:
    QFile& m_file;
};

void failed(QString* error, const QString& path, const QString& why) {
    if (error) *error = path + QLatin1String(": ") + why;
}

} // namespace

QChar GlobeTileLetter(int row, int column) { return QChar(char16_t(u'A' + kTilesPerRow * row + wrapped(column))); }

int GlobeTileRows(int row) { return row == 0 || row == kTileRowCount - 1 ? 4800 : 6000; }

int GlobeRowNorth(int row) { return std::min(90, 100 - 50 * row); }

void GlobeTileOf(double lat_deg, double lon_deg, int& row, int& column) {
    // Limited and reduced while still floating point: turning a latitude or
    // longitude such as 1e30 into an int first is undefined. NaN (which no
    // comparison passes) gives row and column 0.
    // A point on the boundary of two rows belongs to the southern one.
    const double rowIndex = std::floor((100 - lat_deg) / 50);
    row = rowIndex >= 0 ? int(std::min(rowIndex, double(kTileRowCount - 1))) : 0;
    double east_deg = std::fmod(lon_deg + 180, 360.0);   // exact, also for huge values
    if (east_deg < 0) east_deg += 360;
    const double columnIndex = std::floor(east_deg / kTileWidth_deg);
    column = columnIndex >= 0 ? wrapped(int(std::min(columnIndex, double(kTilesPerRow)))) : 0;
}

QString FindGlobeTile(const QString& folder, QChar letter) {
    for (const QString& path : TileFilesMatching(folder, QString(letter) + QLatin1Char('*')))
        if (!QFileInfo(path).fileName().contains(QLatin1Char('.'))) return path;
    return QString();
}

std::vector<GlobeTile> GlobeTilesOf(const LayerExtent& map) {
    std::vector<GlobeTile> tiles;
    if (!map.placeable()) return tiles;
    const double colStep = map.lonSpan() / (map.columns - 1) * kGlobePostsPerDegree;
    const double rowStep = map.latSpan() / (map.rows - 1) * kGlobePostsPerDegree;
    const double southLimit = std::max(-90.0, map.south);
    // A map reaching past the pole starts at the first row all the same.
    for (int i = std::max(0, int(std::floor((100 - map.north) / 50))); i < kTileRowCount && GlobeRowNorth(i) > southLimit;
         ++i) {
        for (int j = int(std::floor((map.west + 180) / kTileWidth_deg)); kTileWidth_deg * j - 180 < map.east; ++j) {
            const int x = kTileWidth_deg * j - 180;
            tiles.push_back({i, j, {map.columnOf(x), map.rowFromNorthOf(GlobeRowNorth(i)), colStep, rowStep}});
        }
    }
    return tiles;
}

GlobeRead ReadGlobeTile(const QString& path, int tileRows, const GlobePlacement& at, QString* error) {
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        failed(error, path, QLatin1String("cannot be opened: ") + refused);
        return GlobeRead::Failed;
    }
    const qint64 expected = qint64(kRowBytes) * tileRows;
    if (file.size() != expected) {
        failed(error, path,
               QStringLiteral("the file has %1 bytes; a GLOBE tile of %2 rows has %3")
                   .arg(ArgText(file.size()), ArgText(tileRows), ArgText(expected)));
        return GlobeRead::Failed;
    }
    ElevationGrid& grid = state().elevationGrid.raw(RawCellReaders::Key());
    int k0 = 0, k1 = 0, g0 = 0, g1 = 0;
    if (!vltdlx32::CoveredIndices(at.colOffset, at.colStep, 0, kGlobeColumns, grid.columns(), k0, k1) ||
        !vltdlx32::CoveredIndices(at.rowOffset, at.rowStep, 0, tileRows, grid.rows(), g0, g1))
        return GlobeRead::Done;   // the tile lies off the map

    std::vector<PostPair> colPairs;
    for (int k = k0; k <= k1; ++k)
        colPairs.push_back(vltdlx32::PairAt((k - at.colOffset) * at.colStep - kCentreShift_posts, kGlobeColumns));

    GlobeRows rows(file);
    std::vector<std::int16_t> north, south;
    int heldRow = -2;   // north row of the pair held; rows only move forward
    const std::int16_t lowestValid = kGlobeHighestVoid_m + 1;
    for (int g = g0; g <= g1; ++g) {
        const PostPair row = vltdlx32::PairAt((g - at.rowOffset) * at.rowStep - kCentreShift_posts, tileRows);
        if (row.first != heldRow) {
            bool ok = true;
            if (row.first == heldRow + 1) north.swap(south);
            else ok = rows.read(row.first, north);
            if (!ok || !rows.read(row.first + 1, south)) {
                failed(error, path, QStringLiteral("reading tile row %1 failed").arg(row.first + 1));
                return GlobeRead::Failed;
            }
            heldRow = row.first;
        }
        const int gridRow = grid.lastRow() - g;
        for (int k = k0; k <= k1; ++k) {
            const PostPair& col = colPairs[std::size_t(k - k0)];
            const std::int16_t a = north[std::size_t(col.first)], b = north[std::size_t(col.first + 1)];
            const std::int16_t c = south[std::size_t(col.first)], d = south[std::size_t(col.first + 1)];
            if (!vltdlx32::AllAtLeast(a, b, c, d, lowestValid)) continue;   // sea keeps the earlier value
            grid(k, gridRow) = vltdlx32::RoundToCell(vltdlx32::Bilinear(a, b, c, d, col.weight, row.weight));
        }
        if (ProgressCallback(g + 1) == 0) return GlobeRead::Stopped;
    }
    return GlobeRead::Done;
}

bool ExtractGlobe(const QString& folder) {
    if (LayerWithoutFolder(folder, QStringLiteral("GLOBE"))) return true;
    BeginTask(Task::ExtractGlobe);
    CloseElevationReaderFile(ReaderSlot::Globe);
    const LayerExtent map = CurrentLayerExtent();
    const QString root = LayerFolderPath(folder);

    for (const GlobeTile& tile : GlobeTilesOf(map)) {
        const QChar letter = GlobeTileLetter(tile.row, tile.column);
        const TileQuestions questions{QStringLiteral("GLOBE file not found."), root + letter + QLatin1Char('*'),
                                      QStringLiteral("GLOBE file cannot be read.")};
        ReadTileAsking(questions, [&] {
            const QString path = FindGlobeTile(root, letter);
            if (path.isEmpty()) return TileAttempt{TileAttempt::Missing, {}};
            QString problem;
            const GlobeRead read = ReadGlobeTile(path, GlobeTileRows(tile.row), tile.at, &problem);
            JobYield(false);
            if (read != GlobeRead::Failed) return TileAttempt{};
            return TileAttempt{TileAttempt::Unusable, {problem}};
        });
        if (StopAsked()) break;
    }
    return EndLayerTask();
}

} // namespace terrain
