#pragma once
// Two annotations of a geo-referenced picture: the coordinates of its four
// corners written inside each corner, and a distance scale, a white bar whose
// length on the picture is a round ground distance.
#include "coordinates/GeoTransforms.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <array>
#include <optional>

namespace overlays {

// The four lines of a corner label: latitude and longitude with tenths of
// seconds, then |latitude| "00.00000" with the degree sign and N/S, and
// |longitude| (brought into -180..180) "000.00000" with E/W.
std::array<QString, 4> CornerLabelLines(float lat_deg, float lon_deg);

// The pale boxes behind the label lines: green behind the first two, yellow
// behind the last two.
inline constexpr QRgb kCornerUpperBox = qRgb(200, 255, 220);
inline constexpr QRgb kCornerLowerBox = qRgb(250, 255, 200);

// Writes the four corner labels (upper left, upper right, lower right, lower
// left) into the image in black.
void DrawCornerLabels(QImage& image, const PictureGeoRef& picture, const QFont& font);

// A distance scale length and its label.
struct ScaleStep {
    double length_km = 0;
    QString label;
};
// The first step whose threshold exceeds e (1.5 times the km covered by 50
// pixels): 10 m .. 5 km, then 20 km (no 10 km), up to 5000 km.
ScaleStep ScaleStepFor(double e_km);

// The ground distance (km) covered by the 50 pixels across the middle of the
// picture, on the sphere of 6367 km; nothing when either end lies off the
// picture (a picture under 52 pixels wide) or the picture has no geo-reference.
std::optional<double> ScaleGroundDistance_km(const PictureGeoRef& picture);

// Corner of the scale: 0 bottom right, 1 bottom left, 2 top right, 3 top left.
struct ScaleBar {
    QRectF box;        // left, top, right = left + length, bottom = top + text height + 2
    QString label;
    double length_px = 0;
};
// Where the bar goes and what it says; nothing when the picture gives no
// ground distance.
std::optional<ScaleBar> PlanDistanceScale(const PictureGeoRef& picture, int corner, const QFont& font);

// Draws the bar: white box with a black border, the label centred in it.
void DrawScaleBar(QImage& image, const ScaleBar& bar, const QFont& font);

} // namespace overlays
