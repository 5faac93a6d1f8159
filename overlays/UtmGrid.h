#pragma once
// The UTM grid over a geo-referenced picture, in the zone of the picture's
// centre. UTM metres are mapped linearly onto the picture: the scale east-west
// comes from a measurement along the centre's parallel, the scale and
// direction of the meridian from the centre's meridian between the picture's
// southern and northern latitudes, so every grid line is one straight line.
// The angle of the meridian against grid north is the north azimuth the user
// is told after the drawing.
#include "coordinates/CoordinateState.h"
#include "coordinates/GeoTransforms.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>

namespace overlays {

// The "Other" spacing is kept within these metres.
inline constexpr double kUtmOtherMin_m = 1;
inline constexpr double kUtmOtherMax_m = 1'000'000;
// Lines that would lie closer than this on the picture are not drawn: a
// spacing that fine draws for minutes and shows only a solid colour.
inline constexpr double kUtmMinLineGap_px = 2;

// Spacing (m) of option 0 (100 m), 1 (1 km), 2 (10 km) or 3 (the other metres,
// clamped to 1..1 000 000; text that is no number counts as 1).
double UtmSpacing_m(int option, double other_m);
// The picture's longitude span must stay below this (degrees): 2 x option + 1.
double UtmSpanLimit_deg(int option);

enum class UtmPlanStatus {
    Ready,
    NoGeoReference,   // the centre has no position
    AreaTooLarge,     // "Area too large to draw a grid"
    LinesTooDense,    // lines closer than kUtmMinLineGap_px
};

// Everything one drawing needs.
struct UtmGridPlan {
    UtmPlanStatus status = UtmPlanStatus::NoGeoReference;
    bool adjacentZone = false;   // the picture reaches into the next zone
    double spacing_m = 0;
    double cx_px = 0, cy_px = 0; // picture centre
    double e0_m = 0, n0_m = 0;   // its UTM coordinates
    double kx_pxPerM = 0, ky_pxPerM = 0;
    float a11 = 0, a12 = 0, a21 = 0, a22 = 0;
    double northAzimuth_deg = 0; // of the meridian against grid north, 0..360
    double eMin_m = 0, eMax_m = 0, nMin_m = 0, nMax_m = 0;
};

// Plans the grid on the picture with the given grid definition (ellipsoid and
// false offsets).
UtmGridPlan PlanUtmGrid(const PictureGeoRef& picture, int option, double other_m, const GridParameters& grid);

// The picture position of a UTM point (metres of the centre's zone).
QPointF UtmToPicture(const UtmGridPlan& plan, double easting_m, double northing_m);

// Draws the easting lines, then the northing lines, one pixel wide.
// keepGoing is asked after each line; false stops at once (answer false).
bool DrawUtmGridOn(QImage& image, const UtmGridPlan& plan, std::int32_t colour,
                   const std::function<bool()>& keepGoing);

// "UTM Grid", "North Azimuth = 358.6° (6375 mils)" and the grid's name, on
// lines ended by CR LF.
QString UtmAzimuthMessage(double northAzimuth_deg, const QString& gridName);

// The messages of the plan's refusals and warning.
QString UtmAreaTooLargeText();
QString UtmAdjacentZoneText();
QString UtmLinesTooDenseText();

} // namespace overlays
