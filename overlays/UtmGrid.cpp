/*
 * Plans and draws a UTM grid over a georeferenced picture. The plan ties the picture's centre to
 * its grid coordinates, measures pixels per metre along the centre's parallel and meridian, and
 * turns both into a linear map from metres to pixels. Drawing needs a plan that reached Ready; it
 * sends the ends of each grid line through that map and never goes back to the projection. The
 * remaining functions supply the texts that go with the result.
 */
#include "overlays/UtmGrid.h"

#include "coordinates/CoordinateText.h"
#include "coordinates/LinkGeometry.h"
#include "coordinates/UtmMgrs.h"
#include "core/ValueHelpers.h"
#include "pictures/GdiLine.h"

#include <algorithm>
#include <cmath>

namespace overlays {

namespace {

constexpr double kDegreesPerZone = 6;
constexpr double kMilsPerTurn = 6400;
// The spacings of options 0, 1 and 2.
constexpr double kFixedSpacings_m[] = {100, 1000, 10000};

// Longitude 5.9 gives zone 31 and 6.0 gives 32: a border belongs to the zone east of it.
int zoneOf(double lon_deg) { return int(std::floor((lon_deg + 180) / kDegreesPerZone)) + 1; }

} // namespace

double UtmSpacing_m(int option, double other_m) {
    if (option >= 0 && option < 3) return kFixedSpacings_m[option];
    // Infinity also takes the smallest spacing here, not the largest, because it never reaches the
    // clamp below.
    if (!std::isfinite(other_m)) return kUtmOtherMin_m;
    return MaxVar(kUtmOtherMin_m, MinVar(kUtmOtherMax_m, other_m));
}

// Options 0, 1 and 2 allow spans below 1, 3 and 5 degrees; a span equal to the limit is already
// too large.
double UtmSpanLimit_deg(int option) { return 2.0 * option + 1; }

UtmGridPlan PlanUtmGrid(const PictureGeoRef& picture, int option, double other_m, const GridParameters& grid) {
    UtmGridPlan plan;
    const double width_px = picture.ScaleWidth, height_px = picture.ScaleHeight;
    plan.cx_px = width_px / 2;
    plan.cy_px = height_px / 2;
    float lon0 = 0, lat0 = 0;
    // The centre is the anchor of the whole plan: later offsets in metres and in pixels both start
    // from it. A return before the status is set leaves the plan undrawable unless a new plan
    // starts as Ready.
    if (!PictureToGeo(picture, float(plan.cx_px), float(plan.cy_px), lon0, lat0)) return plan;
    const auto centre = coords::ProjectToGrid(grid, lon0, lat0);
    if (!centre) return plan;
    plan.e0_m = centre->easting_m;
    plan.n0_m = centre->northing_m;

    const CornerBounds corners = CornerBoundsOf(picture);
    const double minLon = corners.minLon, maxLon = corners.maxLon;
    const float minLat = corners.minLat, maxLat = corners.maxLat;
    plan.spacing_m = UtmSpacing_m(option, other_m);
    const double span_deg = maxLon - minLon;
    if (span_deg >= UtmSpanLimit_deg(option)) {
        plan.status = UtmPlanStatus::AreaTooLarge;
        return plan;
    }
    // This is information for the caller only; the grid is still laid out in the centre's zone.
    plan.adjacentZone = zoneOf(minLon) != zoneOf(maxLon);

    // East-west scale along the centre's parallel, in metres of the grid
    // itself (the centre's zone): measured on the sphere instead, it would be
    // a third of a percent off the meridian's scale, which comes from the
    // grid, and squares would not be square.
    float xw = 0, yw = 0, xe = 0, ye = 0;
    GeoToPicture(picture, float(minLon), lat0, xw, yw);
    GeoToPicture(picture, float(maxLon), lat0, xe, ye);
    // Both edges are forced into the centre's zone. Otherwise an edge beyond a zone border would
    // get an easting counted from another origin, and the distance between the two would mean
    // nothing.
    const auto west = coords::ProjectToGrid(grid, minLon, lat0, centre->zone);
    const auto east = coords::ProjectToGrid(grid, maxLon, lat0, centre->zone);
    if (!west || !east) return plan;
    // Full distances are used on both sides, so a turned picture gives the same scale: 800 pixels
    // over 40000 m is 0.02 pixels per metre.
    plan.kx_pxPerM = std::hypot(xe - xw, ye - yw) /
                     std::hypot(double(east->easting_m) - west->easting_m, double(east->northing_m) - west->northing_m);

    // The centre's meridian from the southern to the northern latitude.
    float xs = 0, ys = 0, xn = 0, yn = 0;
    GeoToPicture(picture, lon0, minLat, xs, ys);
    GeoToPicture(picture, lon0, maxLat, xn, yn);
    const auto south = coords::ProjectToGrid(grid, lon0, minLat);
    const auto north = coords::ProjectToGrid(grid, lon0, maxLat);
    if (!south || !north) return plan;
    const double es = south->easting_m, ns = south->northing_m, en = north->easting_m, nn = north->northing_m;
    plan.ky_pxPerM = std::hypot(xn - xs, yn - ys) / std::hypot(ns - nn, es - en);
    // Coinciding points make a quotient infinite or not a number. The north-south scale must also
    // be above zero because the half width below is divided by it.
    if (!std::isfinite(plan.kx_pxPerM) || !std::isfinite(plan.ky_pxPerM) || !(plan.ky_pxPerM > 0)) return plan;

    // Both angles follow the same line from south to north and pass the upward part first, then
    // the leftward part. Pixel y grows downward, hence ys - yn. Changing the sign or order in just
    // one of them would turn the grid the wrong way.
    const double g_rad = radiolink::AzimuthFromXY(nn - ns, es - en);   // grid angle of the meridian
    const double p_rad = radiolink::AzimuthFromXY(ys - yn, xs - xn);   // its angle on the picture
    const double r_rad = p_rad - g_rad;
    // With no rotation and both scales 0.02, a11 is 0.02, a22 is -0.02 and the others are 0, so
    // 1000 m north moves 20 pixels up. A positive rotation leans grid north to the left.
    plan.a11 = float(std::cos(r_rad) * plan.kx_pxPerM);
    plan.a12 = float(-std::sin(r_rad) * plan.ky_pxPerM);
    plan.a21 = float(-std::sin(r_rad) * plan.kx_pxPerM);
    plan.a22 = float(-std::cos(r_rad) * plan.ky_pxPerM);
    plan.northAzimuth_deg = g_rad * 180 / kPi;

    // The smaller scale decides, since lines in one direction can crowd while the others are well
    // apart: 100 m at 0.015 pixels per metre leaves 1.5 pixels.
    if (plan.spacing_m * std::min(plan.kx_pxPerM, plan.ky_pxPerM) < kUtmMinLineGap_px) {
        plan.status = UtmPlanStatus::LinesTooDense;
        return plan;
    }
    // A square around the centre that covers the picture's diagonal.
    const double half_m = std::hypot(width_px, height_px) / 2 / plan.ky_pxPerM;
    // Rounding down to a multiple of the spacing puts the lines on round coordinates: 478300 at
    // 10000 m starts at 470000. The upper bounds stay unrounded, as the drawing loops stop at the
    // last multiple within them.
    plan.eMin_m = std::floor((plan.e0_m - half_m) / plan.spacing_m) * plan.spacing_m;
    plan.eMax_m = plan.e0_m + half_m;
    plan.nMin_m = std::floor((plan.n0_m - half_m) / plan.spacing_m) * plan.spacing_m;
    plan.nMax_m = plan.n0_m + half_m;
    plan.status = UtmPlanStatus::Ready;
    return plan;
}

QPointF UtmToPicture(const UtmGridPlan& plan, double easting_m, double northing_m) {
    const double de = easting_m - plan.e0_m, dn = northing_m - plan.n0_m;
    return {plan.cx_px + plan.a11 * de + plan.a12 * dn, plan.cy_px + plan.a21 * de + plan.a22 * dn};
}

// False means either a plan that is not ready or a stop asked for by keepGoing; lines drawn before
// the stop stay on the image. An empty keepGoing lets the drawing run to its end.
bool DrawUtmGridOn(QImage& image, const UtmGridPlan& plan, std::int32_t colour,
                   const std::function<bool()>& keepGoing) {
    if (plan.status != UtmPlanStatus::Ready) return false;
    pictures::GdiPen pen;
    pen.colour = pictures::RgbOfProgramColour(colour);
    auto line = [&](double e1, double n1, double e2, double n2) {
        const QPointF a = UtmToPicture(plan, e1, n1), b = UtmToPicture(plan, e2, n2);
        pictures::DrawGdiLine(image, pen, a.x(), a.y(), b.x(), b.y());
        return !keepGoing || keepGoing();
    };
    // Each easting is worked out from the index, not by repeated adding, so rounding errors do not
    // build up across the grid.
    for (long i = 0; plan.eMin_m + i * plan.spacing_m <= plan.eMax_m; ++i)
        if (!line(plan.eMin_m + i * plan.spacing_m, plan.nMin_m, plan.eMin_m + i * plan.spacing_m, plan.nMax_m))
            return false;
    for (long i = 0; plan.nMin_m + i * plan.spacing_m <= plan.nMax_m; ++i)
        if (!line(plan.eMin_m, plan.nMin_m + i * plan.spacing_m, plan.eMax_m, plan.nMin_m + i * plan.spacing_m))
            return false;
    return true;
}

QString UtmAzimuthMessage(double northAzimuth_deg, const QString& gridName) {
    const QString crlf = QStringLiteral("\r\n");
    // 1.8 degrees is 0.005 of a turn, which gives 32 mils.
    const long mils = std::lround(northAzimuth_deg / 360 * kMilsPerTurn);
    return QStringLiteral("UTM Grid") + crlf + QStringLiteral("North Azimuth = ") + FormatAzimuth(northAzimuth_deg) +
           QStringLiteral(" (%1 mils)").arg(mils) + crlf + gridName + crlf;
}

QString UtmAreaTooLargeText() { return QStringLiteral("Area too large to draw a grid"); }
QString UtmAdjacentZoneText() { return QStringLiteral("Grid extends to an adjacent zone"); }
QString UtmLinesTooDenseText() {
    return QStringLiteral("The grid lines would lie less than 2 pixels apart on this picture.\r\n"
                          "Choose a wider spacing.");
}

} // namespace overlays
