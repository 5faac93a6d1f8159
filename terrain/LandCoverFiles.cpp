/*
 * Finds the land-cover file for a place, works out which byte holds the wanted cell, and reads it.
 * GetLandCover answers single points through a shared reader slot that stays open between calls,
 * while ReadLandCoverBlock reads a whole square through a file of its own. Both put the wanted
 * tile's path into the LandCoverFile setting, then call SetLandCoverGrid to fill the one shared
 * geometry, and only then check the file's size and compute offsets. That order matters, because
 * the offsets are right only while the geometry belongs to the file being read.
 */
#include "terrain/LandCoverFiles.h"

#include "core/ArgText.h"
#include "core/ProgramSettings.h"
#include "core/TempFiles.h"
#include "platform/OpenForReading.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/LandCover.h"
#include "terrain/LandCoverMessages.h"
#include "terrain/LandHeightFile.h"
#include "terrain/MapRecords.h"
#include "terrain/TileFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace terrain {
namespace {

// The whole-degree cell of the file the point query keeps open.
struct PointQueryCell {
    int lat = 0;
    int lon = 0;
};
// The cell means something only while the LandCover reader slot is open. GetLandCover tests both,
// so the initial 0, 0 is not mistaken for an open file.
PointQueryCell& pointQueryCell() {
    static PointQueryCell cell;
    return cell;
}

QString withSlashes(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString fileNamePart(const QString& path) {
    const QString p = withSlashes(path);
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

// The pattern fixes where the digits stand, which SetLandCoverGridFor relies on when it cuts
// latitude and longitude out by position.
bool isTileName(const QString& name) {
    static const QRegularExpression tile(QStringLiteral("^[ns][0-9]{2}[ew][0-9]{3}\\.lcv$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return tile.match(name).hasMatch();
}

// Gives 0 when no number starts there, as with the name "*.lcv".
int numberAt(const QString& name, int from, int count) {
    return int(LeadingNumber(name.mid(from, count).toLatin1()));
}

// The existing file a land-cover path names, its last component matched
// without regard to letter case; "" when there is none.
QString existingFile(const QString& path) {
    const QString p = withSlashes(path);
    // The path is tried as written first; the folder is searched only when that fails.
    if (QFileInfo(p).isFile()) return p;
    const QString folder = LandCoverFolder(p);
    if (folder.isEmpty()) return QString();
    return FindTileFile(folder, fileNamePart(p));
}

bool isWildcard(const QString& name) { return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')); }

double floorOf(double v) { return std::floor(v); }

} // namespace

LandCoverGeometry& landCoverGeometry() {
    static LandCoverGeometry g;
    return g;
}

bool IsLandCoverGridName(const QString& path) {
    return path.right(3).compare(QLatin1String("img"), Qt::CaseInsensitive) == 0;
}

QString LandCoverFolder(const QString& path) {
    const QString p = withSlashes(path);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : p.left(slash + 1);
}

bool SetLandCoverGrid() { return SetLandCoverGridFor(programSettings().landCover.LandCoverFile); }

bool SetLandCoverGridFor(const QString& path) {
    const QString name = fileNamePart(path);
    if (name.isEmpty()) return false;
    // A pattern names no single file, so it is enough that the folder holds one match. Its
    // geometry then starts from latitude and longitude 0 and serves no real tile until a tile name
    // replaces the pattern.
    if (isWildcard(name)) {
        const QString folder = LandCoverFolder(path);
        if (folder.isEmpty() || TileFilesMatching(folder, name).isEmpty()) return false;
    } else if (existingFile(path).isEmpty()) {
        return false;
    }
    LandCoverGeometry& g = landCoverGeometry();
    if (IsLandCoverGridName(path)) {
        // With these values 45.26, -73.26 falls in row floor(-44.74 * -120) = 5368 and column
        // floor(106.74 * 120) = 12808.
        g = LandCoverGeometry{90, -180, -120, 120, kLandCoverGridRows, kLandCoverGridColumns};
        return true;
    }
    const QString lower = name.toLower();
    if (!isWildcard(name) && !isTileName(lower)) {
        ReportLandCoverProblemOnce(withSlashes(path) +
                                   QLatin1String(": is not a land-cover tile name (such as N45W074.lcv) nor a "
                                                 "global grid (.img); no land cover is read from it"));
        return false;
    }
    int lon = numberAt(lower, 4, 3);
    if (lower.mid(3, 1) != QLatin1String("e")) lon = -lon;
    int lat = numberAt(lower, 1, 2);
    if (lower.left(1) != QLatin1String("n")) lat = -lat;
    // The name gives the south-west corner but rows start at the north edge, hence lat + 1:
    // N45W074 gets origin 46, -74.
    g = LandCoverGeometry{double(lat + 1), double(lon), -3600, 3600, kLandCoverTileSide, kLandCoverTileSide};
    return true;
}

QString LandCoverTileName(float lat_deg, float lon_deg) {
    // Floor rather than a plain cast, which would round toward zero: -73.2 must give W074, and
    // -0.5 must give S01.
    const int lat = int(floorOf(lat_deg));
    int lon = int(floorOf(lon_deg));
    // Corrects by one turn only: 180 becomes W180.
    if (lon > 179) lon -= 360;
    if (lon < -180) lon += 360;
    return QStringLiteral("%1%2%3%4.lcv")
        .arg(ArgText(lat >= 0 ? QLatin1Char('N') : QLatin1Char('S')), ArgText(std::abs(lat), 2, 10, QLatin1Char('0')),
             ArgText(lon >= 0 ? QLatin1Char('E') : QLatin1Char('W')), ArgText(std::abs(lon), 3, 10, QLatin1Char('0')));
}

bool LandCoverFileIsWhole(const QString& path, qint64 size, const LandCoverGeometry& g) {
    // A tile needs 3601 x 3601 = 12967201 bytes. A longer file passes, and its extra bytes are not
    // addressed.
    const qint64 needed = qint64(g.rows) * qint64(g.columns);
    if (size >= needed) return true;
    ReportLandCoverProblemOnce(
        path + QStringLiteral(": is %1 bytes, shorter than a land-cover %2 of %3 x %4 cells (%5 bytes); "
                              "it is not read")
                   .arg(ArgText(size),
                        ArgText(IsLandCoverGridName(path) ? QStringLiteral("grid") : QStringLiteral("tile")),
                        ArgText(g.columns), ArgText(g.rows), ArgText(needed)));
    return false;
}

std::uint8_t GetLandCover(float lat_deg, float lon_deg) {
    std::uint8_t result = kNoLandCoverClass;
    // Must come before the casts to int below, which are undefined for NaN and infinity.
    if (!std::isfinite(lat_deg) || !std::isfinite(lon_deg)) return result;
    double lon = lon_deg;
    lon -= 360.0 * std::floor((lon + 180.0) / 360.0);   // into [-180, 180)
    const double lat = lat_deg;
    ElevationReaderCache& cache = elevationReaderCache();
    PointQueryCell& cell = pointQueryCell();
    const int cellLat = int(floorOf(lat));
    const int cellLon = int(floorOf(lon));
    // The open file is reused only inside the same whole-degree cell. The global grid is reopened
    // on a change of cell too.
    if (!(cache.slot(ReaderSlot::LandCover).isOpen() && cell.lat == cellLat && cell.lon == cellLon)) {
        cell = PointQueryCell{cellLat, cellLon};
        CloseElevationReaderFile(ReaderSlot::LandCover);
        QString& landCoverFile = programSettings().landCover.LandCoverFile;
        if (landCoverFile.right(3).compare(QLatin1String("lcv"), Qt::CaseInsensitive) == 0) {
            const QString tile = LandCoverTileName(float(lat), float(lon));
            const QString folder = LandCoverFolder(landCoverFile);
            const QString found = folder.isEmpty() ? QString() : FindTileFile(folder, tile);
            // When the folder holds no such tile, the path still keeps the folder for the next
            // query, and SetLandCoverGrid then fails, so the answer is kNoLandCoverClass.
            landCoverFile = found.isEmpty() ? folder + tile : found;
        }
        if (!SetLandCoverGrid()) return result;
        const QString path = existingFile(landCoverFile);
        if (!LandCoverFileIsWhole(path, QFileInfo(path).size(), landCoverGeometry())) return result;
        if (!OpenReaderFile(ReaderSlot::LandCover, path)) return result;
    }
    TouchReaderFile(ReaderSlot::LandCover);
    const LandCoverGeometry& g = landCoverGeometry();
    const double x = std::floor((lon - g.originLon) * g.cellsPerDegreeLon);
    const double y = std::floor((lat - g.originLat) * g.cellsPerDegreeLat);
    // For 45.25, -73.25 in N45W074, x and y are both 2700, so the byte is at 2700 * 3601 + 2700 =
    // 9725400. Latitude -90 in the global grid gives row 21600, one past the last, and keeps the
    // no-data class.
    if (x >= 0 && x < g.columns && y >= 0 && y < g.rows) {
        unsigned char byte = 0;
        if (ReadReaderBytes(ReaderSlot::LandCover, qint64(y) * g.columns + qint64(x), &byte, 1)) result = byte;
    }
    return result;
}

bool ReadLandCoverBlock(LandCoverBlock& block, std::int16_t lat, std::int16_t lon) {
    QString& landCoverFile = programSettings().landCover.LandCoverFile;
    const QString remembered = landCoverFile;
    // Puts the setting back on every return path, since the square's tile name is needed only
    // during this call.
    struct Restore {
        QString& file;
        QString value;
        ~Restore() { file = value; }
    } restore{landCoverFile, remembered};
    if (!IsLandCoverGridName(landCoverFile)) {
        QString folder = LandCoverFolder(landCoverFile);
        if (folder.isEmpty()) folder = TempPath();
        const QString tile = LandCoverTileName(float(lat), float(lon));
        const QString found = FindTileFile(folder, tile);
        landCoverFile = found.isEmpty() ? WithFinalSlash(folder) + tile : found;
    }
    if (!SetLandCoverGrid()) return false;
    int west = lon;
    while (west < -180) west += 360;
    while (west > 179) west -= 360;
    // SetLandCoverGrid has just replaced the shared geometry. Were the slot left open, the next
    // GetLandCover in its old cell would skip the setup and compute offsets with this square's
    // geometry.
    CloseElevationReaderFile(ReaderSlot::LandCover);

    const LandCoverGeometry g = landCoverGeometry();
    const int perDegree = int(std::lround(g.cellsPerDegreeLon));
    const double firstColumn = std::floor((west - g.originLon) * g.cellsPerDegreeLon);
    // Row 0 of the block is the square's north edge, so latitude 45 starts at row (46 - 90) * -120
    // = 5280 of the global grid.
    const double firstRow = std::floor((lat + 1 - g.originLat) * g.cellsPerDegreeLat);
    // The block needs one row and column beyond the degree. Columns may wrap, so 43080 (longitude
    // 179) is allowed; rows cannot, so row 21480 (latitude -90) is refused.
    if (!(firstColumn >= 0 && firstRow >= 0 && firstColumn <= g.columns - perDegree &&
          firstRow < g.rows - perDegree))
        return false;

    const QString path = existingFile(landCoverFile);
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) return false;
    if (!LandCoverFileIsWhole(path, file.size(), g)) return false;
    const int n = perDegree + 1;
    const qint64 column0 = qint64(firstColumn);
    // At the eastern edge of the global grid the square's last column is
    // column 0 of the same row: the grid wraps around the earth.
    const int inRow = int(std::min<qint64>(n, g.columns - column0));
    std::vector<unsigned char> bytes(std::size_t(n), 0);
    // The block is resized before anything is read, so a read that fails later returns false with
    // the remaining pixels still 0.
    block.side = n;
    block.pixels.assign(std::size_t(n) * std::size_t(n), 0u);
    for (int r = 0; r < n; ++r) {
        const qint64 rowStart = (qint64(firstRow) + r) * g.columns;
        if (!file.seek(rowStart + column0) || file.read(reinterpret_cast<char*>(bytes.data()), inRow) != inRow)
            return false;
        // At longitude 179, 120 bytes come from the end of the row and the 121st from its start. A
        // tile row has all 3601 bytes and skips this.
        if (inRow < n) {
            if (!file.seek(rowStart) ||
                file.read(reinterpret_cast<char*>(bytes.data()) + inRow, n - inRow) != n - inRow)
                return false;
        }
        std::uint32_t* out = block.pixels.data() + std::size_t(r) * std::size_t(n);
        for (int c = 0; c < n; ++c) out[c] = SwapRedBlueBytes(std::uint32_t(GetLandCoverColor(bytes[std::size_t(c)])));
    }
    return true;
}

} // namespace terrain
