#pragma once
// The global satellite mosaic asked from a web map service: the GetMap
// request of a longitude/latitude box, and the cells of the tiled disk cache
// (square cells of 4, 1, 0.25 or 0.0625 degrees, one 512-pixel-high JPEG
// each, kept as <folder>/N45/W075/N45W075AC8.jpg).
#include <QChar>
#include <QString>

namespace imagery {

// The built-in host of the map service.
inline constexpr const char* kLandsatWmsHost = "onearth.jpl.nasa.gov";

inline constexpr int kLandsatCellHeight_px = 512;

// A level of the tiled cache: its letter and cell side.
struct LandsatLevel {
    QChar letter;
    double size_deg;
};

// The finest level whose 512-pixel cell covers at least 128 picture pixels:
// s is the picture's length in pixels of 0.0625 degree of latitude, / 512.
LandsatLevel LandsatLevelFor(double s);

// West, south, east, north written with five decimals, "." and "," sent as
// "%2E" whatever the locale, separated by "%2C".
QString LandsatBoxText(double west, double south, double east, double north);

// The GetMap request of a box of width x height pixels.
QString LandsatRequest(const QString& host, int width_px, int height_px, double west, double south, double east,
                       double north);

// The width of a cell whose south edge is at the latitude (512 at the
// equator, narrower towards the poles, at least 8).
int LandsatCellWidth(double south_deg);

// A longitude brought from below -180 into -180..180.
double LandsatWrappedLongitude(double lon_deg);

// The cell's file under the cache folder: NS/EW/NSEW + level + two hex digits.
QString LandsatCellFile(const QString& folder, double south_deg, double west_deg, const LandsatLevel& level);

} // namespace imagery
