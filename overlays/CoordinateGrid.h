#pragma once
// Latitude-longitude and locator grids: straight lines of constant latitude
// and longitude across a picture, thicker every few lines, with latitude
// labels at the left edge (or the middle of a calibrated picture) and
// longitude labels turned to read downward from the top edge (or the middle).
#include "coordinates/GeoTransforms.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace overlays {

// Grid choices of the dialog (GRDindex): 0..5 latitude-longitude spacings,
// 6 the locator grid, 8..11 the UTM spacings.
namespace GridChoice {
inline constexpr int TenDegrees = 0;
inline constexpr int OneDegree = 1;
inline constexpr int FifteenMinutes = 2;
inline constexpr int OneMinute = 3;
inline constexpr int TenthDegree = 4;
inline constexpr int HundredthDegree = 5;
inline constexpr int Locator = 6;
inline constexpr int FirstUtm = 8;
inline constexpr int LastUtm = 11;
} // namespace GridChoice

// Bits of the option word.
namespace GridOption {
inline constexpr int Labels = 1;
inline constexpr int Transparent = 2;
} // namespace GridOption

// Steps (degrees) and thick-line periods (0: none) of a choice. The locator
// grid shows squares on a picture spanning more than a degree of latitude,
// else subsquares with the squares thick.
struct GridSpacing {
    double latStep_deg = 1, lonStep_deg = 1;
    int latThickPeriod = 0, lonThickPeriod = 0;
};
GridSpacing GridSpacingFor(int choice, double latSpan_deg);

struct GridLine {
    double value_deg = 0;
    bool thick = false;
};
// Lines from the minimum lowered to a whole multiple of the step up to the
// maximum; thick where the line's index (value / step, rounded) is a multiple
// of the period.
std::vector<GridLine> GridLines(double min_deg, double max_deg, double step_deg, int thickPeriod);

// The label of a line: "45.1°" (choice 4), "45.01°" (5), the whole
// degrees-minutes-seconds text (locator grid), else that text without its
// seconds ("45°30'N").
QString GridLabelText(int choice, double value_deg, bool latitude);

// Draws the grid into the image. The scratch image, on which the turned
// longitude labels are written first, grows to fit them and never shrinks.
// keepGoing is asked after each line and label; false stops at once (the
// answer is then false). Colours are program colours.
bool DrawCoordinateGridOn(QImage& image, QImage& scratch, const PictureGeoRef& picture, int choice,
                          std::int32_t colour, int options, const QFont& labelFont,
                          const std::function<bool()>& keepGoing);

} // namespace overlays
