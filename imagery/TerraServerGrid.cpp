/*
 * Turns a dialog code into a theme, a UTM coordinate into a tile number, and both into a request
 * or a cache file name. One helper joins the values for both texts, so their order cannot differ.
 */
#include "imagery/TerraServerGrid.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace imagery {

TerraServerTheme TerraServerThemeOf(int dialogCode) {
    static const int kThemes[3] = {4, 1, 2};
    // Both digits are clamped, so no code can index past the table: 23 gives T 2, S 13 and 8 m per
    // pixel, and 47 ends as option 2 with k 5.
    const int option = std::clamp(dialogCode / 10, 0, 2);
    const int k = std::clamp(dialogCode % 10, 0, 5);
    TerraServerTheme theme;
    theme.T = kThemes[option];
    theme.S = 10 + k;
    theme.metresPerPixel = 1 << k;
    return theme;
}

std::int64_t TerraServerTileIndex(double metres, const TerraServerTheme& theme) {
    // floor keeps values below zero out of tile 0; 500000 m at 2 m per pixel gives 1250.
    return std::int64_t(std::floor(metres / theme.metresPerPixel / kTerraServerTile_px));
}

namespace {
QString tileKey(const TerraServerTheme& theme, std::int64_t x, std::int64_t y, int zone, const char* sep[5]) {
    return QLatin1String(sep[0]) + QString::number(theme.T) + QLatin1String(sep[1]) + QString::number(theme.S) +
           QLatin1String(sep[2]) + QString::number(x) + QLatin1String(sep[3]) + QString::number(y) +
           QLatin1String(sep[4]) + QString::number(zone);
}
} // namespace

QString TerraServerTileRequest(const QString& host, const TerraServerTheme& theme, std::int64_t x, std::int64_t y,
                               int zone) {
    const char* keys[5] = {"/tile.ashx?T=", "&S=", "&X=", "&Y=", "&Z="};
    return QLatin1String("http://") + host + tileKey(theme, x, y, zone, keys);
}

QString TerraServerCacheFile(const QString& folder, const TerraServerTheme& theme, std::int64_t x, std::int64_t y,
                             int zone) {
    const char* keys[5] = {"T", "S", "X", "Y", "Z"};
    return QDir(folder).filePath(tileKey(theme, x, y, zone, keys) + QLatin1String(".jpg"));
}

} // namespace imagery
