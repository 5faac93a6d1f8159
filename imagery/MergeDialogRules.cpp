/*
 * Turns the merge dialog's saved number, source and option into values the rest of the program can
 * use: a source index, an option in range, a tile type and a zoom level. The functions keep no
 * state, so they can be called in any order. Source codes without a case of their own get 0 from
 * both switches.
 */
#include "imagery/MergeDialogRules.h"

#include "imagery/TileGrid.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace imagery {

namespace {
constexpr int kZoomMin = 2;
constexpr int kZoomMax = 20;
} // namespace

int MergeSourceFromSetting(const QString& text) {
    // The leading number of the text, "." as decimal point, rounded.
    static const QRegularExpression leading(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const auto m = leading.match(text);
    // "803" gives 803 / 100 = 8, the integer division dropping the option; "799.6" is rounded to
    // 800 first and so gives 8 too.
    const long value = m.hasMatch() ? std::lround(m.captured(0).trimmed().toDouble()) : 0;
    return int(std::clamp<long>(value / 100, 0, MergeSource::Count - 1));
}

std::int16_t NormaliseMergeOption(int source, int option) {
    using namespace MergeSource;
    switch (source) {
    // Just the kind is clamped, the resolution digit is carried over: 47 becomes 20 + 7 = 27.
    case Terraserver: return std::int16_t(std::clamp(option / 10, 0, 2) * 10 + option % 10);
    case Toporama: return std::int16_t(std::clamp(option, 0, 4));
    case MapPoint: return std::int16_t(std::clamp(option, 0, 5));
    case VirtualEarth: return std::int16_t(std::clamp(option, 1, 3));
    case GoogleMap:
    case OpenStreetMap:
    case YahooMap: return std::int16_t(std::clamp(option, 1, 2));
    default: return 0;
    }
}

int FittingTileZoom(const PictureGeoRef& p) {
    const float lats[4] = {p.lat1, p.lat2, p.lat3, p.lat4};
    const float lons[4] = {p.lon1, p.lon2, p.lon3, p.lon4};
    const float south = *std::min_element(lats, lats + 4), north = *std::max_element(lats, lats + 4);
    const float west = *std::min_element(lons, lons + 4), east = *std::max_element(lons, lons + 4);
    const float middle = (south + north) / 2;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GeoToPicture(p, west, middle, x1, y1);
    GeoToPicture(p, east, middle, x2, y2);
    const double across_px = std::hypot(double(x2) - x1, double(y2) - y1);
    // The negated tests also catch NaN, which would otherwise reach the logarithm.
    if (!(across_px > 0) || !(east > west)) return kZoomMin;
    // Example: 1.40625 degrees across 1024 pixels make 0.3515625 degrees per 256-pixel tile; 360 /
    // 0.3515625 = 1024 = 2^10, so zoom 10.
    const double perTile_deg = (double(east) - west) / across_px * kTileSize_px;
    const double z = std::nearbyint(std::log2(360.0 / perTile_deg));   // halves to even
    return int(std::clamp(z, double(kZoomMin), double(kZoomMax)));
}

std::int16_t MergeTileType(int source, int option) {
    using namespace MergeSource;
    switch (source) {
    case Toporama:
        if (option == 3) return TileType::CanadaWmsOrtho;
        if (option == 4) return TileType::CanadaWmsTopo;
        return 0;
    case VirtualEarth: return std::int16_t(std::clamp(option, 1, 3));
    case GoogleMap: return option == 2 ? TileType::GoogleAerial : TileType::GoogleRoads;
    case OpenStreetMap: return TileType::OpenStreetMap;
    // Reverses the order: option 1 draws type 8, option 2 type 7.
    case YahooMap: return std::int16_t(9 - std::clamp(option, 1, 2));
    default: return 0;
    }
}

} // namespace imagery
