#pragma once
// The TerraServer tile grid: square tiles of 200 x 200 pixels laid on the
// UTM grid, one set per theme and ground resolution. What the merge dialog's
// code means, how a tile is asked for, and where it is kept on disk.
#include <QString>

#include <cstdint>

namespace imagery {

inline constexpr int kTerraServerTile_px = 200;

// The built-in host of the tile service.
inline constexpr const char* kTerraServerHost = "terraserver-usa.com";

// Theme and resolution of a dialog code: tens digit the theme option
// (0 aerial colour photo, 1 aerial photo black and white, 2 topographic map),
// units digit the resolution option k (0 "1m" .. 5 "32m"); both clamped.
struct TerraServerTheme {
    int T = 4;                 // the service's theme number
    int S = 10;                // the service's scale number, 10 + k
    int metresPerPixel = 1;    // 2^k
    int tileSide_m() const { return kTerraServerTile_px * metresPerPixel; }
};
TerraServerTheme TerraServerThemeOf(int dialogCode);

// The tile column (X) or row (Y) of an easting or northing: Int(value / m / 200).
std::int64_t TerraServerTileIndex(double metres, const TerraServerTheme& theme);

// "http://" + host + "/tile.ashx?T=..&S=..&X=..&Y=..&Z=..".
QString TerraServerTileRequest(const QString& host, const TerraServerTheme& theme, std::int64_t x, std::int64_t y,
                               int zone);

// The tile's file in the cache folder: "T4S11X1250Y11250Z18.jpg".
QString TerraServerCacheFile(const QString& folder, const TerraServerTheme& theme, std::int64_t x, std::int64_t y,
                             int zone);

} // namespace imagery
