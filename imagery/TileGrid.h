#pragma once
// The Web-Mercator tile pyramid of the tile mosaics: which rows and columns
// of 256 x 256 tiles cover a picture at a zoom level, the edges of a tile,
// its key, its file name, the request that fetches it and where the disk
// cache keeps it. n = 2^z tiles span the world in each direction; rows count
// from the north, columns from 180 W.
#include <QString>

#include <cstdint>
#include <optional>

namespace imagery {

// The tile types the merge dialog passes.
namespace TileType {
inline constexpr std::int16_t VirtualEarthRoads = 1;
inline constexpr std::int16_t VirtualEarthHybrid = 2;
inline constexpr std::int16_t VirtualEarthAerial = 3;
inline constexpr std::int16_t CanadaWmsTopo = 4;       // GIF
inline constexpr std::int16_t GoogleAerial = 5;
inline constexpr std::int16_t OpenStreetMap = 6;
inline constexpr std::int16_t YahooAerial = 7;
inline constexpr std::int16_t YahooRoads = 8;
inline constexpr std::int16_t CanadaWmsOrtho = 9;      // JPEG
inline constexpr std::int16_t GoogleRoads = 17;
} // namespace TileType

inline constexpr int kTileSize_px = 256;
inline constexpr double kMaxMercatorLat_deg = 89.99999;   // latitudes are clamped to this

// What each tile type is: its file name, cache and keep question.
struct TileTypeInfo {
    QString letter;        // prefix of the file name ("r", "h", "a" or "")
    QString extension;     // ".png", ".jpeg" or ".gif", also of the download file
    int cacheSource;       // ImagerySource index of the cache folder and mode
    bool pngRule;          // cached when more than 50 bytes and a PNG signature; else at least 1100 bytes
    QString keepName;      // named by the keep question
};
// Empty for a type that is not a tile type.
std::optional<TileTypeInfo> TileTypeInfoOf(std::int16_t type);

// Rows and columns that cover a picture. Columns may lie outside 0..n-1
// when the picture crosses the 180th meridian; rows outside are skipped.
struct TileRange {
    int z = 0;
    std::int64_t n = 0;
    std::int64_t topRow = 0, bottomRow = 0;
    std::int64_t westColumn = 0, eastColumn = 0;
    std::int64_t tileCount() const { return (bottomRow - topRow + 1) * (eastColumn - westColumn + 1); }
};
// The picture's extent: its lowest and highest corner latitudes and
// longitudes, degrees.
TileRange TileRangeFor(double south_deg, double north_deg, double west_deg, double east_deg, int z);

std::int64_t TileRowOf(double lat_deg, std::int64_t n);
std::int64_t TileColumnOf(double lon_deg, std::int64_t n);
// Bottom latitude of row i; the row's top is the bottom of row i - 1.
double TileRowBottom_deg(std::int64_t row, std::int64_t n);
double TileColumnWest_deg(std::int64_t column, std::int64_t n);
// The column brought into 0..n-1.
std::int64_t WrapTileColumn(std::int64_t column, std::int64_t n);

// One tile: where it is on the grid and on the earth.
struct TileCell {
    int z = 0;
    std::int64_t row = 0;
    std::int64_t column = 0;          // unwrapped: places the tile
    std::int64_t wrappedColumn = 0;   // keys and requests
    double west_deg = 0, width_deg = 0;
    double bottom_deg = 0, height_deg = 0;
};
TileCell TileCellAt(int z, std::int64_t row, std::int64_t column);

// The z-character key: one digit per bit, 2 x row bit + column bit, from the
// highest bit; `letters` writes 0..3 as "q", "r", "t", "s".
QString TileQuadkey(std::int64_t row, std::int64_t column, int z, bool letters);

// The tile's file name: letter + quadkey (+ letter key for Google, the row
// number for OpenStreetMap) + extension.
QString TileFileName(std::int16_t type, const TileCell& cell);

// Hosts of the services: three entries of Map_Link.txt and the built-in ones.
struct TileHosts {
    QString virtualEarth;   // Map_Link.txt entry 2: a domain beginning with "v", or a local folder
    QString google;         // entry 4
    QString yahoo;          // entry 5
    QString virtualEarthInfix = QStringLiteral(".tiles.");
    QString googleAerialLabel = QStringLiteral("khm0");
    QString googleRoadsLabel = QStringLiteral("mt0.");
    QString openStreetMap = QStringLiteral("https://tile.openstreetmap.org");
    QString canadaWms = QStringLiteral("https://wms.ess-ws.nrcan.gc.ca");
};

// The request of a tile: a URL, or for Virtual Earth from a local folder
// that folder's file. error says why there is none (a Yahoo host too short
// for its road-tile host).
struct TileRequest {
    QString url;
    QString error;
};
TileRequest TileRequestFor(std::int16_t type, const TileCell& cell, const TileHosts& hosts);

// The WMS bounding box "&BBOX=w,s,e,n" of the tile, single-precision
// numbers with "." and at most 7 significant digits.
QString TileWmsBox(const TileCell& cell);

// Where the cache keeps a tile. folder "" means no cache at all.
struct TileCacheNames {
    QString flat;     // folder + file name
    QString nested;   // folder + z/c/ + file name
};
std::optional<TileCacheNames> TileCacheNamesFor(const QString& folder, const TileCell& cell, const QString& fileName);

// Whether a downloaded tile of this many bytes goes to the cache.
bool TileSizeRuleMet(std::int16_t type, qint64 bytes, bool pngHeaderSeen);

} // namespace imagery
