#pragma once
// Sheets of the Canadian National Topographic System: the name of the sheet
// under a position (series, map-area letter and, at 1:50,000, the sheet
// number), the folders the sheet is kept in, and where its zip archive lies
// on the national archive server.
#include <QString>

namespace imagery {

// Sheet kinds: 1:250,000 topographic map (cache only), 1:50,000 topographic
// map, 1:50,000 orthoimage.
namespace NtsKind {
inline constexpr int Topo250k = 0;
inline constexpr int Topo50k = 1;
inline constexpr int Ortho50k = 2;
} // namespace NtsKind

// The built-in host of the archive server.
inline constexpr const char* kNtsArchiveHost = "ftp2.cits.rncan.gc.ca";

struct NtsFolders {
    QString kind;     // "images" or "orthoimages"
    QString scale;    // "b250k", "b50k" or "o50k"
    QString column;   // the series' first two digits: "09", or "12", "34", "56" north of 80 N
};

// The sheet file name, such as "092g04.gif" (kinds 1, 2) or "092g.gif"
// (kind 0), of the sheet whose area holds the position; a position on a grid
// line belongs to the sheet north and east of it. "" outside 40..84 N and
// 53..142 W, and north of 80 N outside the three series 120, 340, 560; the
// folders are then left as they were.
QString NtsSheetName(double lat_deg, double lon_deg, int kind, NtsFolders* folders = nullptr);

// The sheet's file in the cache: folder/kind/scale/column/name.
QString NtsCachePath(const QString& cacheFolder, const NtsFolders& folders, const QString& fileName);

// The URL of the sheet's zip archive (kinds 1 and 2), "" for kind 0.
QString NtsArchiveUrl(const QString& host, const QString& sheetName, int kind);

} // namespace imagery
