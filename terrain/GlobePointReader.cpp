// GetGlobeElevation: the GLOBE point reader, on the tiles and with the
// interpolation of the GLOBE layer (GlobeLayer.h).
#include "terrain/ElevationReaderCache.h"
#include "terrain/GlobeLayer.h"
#include "terrain/PointElevation.h"
#include "terrain/TileFiles.h"
#include "vltdlx32/TileResample.h"

#include <QFileInfo>

#include <cmath>

namespace terrain {
namespace {

constexpr double kCentreShift_posts = 0.5;   // values stand for cell centres
constexpr int kTileWidth_deg = 90;

bool openGlobeTile(const GlobeReaderKey& key) {
    const QString path = FindGlobeTile(LayerFolderPath(key.folder), key.letter);
    if (path.isEmpty() || QFileInfo(path).size() != qint64(key.rows) * kGlobeColumns * 2) return false;
    return OpenReaderFile(ReaderSlot::Globe, path);
}

// Two neighbouring little-endian values of tile row `row` from column `column`.
bool readPair(int row, int column, std::int16_t (&v)[2]) {
    unsigned char b[4];
    if (!ReadReaderBytes(ReaderSlot::Globe, 2 * (qint64(row) * kGlobeColumns + column), b, 4)) return false;
    v[0] = std::int16_t(b[0] | (b[1] << 8));
    v[1] = std::int16_t(b[2] | (b[3] << 8));
    return true;
}

} // namespace

bool GetGlobeElevation(double lat_deg, double lon_deg, float& elevation_m, const QString& folder) {
    elevation_m = kNoPointElevation_m;
    if (!IsPointOnEarth(lat_deg, lon_deg)) return false;
    lon_deg -= 360.0 * std::floor((lon_deg + 180.0) / 360.0);   // into -180..180
    int row = 0, column = 0;
    GlobeTileOf(lat_deg, lon_deg, row, column);
    ElevationReaderCache& cache = elevationReaderCache();
    GlobeReaderKey& key = cache.globe;
    const QChar letter = GlobeTileLetter(row, column);
    const bool hit = cache.slot(ReaderSlot::Globe).isOpen() && key.folder == folder && key.letter == letter;
    if (!hit) {
        key.folder = folder;
        key.letter = letter;
        key.rows = GlobeTileRows(row);
        CloseElevationReaderFile(ReaderSlot::Globe);
        if (!openGlobeTile(key)) return false;
    }
    TouchReaderFile(ReaderSlot::Globe);

    const double west = column * kTileWidth_deg - 180.0;
    const vltdlx32::PostPair x =
        vltdlx32::PairAt((lon_deg - west) * kGlobePostsPerDegree - kCentreShift_posts, kGlobeColumns);
    const vltdlx32::PostPair y =
        vltdlx32::PairAt((GlobeRowNorth(row) - lat_deg) * kGlobePostsPerDegree - kCentreShift_posts, key.rows);
    std::int16_t north[2], south[2];
    if (!readPair(y.first, x.first, north) || !readPair(y.first + 1, x.first, south)) return false;
    const std::int16_t lowestValid = kGlobeHighestVoid_m + 1;
    if (vltdlx32::AllAtLeast(north[0], north[1], south[0], south[1], lowestValid))
        elevation_m = float(vltdlx32::Bilinear(north[0], north[1], south[0], south[1], x.weight, y.weight));
    return elevation_m > kNoPointElevation_m;
}

} // namespace terrain
