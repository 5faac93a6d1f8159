// GetSrtmElevation: the SRTM point reader.
#include "terrain/ElevationReaderCache.h"
#include "terrain/PointElevation.h"
#include "terrain/PointReaderMath.h"
#include "terrain/SrtmTiles.h"
#include "terrain/TileFiles.h"

#include <QFileInfo>

#include <cmath>

namespace terrain {
namespace {

using namespace pointreader;

// Finds and opens the tile (or sub-tile) of the key in the slot.
bool openSrtmTile(const SrtmReaderKey& key, int& postsFactor) {
    const QString base = LayerFolderPath(key.folder);
    QString name = SrtmTileName(key.tileLat, key.tileLon);
    const QString latitudePart = name.left(3);
    if (key.subTileMode) name = SrtmSubTileName(name, key.ninthRow, key.ninthColumn);
    name += QLatin1String(".hgt");
    const QString srtm = QStringLiteral("srtm/");
    for (const QString& candidate : {name, latitudePart + QLatin1Char('/') + name, srtm + name,
                                     srtm + latitudePart + QLatin1Char('/') + name}) {
        const QString path = FindTileFile(base, candidate);
        if (path.isEmpty()) continue;
        const int intervals = HgtIntervals(QFileInfo(path).size());
        if (intervals == 0) return false;   // the first file found decides
        postsFactor = intervals / kSrtm3Intervals;
        return OpenReaderFile(ReaderSlot::Srtm, path);
    }
    return false;
}

} // namespace

bool GetSrtmElevation(double lat_deg, double lon_deg, float& elevation_m, const QString& folder) {
    elevation_m = kNoPointElevation_m;
    if (!IsPointOnEarth(lat_deg, lon_deg)) return false;
    ElevationReaderCache& cache = elevationReaderCache();
    SrtmReaderKey& key = cache.srtm;
    const int a = int(std::floor(lat_deg));
    const int o = int(std::floor(lon_deg));
    const int r = int(std::floor((lat_deg - a) * kNinthsPerDegree)) + 1;
    const int c = int(std::floor((lon_deg - o) * kNinthsPerDegree)) + 1;
    const bool hit = cache.slot(ReaderSlot::Srtm).isOpen() && key.folder == folder && key.tileLat == a &&
                     key.tileLon == o && (!key.subTileMode || (key.ninthRow == r && key.ninthColumn == c));
    if (!hit) {
        key.folder = folder;
        key.tileLat = a;
        key.tileLon = o;
        key.ninthRow = r;
        key.ninthColumn = c;
        key.subTileMode = !TileFilesMatching(LayerFolderPath(folder), QStringLiteral("*T??.hgt")).isEmpty();
        CloseElevationReaderFile(ReaderSlot::Srtm);
        if (!openSrtmTile(key, key.postsFactor)) return false;
    }
    TouchReaderFile(ReaderSlot::Srtm);

    const int posts = key.postsFactor * kSrtm3Intervals;   // intervals across the file
    double x = 0, y = 0;
    if (!key.subTileMode) {
        x = posts * clampFraction(lon_deg - o);
        y = posts * clampFraction(a + 1 - lat_deg);
    } else {
        x = posts * clampFraction((lon_deg - o) * kNinthsPerDegree - (c - 1));
        y = posts * clampFraction(1 - ((lat_deg - a) * kNinthsPerDegree - (r - 1)));
    }
    const int col = int(std::floor(x));
    const int row = int(std::floor(y));
    const qint64 rowWords = posts + 1;
    int e[4];   // e[0], e[1] west to east on the northern row, e[2], e[3] on the row south of it
    if (!readFourPosts(ReaderSlot::Srtm, 2 * (row * rowWords + col), 2 * ((row + 1) * rowWords + col),
                       twosComplement, e))
        return false;
    if (allValid(e)) elevation_m = float(bilinear(e[0], e[1], e[2], e[3], x - col, y - row));
    return elevation_m > kNoPointElevation_m;
}

} // namespace terrain
