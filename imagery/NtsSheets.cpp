/*
 * Finds a map sheet by successive division of a latitude/longitude grid: series, then lettered
 * area, then numbered sheet. At each level the whole part of the scaled position picks the cell
 * and the remainder is passed on to the next. The resulting name and folders then serve to build
 * the cache path and the archive URL by plain text assembly, with no disk or network access.
 */
#include "imagery/NtsSheets.h"

#include <QDir>

#include <cmath>

namespace imagery {
namespace {

// Cells of an area or sheet numbered in the serpentine order of the grid:
// row from the south, column from the east.
const QLatin1String kSixteen("ABCDHGFEIJKLPONM");
// Indexed by row * 2 + column for the areas from 68 N up, which are twice as wide: row 0 reads A,
// B from the east, row 1 D, C.
const QLatin1String kEight("ABDCEFHG");

} // namespace

// Example: 49.1 N, 123.6 W gives y = 9.1 and x = 75.6, so row 2, column 9, series "092". The
// remainders 1.1 and 3.6 give r = 1, c = 1, letter G; the quarters r2 = 0, c2 = 3 give D, number
// 4: "092g04.gif".
QString NtsSheetName(double lat_deg, double lon_deg, int kind, NtsFolders* folders) {
    if (!(lat_deg >= 40 && lat_deg <= 89 && lon_deg >= -142 && lon_deg <= -53)) return {};
    // The nudges make a sheet's south-west corner name that sheet.
    double y = lat_deg - 40 + 0.000001;
    double x = -lon_deg - 48 - 0.000001;
    const int row = int(std::floor(y / 4));
    const int col = int(std::floor(x / 8));
    x -= 8 * col;
    QString column;
    QString series;
    if (row < 10) {
        column = QStringLiteral("%1").arg(col, 2, 10, QLatin1Char('0'));
        series = column + QString::number(row);
    } else if (row == 10) {
        // 80 to 84 N: series of 16 degrees, two grid columns each.
        if (col < 1 || col > 6) return {};
        // Halving makes the 8 degrees of one grid column count as 4, and the western (even) column
        // is moved on by 4, so the 16-degree series spans 0..8 like the others and the area step
        // below works unchanged.
        x /= 2;
        static const char* const kColumns[3] = {"12", "34", "56"};
        column = QLatin1String(kColumns[(col - 1) / 2]);
        x += (col % 2 == 0) ? 4 : 0;
        series = column + QLatin1Char('0');
    } else {
        return {};   // no sheets are published north of 84 N
    }
    y -= 4 * row;
    const int r = int(std::floor(y));
    int c = 0;
    QString name = series;
    if (lat_deg >= 68) {
        c = int(std::floor(x / 4));
        if (r < 0 || r > 3 || c < 0 || c > 1) return {};
        name += QChar(kEight[r * 2 + c]).toLower();
        // From here x counts in area widths, so that x - c is a fraction of the area whether it is
        // 2, 4 or 8 degrees wide; y needs no scaling, as each area is one degree high.
        x /= 4;
    } else {
        c = int(std::floor(x / 2));
        if (r < 0 || r > 3 || c < 0 || c > 3) return {};
        name += QChar(kSixteen[r * 4 + c]).toLower();
        x /= 2;
    }
    NtsFolders out{QStringLiteral("images"), QStringLiteral("b250k"), column};
    if (kind > 0) {
        y -= r;
        x -= c;
        const int r2 = int(std::floor(y * 4)), c2 = int(std::floor(x * 4));
        if (r2 < 0 || r2 > 3 || c2 < 0 || c2 > 3) return {};
        if (kind == NtsKind::Topo50k) {
            out.scale = QStringLiteral("b50k");
        } else {
            out.kind = QStringLiteral("orthoimages");
            out.scale = QStringLiteral("o50k");
        }
        // The same serpentine table numbers the sheets: 'A' is 65 and gives 01, 'H' gives 08, 'P'
        // 16.
        const int number = kSixteen[r2 * 4 + c2].unicode() - 64;
        name += QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
    }
    if (folders) *folders = out;
    return name + QLatin1String(".gif");
}

QString NtsCachePath(const QString& cacheFolder, const NtsFolders& folders, const QString& fileName) {
    return QDir(cacheFolder).filePath(folders.kind + QLatin1Char('/') + folders.scale + QLatin1Char('/') +
                                      folders.column + QLatin1Char('/') + fileName);
}

QString NtsArchiveUrl(const QString& host, const QString& sheetName, int kind) {
    // The slices below rely on a two-digit sheet number at positions 4 and 5; the shorter name of
    // kind 0 would put part of ".gif" into the URL.
    if (kind != NtsKind::Topo50k && kind != NtsKind::Ortho50k) return {};
    const QString series = sheetName.left(3), area = sheetName.mid(3, 1), sheet = sheetName.left(6);
    const QString path = kind == NtsKind::Topo50k
                             ? QLatin1String("/pub/toporama/50k_geo_tif/") + series + QLatin1Char('/') + area +
                                   QLatin1String("/toporama_") + sheet + QLatin1String("_geo.zip")
                             : QLatin1String("/pub/canimage/50k/") + series + QLatin1Char('/') + area +
                                   QLatin1String("/canimage_") + sheet + QLatin1String("_tif.zip");
    return QLatin1String("http://") + host + path;
}

} // namespace imagery
