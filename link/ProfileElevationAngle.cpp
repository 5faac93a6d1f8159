// GetProfileElevationAngle: the triangle of the earth's centre and the two
// antennas, solved for the angle at one antenna.
//
// Sources:
//  [COS] law of cosines for the chord c between antennas at radii l and m
//        seen at central angle theta: c^2 = l^2 + m^2 - 2 l m cos(theta),
//        and for the angle at the end of radius m: cos = (m^2 + c^2 - l^2) / (2 m c).
#include "link/ProfileElevationAngle.h"

#include "coordinates/GeoPoint.h"
#include "coordinates/LinkGeometry.h"
#include "link/LinkState.h"

#include <cmath>

namespace radiolink {

namespace {

// Every distance along a profile is measured on this sphere.
constexpr double kEarthRadius_m = kEarthRadius_km * 1000.0;
constexpr double kDegPerRad = 180.0 / 3.14159265358979323846;
// The angle at the antenna is measured from the downward vertical.
constexpr double kVerticalToHorizon_deg = 90.0;

} // namespace

double GetProfileElevationAngle(std::int16_t i, bool atPoint) {
    const LinkState& link = state();
    return ProfileElevationAngle(link.pathProfile, vltdlx32::getField(link.propagationRecord, vltdlx32::field::txHeight_m),
                                 vltdlx32::getField(link.propagationRecord, vltdlx32::field::rxHeight_m), i, atPoint);
}

double ProfileElevationAngle(const PathProfile& profile, double txHeight_m, double rxHeight_m, int i, bool atPoint) {
    if (i <= 0 || i > profile.intervals()) return 0;

    const double theta_rad = i * profile.spacing_m() / kEarthRadius_m;
    const double rTx_m = kEarthRadius_m + profile.elevation_m(0) + txHeight_m;
    const double rPoint_m = kEarthRadius_m + profile.elevation_m(i) + rxHeight_m;
    // m: the end the angle is seen from; l: the far end.
    const double m = atPoint ? rPoint_m : rTx_m;
    const double l = atPoint ? rTx_m : rPoint_m;

    // [COS]
    const double chord_m = std::sqrt(l * l + m * m - 2 * l * m * std::cos(theta_rad));
    if (!(chord_m > 0)) return 0;
    const double angle_rad =
        AzimuthFromXY((m * m + chord_m * chord_m - l * l) / 2 / m / chord_m, l * std::sin(theta_rad) / chord_m);
    const double elevation_deg = angle_rad * kDegPerRad - kVerticalToHorizon_deg;
    return std::isfinite(elevation_deg) ? elevation_deg : 0;
}

} // namespace radiolink
