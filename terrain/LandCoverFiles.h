#pragma once
// The land-cover data files: one global grid ("*.img", 43200 x 21600 class
// bytes, 120 cells a degree from 180 W, 90 N) or one-degree tiles
// (N45W074.lcv, 3601 x 3601 class bytes, 3600 cells a degree, the first row
// on the tile's northern edge, the last row and column on its southern and
// eastern edges). Neither has a header: one class byte per cell, rows from
// north to south, bytes of a row from west to east.
//
// LandCoverFile (ProgramSettings) names the global grid, or the tile folder
// followed by "/*.lcv"; after a point query it may hold the path of the last
// tile read, of which only the folder matters.
#include <QString>

#include <cstdint>
#include <vector>

namespace terrain {

// The layout of the land-cover file in use, set by SetLandCoverGrid.
struct LandCoverGeometry {
    double originLat = 0;            // north edge of row 0, degrees
    double originLon = 0;            // west edge of column 0, degrees
    double cellsPerDegreeLat = 0;    // negative: rows run southward
    double cellsPerDegreeLon = 0;
    std::int32_t rows = 0;
    std::int32_t columns = 0;        // bytes per row
};
LandCoverGeometry& landCoverGeometry();

inline constexpr int kLandCoverTileSide = 3601;
inline constexpr int kLandCoverGridColumns = 43200;
inline constexpr int kLandCoverGridRows = 21600;

// True when the name's last three characters are "img" in any case: the
// global grid rather than tiles.
bool IsLandCoverGridName(const QString& path);

// The folder part of a land-cover path with a final "/" ("\" read as "/");
// "" when the path has none.
QString LandCoverFolder(const QString& path);

// Sets landCoverGeometry() from LandCoverFile. False (geometry unchanged)
// when no file matches that name (a folder followed by "/*.lcv" matches when
// the folder holds a tile) or when a single file's name is no tile name.
bool SetLandCoverGrid();
// The same for another name.
bool SetLandCoverGridFor(const QString& path);

// The tile holding (lat, lon), without folder: (45.3, -73.2) is N45W074.lcv.
QString LandCoverTileName(float lat_deg, float lon_deg);

// The class byte at (lat, lon) (GetLandCover in LandCover.h is this). One
// file stays open while queries stay in its whole-degree cell; the poll
// timer closes it after a few idle seconds.

// The colours of the one-degree square whose south-west corner is (lat,
// lon), (cells per degree + 1) squared: 121 x 121 from the global grid,
// 3601 x 3601 from a tile. Each pixel is the class colour with red and blue
// exchanged (0x00RRGGBB, as picture pixel arrays hold them).
struct LandCoverBlock {
    int side = 0;
    std::vector<std::uint32_t> pixels;   // row 0 the northern row, column 0 the western
    std::uint32_t at(int column, int row) const { return pixels[std::size_t(row) * std::size_t(side) + std::size_t(column)]; }
};
// False for a missing or short file and for a square outside the file.
bool ReadLandCoverBlock(LandCoverBlock& block, std::int16_t lat, std::int16_t lon);

// Checks that an open land-cover file holds the whole geometry; tells the
// user once, naming the file, when it is shorter.
bool LandCoverFileIsWhole(const QString& path, qint64 size, const LandCoverGeometry& g);

} // namespace terrain
