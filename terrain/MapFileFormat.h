#pragma once
// The .map file: one map with its header, corners, elevation grid and
// land-cover grid. Little-endian, fields packed without gaps:
//
//   offset        size    content
//   0             4       magic, i32 0x459C4000 (the bit pattern of f32 5000.0)
//   4             4       W, i32, grid columns
//   8             4       H, i32, grid rows
//   12            50      MapHeader, packed (see below)
//   62            34      MapCorners: lon1..lon4, lat1..lat4 (f32), city (i16)
//   96            2*W*H   elevations, i16, column fastest, row 0 (south) first
//   96 + 2WH      4       W2, i32, land-cover columns
//   100 + 2WH     4       H2, i32, land-cover rows
//   104 + 2WH     W2*H2   land-cover classes, one byte each, column fastest
//
// Packed header: 0 lon, 4 lat, 8 size, 12 Mapmode (i16), 14 con, 18 bri,
// 22 minx, 26 maxx, 30 light, 34 c1 (u8), 35 adjust (u8), 36 hmin, 40 hmax,
// 44 hmoy, 48 reserved byte, 49 reserved character (one code-page byte).
//
// The land-cover part is always written (1 by 1 while land cover is off) and
// optional when read: a file may end right after the elevation grid.
//
// A map with cells no elevation source covered (FilledCellGrid) carries
// them after the land-cover part:
//
//   0             4       marker, u32 0x4C4C4946 ("FILL")
//   4             4       W3, i32, columns: always W
//   8             4       H3, i32, rows: always H
//   12            ceil(W3*H3/8)  one bit a cell, column fastest, row 0 first;
//                                bit k (least significant first) of byte k/8
//
// A map without such cells ends after the land-cover part, as before. A
// reader that knows nothing of the part stops before it; this one ignores
// whatever else follows the land-cover part, and refuses a part of its own
// that is cut or of another shape than the grid.
#include "terrain/MapRecords.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace terrain {

inline constexpr std::uint32_t kMapFileMagic = 0x459C4000;   // f32 5000.0
inline constexpr int kMapHeaderFileSize = 50;
inline constexpr int kMapCornersFileSize = 34;
inline constexpr int kMapGridOffset = 12 + kMapHeaderFileSize + kMapCornersFileSize;   // 96
inline constexpr std::uint32_t kFilledCellsMagic = 0x4C4C4946;   // "FILL"
inline constexpr int kFilledCellsHeaderSize = 12;

// What a .map file holds.
struct MapFileContent {
    MapHeader header{};
    MapCorners corners;
    ElevationGrid elevation;
    // Read only when the file holds a land-cover grid of the elevation grid's
    // shape; otherwise empty and hasLandCover false.
    LandCoverGrid landCover;
    bool hasLandCover = false;
    // The cells that hold the fill for want of data; empty when the file
    // records none.
    FilledCellGrid filledCells;
};

enum class MapReadStatus {
    Ok,
    NotAMapFile,   // the magic is not there: quietly refused
    Failed,        // unreadable or damaged: `error` says why
};

struct MapReadResult {
    MapReadStatus status = MapReadStatus::Failed;
    QString error;   // the failure's description, without the path
};

// The whole file in its stored form. The filled cells are written only when
// some cell is marked and the record has the elevation grid's shape.
QByteArray EncodeMapFile(const MapHeader& header, const MapCorners& corners, const ElevationGrid& elevation,
                         const LandCoverGrid& landCover, const FilledCellGrid& filledCells = FilledCellGrid{});

// Reads the file at `path` into `content`. The grid size is checked against
// the file's length before any grid is allocated, and the centre, size and
// corners against where a map can lie (MapRecords.h); a NaN, an infinity or a
// value such as 1e30 there fails ("byte 16: expected a centre latitude
// within -90..90 degrees, found 1e+30"), and so do the drawing values:
// Mapmode 0..5, con and bri 0..100, light 0..360, c1 0..15, and minx, maxx,
// hmin, hmax, hmoy within +-100000 m ("byte 30: expected a brightness (bri)
// within 0..100 percent, found nan"). On any failure `content` holds
// nothing usable and must be dropped.
MapReadResult ReadMapFile(const QString& path, MapFileContent& content);

// The packed forms of the header and the corners.
void PackMapHeader(const MapHeader& header, unsigned char* out50);
MapHeader UnpackMapHeader(const unsigned char* in50);
void PackMapCorners(const MapCorners& corners, unsigned char* out34);
MapCorners UnpackMapCorners(const unsigned char* in34);

} // namespace terrain
