// GetDtedElevation: the DTED point reader (levels 0, 1 and 2).
//
// A DTED cell file holds, after a 3428-byte header, one record per
// longitude column from west to east: an 8-byte record header, the column's
// posts from south to north as big-endian signed-magnitude 16-bit values,
// and a 4-byte checksum.
#include "terrain/DtedLayer.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/PointElevation.h"
#include "terrain/PointReaderMath.h"
#include "terrain/TileFiles.h"
#include "vltdlx32/DtedHeader.h"
#include "vltdlx32/vltdlx32_tiles.h"

#include <QFileInfo>

#include <cmath>

namespace terrain {
namespace {

using namespace pointreader;

constexpr qint64 kDtedHeaderBytes = 3428;
constexpr qint64 kRecordHeaderBytes = 8;
constexpr qint64 kRecordTrailerBytes = 4;
constexpr int kLatIntervalsLevel0 = 120;   // 30 arc-seconds

// The level factor from the file size: 1 level 0, 10 level 1, 30 level 2;
// 0 for a size no level has.
int levelFactorOf(qint64 bytes) {
    if (bytes > 6'000 && bytes < 40'000) return 1;
    if (bytes > 600'000 && bytes < 4'000'000) return 10;
    if (bytes > 6'000'000 && bytes < 40'000'000) return 30;
    return 0;
}

// Longitude intervals per degree at level 0 (a tenth of level 1's).
int lonIntervalsLevel0(int cellLat) { return vlt_dted_lon_posts_level1(cellLat) / 10; }

// The open cell is used only when its header announces the grid the reader
// assumes for its level and the file holds every record announced, as the
// DTED layer requires too.
bool headerMatches(const DtedReaderKey& key, qint64 fileBytes) {
    unsigned char uhl[vltdlx32::kDtedUhlBytes];
    vltdlx32::DtedCellHeader h;
    if (!ReadReaderBytes(ReaderSlot::Dted, 0, uhl, sizeof uhl) ||
        !vltdlx32::ParseDtedUhl(reinterpret_cast<const char*>(uhl), h))
        return false;
    return h.lonLines == key.levelFactor * key.lonPostsLevel0 + 1 &&
           h.latPoints == key.levelFactor * kLatIntervalsLevel0 + 1 && fileBytes >= h.fileBytes();
}

bool openDtedCell(DtedReaderKey& key) {
    // The files the DTED layer would read for this cell, in its order.
    for (const DtedCellFile& file : FindDtedCellFiles(key.folder, key.cellLat, key.cellLon)) {
        const qint64 bytes = QFileInfo(file.path).size();
        key.levelFactor = levelFactorOf(bytes);
        if (key.levelFactor == 0) continue;   // a size no level has: try the next
        key.lonPostsLevel0 = lonIntervalsLevel0(key.cellLat);
        if (OpenReaderFile(ReaderSlot::Dted, file.path) && headerMatches(key, bytes)) return true;
        CloseElevationReaderFile(ReaderSlot::Dted);
    }
    return false;
}

} // namespace

bool GetDtedElevation(double lat_deg, double lon_deg, float& elevation_m, const QString& folder) {
    elevation_m = kNoPointElevation_m;
    if (!IsPointOnEarth(lat_deg, lon_deg)) return false;
    ElevationReaderCache& cache = elevationReaderCache();
    DtedReaderKey& key = cache.dted;
    const int a = int(std::floor(lat_deg));
    const int o = int(std::floor(lon_deg));
    const bool hit =
        cache.slot(ReaderSlot::Dted).isOpen() && key.folder == folder && key.cellLat == a && key.cellLon == o;
    if (!hit) {
        key.folder = folder;
        key.cellLat = a;
        key.cellLon = o;
        CloseElevationReaderFile(ReaderSlot::Dted);
        if (!openDtedCell(key)) return false;
    }
    TouchReaderFile(ReaderSlot::Dted);

    const double x = key.levelFactor * key.lonPostsLevel0 * clampFraction(lon_deg - o);
    const double y = key.levelFactor * kLatIntervalsLevel0 * clampFraction(lat_deg - a);
    const int col = int(std::floor(x));
    const int post = int(std::floor(y));
    const qint64 recordBytes = qint64(key.levelFactor) * kLatIntervalsLevel0 * 2 + 2 + kRecordHeaderBytes +
                               kRecordTrailerBytes;
    const qint64 offset = kDtedHeaderBytes + col * recordBytes + kRecordHeaderBytes + 2 * qint64(post);
    int e[4];   // e[0], e[1] up the western column, e[2], e[3] up the eastern one
    if (!readFourPosts(ReaderSlot::Dted, offset, offset + recordBytes, signedMagnitude, e)) return false;
    if (allValid(e)) elevation_m = float(bilinear(e[0], e[1], e[2], e[3], y - post, x - col));
    return elevation_m > kNoPointElevation_m;
}

} // namespace terrain
