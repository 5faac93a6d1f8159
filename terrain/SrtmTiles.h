#pragma once
// SRTM elevation tiles (.hgt), as published: a square grid of N+1 by N+1
// posts over one degree of latitude and longitude, posts on the edges
// (neighbouring tiles share their edge posts), big-endian signed 16-bit
// metres, rows from the north edge to the south edge, each row from west to
// east, no header. N is 1200 (3 arc-seconds) or 3600 (1 arc-second).
//
// A tile is named by its south-west corner, N45W074.hgt for 45..46 north and
// 74..73 west. A degree may also come as up to 81 sub-tiles of 1201 posts,
// one ninth of a degree each: N45W074T34.hgt is ninth-row 3 (counted 1..9
// from the south) and ninth-column 4 (from the west).
#include <QString>

#include <cstdint>

namespace terrain {

inline constexpr std::int16_t kSrtmVoid = -32768;          // "no data" post
inline constexpr int kSrtm3Intervals = 1200;               // N of a 3 arc-second tile
inline constexpr int kSrtm1Intervals = 3600;               // N of a 1 arc-second tile
inline constexpr int kNinthsPerDegree = 9;                 // sub-tiles per degree side
// Files up to this size are 3 arc-second tiles, larger ones 1 arc-second.
inline constexpr qint64 kSrtm3MaxFileBytes = 3'000'000;
// Files of this size or more are no tile at all (a 3601-post tile takes
// 25934402 bytes): read as one, a file of zeros would give a map of 0 m.
inline constexpr qint64 kSrtmTooLargeFileBytes = 30'000'000;

// "N45W074" for the tile whose south-west corner is (tileLat, tileLon); the
// longitude is brought into -180..179 first (181 names W179).
QString SrtmTileName(int tileLat, int tileLon);

// "N45W074T34".
QString SrtmSubTileName(const QString& tile, int ninthRow, int ninthColumn);

// N of an .hgt file of this size (1200 or 3600); 0 when the file cannot
// hold a whole grid or is larger than any tile, with the reason in *why.
int HgtIntervals(qint64 fileBytes, QString* why = nullptr);

// True when `fileName` is the tile's own file or one of its sub-tiles
// ("N45W074.hgt", "N45W074T34.hgt"), letter case ignored.
bool IsFileOfSrtmTile(const QString& fileName, const QString& tile);

} // namespace terrain
