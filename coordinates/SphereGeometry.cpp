/*
 * Solves the spherical triangle from start, distance and azimuth to the destination, in doubles
 * until the float outputs. The latitude comes back through ArcSin; the longitude difference passes
 * as cosine and sine through Atan2Deg, and its 0 to 360 result is added to the start longitude.
 */
#include "coordinates/SphereGeometry.h"

#include "core/ValueHelpers.h"

#include <cmath>

namespace {
constexpr double kArcSinSquareCap = 0.999999;
// cos(latitude) below this is a pole: cos(90 degrees) computes to 6e-17, not
// 0, and directions there are rounding noise.
constexpr double kPoleCosine = 1e-12;
} // namespace

double Atan2Deg(double a, double b) {
    double theta = 0;
    // Dividing by the larger component keeps the ratio within 1 and the divisor nonzero; (-1, 1)
    // goes to the b > 0 branch: 90 + 45 = 135.
    if (std::fabs(b) < std::fabs(a)) {
        const double t = std::atan(b / a);
        if (a > 0)
            theta = t;
        else
            theta = t > 0 ? t - kPi : t + kPi;
    } else if (b > 0) {
        theta = kPi / 2 - std::atan(a / b);
    } else if (b < 0) {
        theta = -kPi / 2 - std::atan(a / b);
    }
    double deg = theta / kDegToRad;
    if (deg < 0) deg += 360;
    // A tiny negative angle plus 360 can round to exactly 360, which must read 0.
    if (deg >= 360) deg -= 360;
    return deg;
}

double ArcSin(double x) {
    const double result = 2 * std::atan(x / (1 + std::sqrt(1 - MinVar(x * x, kArcSinSquareCap))));
    return std::isfinite(result) ? result : 0;
}

bool DestinationPoint(double lat_deg, double lon_deg, double distance_km, double azimuth_deg,
                      float& destLat_deg, float& destLon_deg) {
    // Spherical law of cosines for the destination's latitude, then the
    // longitude difference from its cosine and sine.
    const double delta = distance_km / kEarthRadius_km;
    const double phi1 = lat_deg * kDegToRad;
    const double theta = azimuth_deg * kDegToRad;
    const double sinPhi2 = std::sin(phi1) * std::cos(delta) + std::sin(delta) * std::cos(phi1) * std::cos(theta);
    const double cosPhi2 = std::sqrt(1 - sinPhi2 * sinPhi2);
    const double k = std::cos(phi1) * cosPhi2;
    // The negated comparisons also reject NaN, which the square root gives if rounding lifts
    // sinPhi2 above 1.
    if (!(k > kPoleCosine) || !(cosPhi2 > kPoleCosine)) return false;
    const double cosDLon = (std::cos(delta) - std::sin(phi1) * sinPhi2) / k;
    const double sinDLon = std::sin(theta) * std::sin(delta) / cosPhi2;
    if (!std::isfinite(cosDLon) || !std::isfinite(sinDLon) || !std::isfinite(lon_deg)) return false;

    destLat_deg = float(ArcSin(sinPhi2) / kDegToRad);
    float lon = float(Atan2Deg(cosDLon, sinDLon) + lon_deg);
    // One turn suffices for starts within -180 to 180: 170 + 20 = 190 becomes -170.
    if (lon > 180) lon -= 360;
    destLon_deg = lon;
    return true;
}
