/*
 * Turns a corner's whole degrees into a tile name, and a file's size or name back into what it can
 * hold. Naming and size checks work from their arguments alone and open no file. HgtIntervals
 * gives the grid spacing or 0 with a reason, so callers test the result before reading posts.
 */
#include "terrain/SrtmTiles.h"

#include "core/ArgText.h"

#include <cstdlib>

namespace terrain {

QString SrtmTileName(int tileLat, int tileLon) {
    // Whole turns are added or removed until the value fits: 180 becomes -180 and gives W180, -181
    // becomes 179 and gives E179.
    int lon = tileLon;
    while (lon < -180) lon += 360;
    while (lon > 179) lon -= 360;
    return QStringLiteral("%1%2%3%4")
        .arg(ArgText(tileLat < 0 ? QLatin1Char('S') : QLatin1Char('N')),
             ArgText(std::abs(tileLat), 2, 10, QLatin1Char('0')),
             ArgText(lon < 0 ? QLatin1Char('W') : QLatin1Char('E')), ArgText(std::abs(lon), 3, 10, QLatin1Char('0')));
}

QString SrtmSubTileName(const QString& tile, int ninthRow, int ninthColumn) {
    return tile + QLatin1Char('T') + QString::number(ninthRow) + QString::number(ninthColumn);
}

int HgtIntervals(qint64 fileBytes, QString* why) {
    if (fileBytes >= kSrtmTooLargeFileBytes) {
        if (why)
            *why = QStringLiteral("%1 bytes is not the size of an SRTM tile (one of %2 by %2 posts takes %3 bytes, "
                                  "one of %4 by %4 posts %5 bytes)")
                       .arg(ArgText(fileBytes), ArgText(kSrtm3Intervals + 1), ArgText(2 * qint64(kSrtm3Intervals + 1) * (kSrtm3Intervals + 1)), ArgText(kSrtm1Intervals + 1), ArgText(2 * qint64(kSrtm1Intervals + 1) * (kSrtm1Intervals + 1)));
        return 0;
    }
    const int n = fileBytes <= kSrtm3MaxFileBytes ? kSrtm3Intervals : kSrtm1Intervals;
    // Two bytes per post: 2884802 for N = 1200. A file of 2900000 bytes therefore passes with
    // bytes to spare, while one of 3000001 is judged as N = 3600 and refused as too short.
    const qint64 fullGrid = 2 * qint64(n + 1) * qint64(n + 1);
    if (fileBytes >= fullGrid) return n;
    if (why)
        *why = QStringLiteral("%1 bytes is too short for a tile of %2 by %2 posts (%3 bytes)")
                   .arg(ArgText(fileBytes), ArgText(n + 1), ArgText(fullGrid));
    return 0;
}

} // namespace terrain

namespace terrain {

bool IsFileOfSrtmTile(const QString& fileName, const QString& tile) {
    const QString hgt = QStringLiteral(".hgt");
    if (!fileName.startsWith(tile, Qt::CaseInsensitive) || !fileName.endsWith(hgt, Qt::CaseInsensitive)) return false;
    // For N45W074T34.hgt this takes 14 - 7 - 4 = 3 characters, "T34".
    const QString middle = fileName.mid(tile.size(), fileName.size() - tile.size() - hgt.size());
    if (middle.isEmpty()) return true;
    // "T", then the ninth-row and the ninth-column, each 1..9.
    auto ninth = [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); };
    return middle.size() == 3 && middle.at(0).toUpper() == QLatin1Char('T') && ninth(middle.at(1)) &&
           ninth(middle.at(2));
}

} // namespace terrain
