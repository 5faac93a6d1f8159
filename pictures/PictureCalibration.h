#pragma once
// Giving a picture its geo-reference by hand, apart from the dialog: how a
// picture's corners open (north-up rectangle or not, centre and north-south
// size), the corners of a north-up rectangle from its centre and size, and
// the calibration file name proposed for a picture file.
#include <QString>

#include <array>
#include <optional>

namespace pictures {

// Earth radius of the calibration, km.
inline constexpr double kCalibrationEarthRadius_km = 6367.0;
// The largest north-south size OK takes, km.
inline constexpr double kMaxCalibrationSize_km = 19900.0;
// A size smaller than this in latitude is refused, degrees.
inline constexpr double kMinCalibrationExtent_deg = 0.0001;

struct PictureCorners {
    // Upper left, upper right, lower right, lower left.
    std::array<float, 4> lon{};
    std::array<float, 4> lat{};
};

struct CalibrationOpening {
    bool rectangle = false;     // north-up within the tolerance
    double size_km = 0;         // north-south size (rectangles only)
    double centreLon = 0, centreLat = 0;
};
CalibrationOpening OpenCalibration(const PictureCorners& corners);

enum class CentreSizeRefusal {
    None,
    TooSmall,     // less than 0.0001 degree of latitude, or not a number
    OnePixel,     // a picture one pixel wide or high has no extent per pixel
};
struct CentreSizeResult {
    CentreSizeRefusal refusal = CentreSizeRefusal::None;
    PictureCorners corners;
};
// Corners of a north-up rectangle centred on (lon, lat), size_km high, on a
// picture of width x height pixels whose pixels cover the same ground across
// as up and down. Centre clamped to +-180, +-90; size capped at 19900 km.
CentreSizeResult CentreSizeCorners(double lon_deg, double lat_deg, double size_km, int width_px, int height_px);

// The calibration file proposed for a picture file: pic.bmp gives pic.dat,
// photo.jpeg gives photo.dat.
QString CalibrationFileNameFor(const QString& pictureFile);

} // namespace pictures

namespace pictures {
// A number typed or pasted: blanks anywhere dropped, "." or "," as the
// decimal separator (the user's locale first). False for text that is not a
// finite number ("nan", "1e39" for a single-precision value, words).
bool ReadNumberText(const QString& text, double& value);
} // namespace pictures
