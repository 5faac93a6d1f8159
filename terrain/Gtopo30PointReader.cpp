// GetGtopo30Elevation: the GTOPO30 point reader.
//
// GTOPO30 tiles cover 40 degrees of longitude by 50 of latitude with 4800 by
// 6000 cells, and south of 60 degrees south 60 by 30 degrees with 7200 by
// 3600 cells; big-endian signed 16-bit values, rows from north to south,
// each value standing for the centre of its 30 arc-second cell. A tile is
// named by its north-west corner (W020N40) and kept as W020N40/W020N40.dem.
#include "terrain/ElevationReaderCache.h"
#include "terrain/PointElevation.h"
#include "terrain/PointReaderMath.h"
#include "terrain/TileFiles.h"

#include <QFileInfo>

#include <cmath>
#include <cstdlib>

namespace terrain {
namespace {

using namespace pointreader;

constexpr int kCellsPerDegree = 120;
constexpr qint64 kMinTileBytes = 50'000'000;   // usable files lie strictly between these
constexpr qint64 kMaxTileBytes = 60'000'000;

QString tileName(int left, int top) {
    return QLatin1Char(left < 0 ? 'W' : 'E') + QStringLiteral("%1").arg(std::abs(left), 3, 10, QLatin1Char('0')) +
           QLatin1Char(top < 0 ? 'S' : 'N') + QStringLiteral("%1").arg(std::abs(top), 2, 10, QLatin1Char('0'));
}

bool openGtopo30Tile(const Gtopo30ReaderKey& key) {
    const QString name = tileName(key.left, key.top);
    const QString path =
        FindTileFile(LayerFolderPath(key.folder), name + QLatin1Char('/') + name + QLatin1String(".dem"));
    if (path.isEmpty()) return false;
    const qint64 bytes = QFileInfo(path).size();
    if (bytes <= kMinTileBytes || bytes >= kMaxTileBytes) return false;
    return OpenReaderFile(ReaderSlot::Gtopo30, path);
}

} // namespace

bool GetGtopo30Elevation(double lat_deg, double lon_deg, float& elevation_m, const QString& folder) {
    elevation_m = kNoPointElevation_m;
    if (!IsPointOnEarth(lat_deg, lon_deg)) return false;
    ElevationReaderCache& cache = elevationReaderCache();
    Gtopo30ReaderKey& key = cache.gtopo30;
    const int top = 90 - int(std::floor((90 - lat_deg) / 50)) * 50;
    int left = 0, columns = 0, rows = 0;
    if (top < -59) {   // the Antarctic row of tiles
        left = int(std::floor((lon_deg + 180) / 60)) * 60 - 180;
        columns = 7200;
        rows = 3600;
    } else {
        left = int(std::floor((lon_deg + 180) / 40)) * 40 - 180;
        columns = 4800;
        rows = 6000;
    }
    const bool hit =
        cache.slot(ReaderSlot::Gtopo30).isOpen() && key.folder == folder && key.top == top && key.left == left;
    if (!hit) {
        key.folder = folder;
        key.top = top;
        key.left = left;
        key.columns = columns;
        key.rows = rows;
        CloseElevationReaderFile(ReaderSlot::Gtopo30);
        if (!openGtopo30Tile(key)) return false;
    }
    TouchReaderFile(ReaderSlot::Gtopo30);

    // Values stand for cell centres, half a cell in from the tile's corner.
    const double x = std::min(key.columns - 1.01, std::max(0.0, (lon_deg - left) * kCellsPerDegree - 0.5));
    const double y = std::min(key.rows - 1.01, std::max(0.0, (top - lat_deg) * kCellsPerDegree - 0.5));
    const int col = int(std::floor(x));
    const int row = int(std::floor(y));
    int e[4];   // e[0], e[1] west to east on the northern row, e[2], e[3] on the row south of it
    if (!readFourPosts(ReaderSlot::Gtopo30, 2 * (qint64(row) * key.columns + col),
                       2 * (qint64(row + 1) * key.columns + col), twosComplement, e))
        return false;
    if (allValid(e)) elevation_m = float(bilinear(e[0], e[1], e[2], e[3], x - col, y - row));
    return elevation_m > kNoPointElevation_m;
}

} // namespace terrain
