// GetBilElevation: the BIL point reader. The rasters of a layer folder are
// listed once (and again after kReaderIdleClose_s without use); a point is
// answered by the last raster of the listing that holds four valid samples
// around it, as map extraction lets later rasters win.
#include "internet/FolderListing.h"
#include "terrain/BilRaster.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/PointElevation.h"
#include "terrain/TileFiles.h"
#include "vltdlx32/TileResample.h"

#include <cmath>
#include <limits>

namespace terrain {
namespace {

// The rasters of the folder, each with a usable header and world file.
// Point readers report nothing: the others are left out.
std::vector<BilRaster> listRasters(const QString& folder) {
    std::vector<BilRaster> rasters;
    const QString root = LayerFolderPath(folder);
    // No folder set, or a bare drive letter: never the working folder nor
    // the whole file system.
    if (root.isEmpty() || root == QLatin1String("/")) return rasters;
    QStringList paths;
    internet::ListFilesBelow(root, paths, [] { return true; });
    for (const QString& path : paths) {
        if (!path.endsWith(QLatin1String(".bil"))) continue;
        if (std::optional<BilRaster> r = OpenBilRaster(path, nullptr)) rasters.push_back(std::move(*r));
    }
    return rasters;
}

bool insideSamples(double position, int samples) {
    return position >= -vltdlx32::kEdgeSlack_posts && position <= samples - 1 + vltdlx32::kEdgeSlack_posts;
}

// Two neighbouring samples of `row` from `column` of the raster open in the slot.
bool readPair(const BilHeader& h, int row, int column, double (&v)[2]) {
    const int bytes = h.bytesPerSample();
    unsigned char b[8];
    if (!ReadReaderBytes(ReaderSlot::Bil, (qint64(row) * h.columns + column) * bytes, b, 2 * bytes)) return false;
    v[0] = BilSample(h, b, 0);
    v[1] = BilSample(h, b, 1);
    return true;
}

// The value of one raster at the position, or kNoPointElevation_m.
float valueOf(const BilRaster& raster, double lat_deg, double lon_deg) {
    const BilHeader& h = raster.header;
    const double cx = raster.columnOf(lon_deg), ry = raster.rowOf(lat_deg);
    if (!insideSamples(cx, h.columns) || !insideSamples(ry, h.rows)) return kNoPointElevation_m;
    BilReaderKey& key = elevationReaderCache().bil;
    if (!elevationReaderCache().slot(ReaderSlot::Bil).isOpen() || key.openPath != raster.path) {
        key.openPath = raster.path;
        if (!OpenReaderFile(ReaderSlot::Bil, raster.path)) return kNoPointElevation_m;
    }
    TouchReaderFile(ReaderSlot::Bil);
    const vltdlx32::PostPair x = vltdlx32::PairAt(cx, h.columns), y = vltdlx32::PairAt(ry, h.rows);
    double top[2], next[2];
    if (!readPair(h, y.first, x.first, top) || !readPair(h, y.first + 1, x.first, next)) return kNoPointElevation_m;
    for (const double v : {top[0], top[1], next[0], next[1]})
        if (!BilValid(h, v)) return kNoPointElevation_m;
    const double v = vltdlx32::Bilinear(top[0], top[1], next[0], next[1], x.weight, y.weight);
    // As in extraction: what no 16-bit elevation can hold is no answer.
    if (!(std::nearbyint(v) >= std::numeric_limits<std::int16_t>::min() &&
          std::nearbyint(v) <= std::numeric_limits<std::int16_t>::max()))
        return kNoPointElevation_m;
    return float(v);
}

} // namespace

bool GetBilElevation(double lat_deg, double lon_deg, float& elevation_m, const QString& folder) {
    elevation_m = kNoPointElevation_m;
    if (!IsPointOnEarth(lat_deg, lon_deg)) return false;
    BilReaderKey& key = elevationReaderCache().bil;
    const double now = ReaderClock_s();
    if (!key.listed || key.folder != folder || std::abs(now - key.lastUse_s) > kReaderIdleClose_s) {
        CloseElevationReaderFile(ReaderSlot::Bil);
        key.folder = folder;
        key.rasters = listRasters(folder);
        key.listed = true;
        key.openPath.clear();
    }
    key.lastUse_s = now;
    for (auto r = key.rasters.rbegin(); r != key.rasters.rend(); ++r) {
        const float v = valueOf(*r, lat_deg, lon_deg);
        if (v > kNoPointElevation_m) {
            elevation_m = v;
            return true;
        }
    }
    return false;
}

} // namespace terrain
