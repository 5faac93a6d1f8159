/*
 * Writes test tiles of one terrain function in the DTED, GTOPO30, GLOBE and BIL layouts and reads
 * pixels back through GDAL for comparison. WriteTilesOf picks the writer for a format and returns
 * the raster's path, empty on failure, with a function that turns longitude and latitude into the
 * pixel coordinates GdalBilinearAt takes. GTOPO30 and GLOBE tiles get their full size but values
 * only in a small patch; the rest reads as zero.
 */
#include "tests/terrain/LayerTiles.h"

#include "terrain/MapRecords.h"
#include "tests/support/TestSupport.h"
#include "tests/terrain/ElevationTiles.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPoint>
#include <QTemporaryDir>

#include <cmath>

namespace terraintest {

namespace {

QString number(double v) { return QString::number(v, 'g', 17); }

// Writes the patch of a headerless tile of `columns` 16-bit values per row,
// the file first made `rows` rows long (sparse).
bool writePatch(const QString& path, int columns, int rows, bool bigEndian, const Patch& p,
                const std::function<int(int c, int r)>& value) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(columns) * rows * 2)) return false;
    for (int r = p.firstRow; r <= p.lastRow; ++r) {
        QByteArray line;
        for (int c = p.firstColumn; c <= p.lastColumn; ++c) {
            // Going through 16 signed bits keeps negative values as two's complement: -9999
            // becomes D8F1, written D8 F1 in big-endian order and F1 D8 otherwise.
            const std::uint16_t v = std::uint16_t(std::int16_t(value(c, r)));
            if (bigEndian) line.append(char(v >> 8)).append(char(v & 0xFF));
            else line.append(char(v & 0xFF)).append(char(v >> 8));
        }
        // Row 5339, column 3239 of a 4800-column tile starts at byte 51260878. A short write
        // counts as a failure.
        if (!f.seek(2 * (qint64(r) * columns + p.firstColumn)) || f.write(line) != line.size()) return false;
    }
    return true;
}

// The published header of a headerless 30 arc-second tile.
void writeHeader(const QString& path, bool bigEndian, int columns, int rows, double west, double north) {
    // ULXMAP and ULYMAP name the centre of the upper left cell, hence the half cell added to the
    // west edge and taken from the north edge.
    const double cell = 1.0 / 120;
    testsupport::WriteFile(path, QStringLiteral("BYTEORDER %1\nLAYOUT BIL\nNROWS %2\nNCOLS %3\nNBANDS 1\nNBITS 16\n"
                                                "PIXELTYPE SIGNEDINT\nULXMAP %4\nULYMAP %5\nXDIM %6\nYDIM %6\n")
                                     .arg(bigEndian ? "M" : "I")
                                     .arg(rows)
                                     .arg(columns)
                                     .arg(number(west + cell / 2), number(north - cell / 2), number(cell))
                                     .toLatin1());
}

QString tileName(int west, int north) {
    return QStringLiteral("%1%2%3%4")
        .arg(west < 0 ? 'W' : 'E')
        .arg(std::abs(west), 3, 10, QLatin1Char('0'))
        .arg(north < 0 ? 'S' : 'N')
        .arg(std::abs(north), 2, 10, QLatin1Char('0'));
}

} // namespace

// Posts on multiples of 1/7200 degree get whole numbers, so rounding loses nothing and bilinear
// interpolation gives the plane back. At 7.3 E, 45.2 N it is 8000 + 2160 - 1440 = 8720.
double Plane(double lon, double lat) { return 8000 + 7200 * (lon - 7) - 7200 * (lat - 45); }

int PostValue(const Terrain& t, double lon, double lat) { return int(std::lround(t(lon, lat))); }

QString WriteGtopo30Tile(const QString& folder, int west, int north, const Patch& patch, const Terrain& t) {
    const bool southern = north <= -60;
    // At 120 cells per degree, the southern tiles span 60 by 30 degrees and the others 40 by 50.
    const int columns = southern ? 7200 : 4800, rows = southern ? 3600 : 6000;
    const QString name = tileName(west, north);
    QDir(folder).mkpath(name);
    const QString dem = folder + QLatin1Char('/') + name + QLatin1Char('/') + name + QLatin1String(".dem");
    const bool ok = writePatch(dem, columns, rows, true, patch, [&](int c, int r) {
        return PostValue(t, west + (c + 0.5) / 120, north - (r + 0.5) / 120);
    });
    if (!ok) return QString();
    writeHeader(folder + QLatin1Char('/') + name + QLatin1Char('/') + name + QLatin1String(".hdr"), true, columns,
                rows, west, north);
    return dem;
}

QString WriteGlobeTile(const QString& folder, const QString& name, int row, int column, const Patch& patch,
                       const Terrain& t) {
    const int rows = (row == 0 || row == 3) ? 4800 : 6000;
    // Rows 0 to 3 start at 90, 50, 0 and -50 degrees north; the first and last are 40 degrees
    // high, the middle two 50.
    const int north = std::min(90, 100 - 50 * row);
    const int west = column * 90 - 180;
    const QString path = folder + QLatin1Char('/') + name;
    const bool ok = writePatch(path, 10800, rows, false, patch, [&](int c, int r) {
        return PostValue(t, west + (c + 0.5) / 120, north - (r + 0.5) / 120);
    });
    if (!ok) return QString();
    writeHeader(path + QLatin1String(".hdr"), false, 10800, rows, west, north);
    return path;
}

bool WriteDtedCell(const QString& path, int cellLat, int cellLon, int lonIntervals, int latIntervals,
                   const Terrain& t) {
    // DTED posts lie on the cell's edges, so no half step is added: row 0 is the north edge and
    // row latIntervals the south edge.
    return GdalDtedCell(path, cellLat, cellLon, lonIntervals, latIntervals, [&](int c, int r) {
        return PostValue(t, cellLon + double(c) / lonIntervals, cellLat + 1 - double(r) / latIntervals);
    });
}

bool WriteBilRaster(const QString& base, int columns, int rows, double lon0, double lat0, double step,
                    const Terrain& t) {
    QTemporaryDir work;
    const QString src = work.filePath(QStringLiteral("src"));
    // The first grid goes to a temporary folder, removed when the function returns; gdal_translate
    // then writes the raster at its final place.
    WriteEhdrGrid(src, columns, rows, lon0, lat0, step, step,
                  [&](int c, int r) { return PostValue(t, lon0 + c * step, lat0 - r * step); });
    QByteArray output;
    const int code = testsupport::RunProgram(
        QStringLiteral("gdal_translate"),
        {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("EHdr"), src + QLatin1String(".bil"),
         base + QLatin1String(".bil")},
        &output);
    if (code != 0) return false;
    // World file: x step, two rotation terms, a negative y step because rows run south, then the
    // centre of the upper left pixel.
    testsupport::WriteFile(base + QLatin1String(".blw"), QStringLiteral("%1\n0\n0\n%2\n%3\n%4\n")
                                                             .arg(number(step), number(-step), number(lon0),
                                                                  number(lat0))
                                                             .toLatin1());
    return true;
}

double GdalBilinearAt(const QString& raster, double x, double y) {
    // Whole coordinates fall on pixel values; the next column and row must lie in the raster too.
    // With 0, 10, 20, 30 at the corners, fx 0.25 and fy 0.5 give 2.5 above, 22.5 below and 12.5 in
    // all.
    const int c = int(std::floor(x)), r = int(std::floor(y));
    const std::vector<int> v =
        GdalPixelValues(raster, {QPoint(c, r), QPoint(c + 1, r), QPoint(c, r + 1), QPoint(c + 1, r + 1)});
    if (v.size() != 4) return std::nan("");
    const double fx = x - c, fy = y - r;
    return ((1 - fx) * v[0] + fx * v[1]) * (1 - fy) + fy * ((1 - fx) * v[2] + fx * v[3]);
}

std::int16_t SourceTypeOf(TileFormat f) {
    switch (f) {
    case TileFormat::Gtopo30: return terrain::SourceType::Gtopo30;
    case TileFormat::Globe: return terrain::SourceType::Globe;
    case TileFormat::Bil: return terrain::SourceType::Bil;
    default: return terrain::SourceType::Dted;
    }
}

WrittenTiles WriteTilesOf(TileFormat f, const QString& folder, const Terrain& t) {
    // Rows from the tile's north edge, columns from its west edge.
    constexpr Patch kGtopo30Patch{5339, 5412, 3239, 3312};   // tile 90 N, 20 W
    // Both patches cover about 44.9 to 45.5 N and 7.0 to 7.6 E, more than the test map needs.
    constexpr Patch kGlobePatch{539, 612, 839, 912};         // tile 50 N, 0 E
    WrittenTiles w;
    const auto dted = [&](const char* ext, int intervals) {
        QDir(folder).mkpath(QStringLiteral("dted/E007"));
        w.raster = folder + QLatin1String("/dted/E007/N45.") + QLatin1String(ext);
        if (!WriteDtedCell(w.raster, 45, 7, intervals, intervals, t)) w.raster.clear();
        // Captured by value, since the function is called after the parameter `intervals` is gone.
        w.pixelOf = [intervals](double lon, double lat, double& x, double& y) {
            x = (lon - 7) * intervals;
            y = (46 - lat) * intervals;
        };
    };
    switch (f) {
    case TileFormat::Dted0: dted("DT0", 120); break;
    case TileFormat::Dted1: dted("DT1", 1200); break;
    case TileFormat::Dted2: dted("DT2", 3600); break;
    case TileFormat::Gtopo30:
        w.raster = WriteGtopo30Tile(folder, -20, 90, kGtopo30Patch, t);
        w.pixelOf = [](double lon, double lat, double& x, double& y) {
            // Values belong to cell centres, hence the half: 7.3 E gives 3275.5, midway between
            // columns 3275 and 3276.
            x = (lon + 20) * 120 - 0.5;
            y = (90 - lat) * 120 - 0.5;
        };
        break;
    case TileFormat::Globe:
        w.raster = WriteGlobeTile(folder, QStringLiteral("g10g"), 1, 2, kGlobePatch, t);
        w.pixelOf = [](double lon, double lat, double& x, double& y) {
            x = lon * 120 - 0.5;
            y = (50 - lat) * 120 - 0.5;
        };
        break;
    case TileFormat::Bil:
        w.raster = folder + QLatin1String("/n45e007.bil");
        // 721 posts at 1/1200 degree span 0.6 degrees: 7.0 to 7.6 E and 45.5 down to 44.9 N.
        if (!WriteBilRaster(folder + QLatin1String("/n45e007"), 721, 721, 7.0, 45.5, 1.0 / 1200, t)) w.raster.clear();
        w.pixelOf = [](double lon, double lat, double& x, double& y) {
            x = (lon - 7) * 1200;
            y = (45.5 - lat) * 1200;
        };
        break;
    }
    return w;
}

} // namespace terraintest
