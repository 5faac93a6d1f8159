#include "terrain/BilLayer.h"

#include "core/TaskControl.h"
#include "internet/FolderListing.h"
#include "platform/OpenForReading.h"
#include "terrain/BilRaster.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/LayerWalk.h"
#include "terrain/MapState.h"
#include "terrain/TileFiles.h"
#include "vltdlx32/TileResample.h"
#include "terrain/RawCellReaders.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

namespace terrain {

namespace {

using vltdlx32::PostPair;

// Where the grid's rows or columns fall on the raster's sample rows or
// columns: the grid indices first..last lie within the samples' centres.
struct AxisPlacement {
    int first = 0, last = -1;
    std::vector<PostPair> pairs;   // for first..last
    bool empty() const { return last < first; }
};

// Grid index g lies at `origin + g * spacing` degrees (spacing > 0); sample
// index i at `centre0 + i * size` degrees, size of either sign.
AxisPlacement placeAxis(double origin, double spacing, int gridCount, double centre0, double size, int samples) {
    AxisPlacement a;
    // In sample units grid index g lies at (g - offset) * step.
    const double step = spacing / size;
    const double offset = (centre0 - origin) / spacing;
    // Samples against the grid's direction (rows stored from the north)
    // are the mirrored range along the mirrored step.
    const bool covered =
        step > 0 ? vltdlx32::CoveredIndices(offset, step, 0, samples - 1, gridCount, a.first, a.last)
                 : vltdlx32::CoveredIndices(offset, -step, -(samples - 1), 0, gridCount, a.first, a.last);
    if (!covered) {
        a.last = a.first - 1;
        return a;
    }
    for (int g = a.first; g <= a.last; ++g) a.pairs.push_back(vltdlx32::PairAt((g - offset) * step, samples));
    return a;
}

// The sample rows first..last of the raster, read in one go.
struct SampleBand {
    int firstRow = 0;
    QByteArray bytes;
};

bool readBand(const BilRaster& raster, int firstRow, int lastRow, SampleBand& band, QString* why) {
    QFile file;
    if (const QString refused = platform::OpenForReading(raster.path, file); !refused.isEmpty()) {
        *why = refused;
        return false;
    }
    const qint64 rowBytes = qint64(raster.header.columns) * raster.header.bytesPerSample();
    const qint64 bytes = (lastRow - firstRow + 1) * rowBytes;
    try {
        band.bytes.resize(bytes);
    } catch (const std::bad_alloc&) {
        *why = QStringLiteral("not enough memory for %1 bytes of samples").arg(bytes);
        return false;
    }
    if (!file.seek(firstRow * rowBytes) || file.read(band.bytes.data(), bytes) != bytes) {
        *why = QStringLiteral("reading the samples failed: ") + file.errorString();
        return false;
    }
    band.firstRow = firstRow;
    return true;
}

} // namespace

BilReadResult ReadBilFile(const QString& path) {
    QString error;
    const std::optional<BilRaster> raster = OpenBilRaster(path, &error);
    if (!raster) return {BilReadResult::Failed, error};
    const BilHeader& h = raster->header;

    const LayerExtent map = CurrentLayerExtent();
    if (!map.placeable()) return {};
    const AxisPlacement rows = placeAxis(map.south, map.latSpan() / (map.rows - 1), map.rows, raster->world.y0,
                                         raster->world.ySize, h.rows);
    const AxisPlacement cols = placeAxis(map.west, map.lonSpan() / (map.columns - 1), map.columns,
                                         raster->world.x0, raster->world.xSize, h.columns);
    if (rows.empty() || cols.empty()) return {};   // the raster lies off the map

    // Only the sample rows the map needs are read.
    const auto [lowPair, highPair] = std::minmax_element(
        rows.pairs.begin(), rows.pairs.end(), [](const PostPair& a, const PostPair& b) { return a.first < b.first; });
    SampleBand band;
    QString why;
    if (!readBand(*raster, lowPair->first, highPair->first + 1, band, &why))
        return {BilReadResult::Failed, path + QLatin1String(": ") + why};
    const auto* samples = reinterpret_cast<const unsigned char*>(band.bytes.constData());

    ElevationGrid& grid = state().elevationGrid.raw(RawCellReaders::Key());
    qint64 outOfRange = 0;
    for (int r = rows.first; r <= rows.last; ++r) {
        const PostPair& ry = rows.pairs[std::size_t(r - rows.first)];
        const qint64 top = qint64(ry.first - band.firstRow) * h.columns;
        const qint64 next = top + h.columns;
        for (int j = cols.first; j <= cols.last; ++j) {
            const PostPair& cx = cols.pairs[std::size_t(j - cols.first)];
            const double a = BilSample(h, samples, top + cx.first), b = BilSample(h, samples, top + cx.first + 1);
            const double c = BilSample(h, samples, next + cx.first), d = BilSample(h, samples, next + cx.first + 1);
            if (!BilValid(h, a) || !BilValid(h, b) || !BilValid(h, c) || !BilValid(h, d)) continue;
            const double v = std::nearbyint(vltdlx32::Bilinear(a, b, c, d, cx.weight, ry.weight));
            if (!(v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max())) {
                ++outOfRange;   // no 16-bit elevation: the point keeps its value
                continue;
            }
            grid(j, r) = std::int16_t(v);
        }
        JobYield(false);
        if (StopAsked()) return {BilReadResult::Stopped, QString()};
        SetProgress(r);
    }
    if (outOfRange > 0)
        return {BilReadResult::Done,
                path + QStringLiteral(": %1 grid points with values outside -32768..32767 were left unchanged")
                           .arg(outOfRange)};
    return {};
}

bool ExtractBil(const QString& folder) {
    if (LayerWithoutFolder(folder, QStringLiteral("BIL"))) return true;
    BeginTask(Task::ExtractBil);
    CloseElevationReaderFile(ReaderSlot::Bil);
    elevationReaderCache().bil.listed = false;   // the point reader lists the folder again
    CurrentLayerExtent();   // the corners, before anything else
    const QString root = LayerFolderPath(folder);

    QStringList list;
    QStringList problems;
    for (;;) {
        list.clear();
        problems.clear();
        TileAnswer answer = TileAnswer::Ignore;
        const QFileInfo info(root);
        if (root == QLatin1String("/")) {
            // A layer folder nobody set ("C"): the whole file system is no
            // place to look for rasters.
            answer = AskAboutUnusableTile(QStringLiteral("BIL folder cannot be used."),
                                          {root + QLatin1String(": the file-system root is not searched; choose "
                                                                "the folder that holds the rasters")});
        } else if (!info.exists()) {
            answer = AskAboutMissingTile(QStringLiteral("BIL folder not found."), root);
        } else if (!internet::ListFilesRecursive(root, list, &problems)) {
            answer = AskAboutUnusableTile(QStringLiteral("BIL folder cannot be read."),
                                          {root + QLatin1String(": the folder cannot be listed")});
        } else {
            break;
        }
        if (answer != TileAnswer::Retry) {
            list.clear();
            break;
        }
        JobYield(false);
    }
    for (QString& unreadable : problems) unreadable += QLatin1String(": the folder cannot be listed");

    for (const QString& path : list) {
        if (StopAsked()) break;
        if (!path.endsWith(QLatin1String(".bil"))) continue;   // the extension as written, lower case
        const BilReadResult read = ReadBilFile(path);
        if (read.status == BilReadResult::Stopped) break;
        if (!read.problem.isEmpty()) problems << read.problem;
    }
    if (TaskGoesOn())
        ReportPassedOverFiles(QStringLiteral("These BIL rasters were not used or not used whole:"), problems);
    return EndLayerTask();
}

} // namespace terrain
