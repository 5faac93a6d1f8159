// The antenna viewer's projection and its "Vertical" turn.
#include "antenna/AntennaView.h"

#include "coordinates/GeoPoint.h"
#include "coordinates/SphereGeometry.h"

#include <cmath>

namespace coverage {

namespace {

// The pattern's 0 dB sphere leaves a margin around it on the picture.
constexpr float kSphereOfHalfWidth = 0.91f;
constexpr float kDegToRad_f = float(kDegToRad);
constexpr double kFullTurn_deg = 360.0;
constexpr double kHalfTurn_deg = 180.0;
constexpr double kQuarterTurn_deg = 90.0;
// The largest azimuth the turn leaves as it is.
constexpr double kLastAzimuth_deg = 359.0;

} // namespace

AntennaViewState& antennaViewState() {
    static AntennaViewState state;
    return state;
}

AntennaViewPoint ProjectAntennaPoint(float azimuth_deg, float elevation_deg, float relativeGain) {
    // Single precision throughout, as the viewer has always placed its points.
    const float half = antennaViewState().AntennaViewSize * 0.5f;
    const float r = half * relativeGain * kSphereOfHalfWidth;
    const float az = azimuth_deg * kDegToRad_f;
    const float el = elevation_deg * kDegToRad_f;
    AntennaViewPoint p;
    p.x = std::int32_t(std::nearbyint(half + r * std::sin(az) * std::cos(el)));
    p.y = std::int32_t(std::nearbyint(half - r * std::cos(az) * std::cos(el)));
    p.depth = r * std::sin(el);
    return p;
}

AntennaDirection RotateAntennaAngles(float azimuth_deg, float elevation_deg) {
    // The direction as a vector: X west, Y north, Z up.
    const double az = double(azimuth_deg) * kDegToRad;
    const double el = double(elevation_deg) * kDegToRad;
    const double x = -std::sin(az) * std::cos(el);
    const double y = std::cos(az) * std::cos(el);
    const double z = std::sin(el);

    double outAzimuth = kQuarterTurn_deg - Atan2Deg(-z, -x);
    double outElevation = Atan2Deg(std::sqrt(x * x + z * z), y);
    if (outElevation > kHalfTurn_deg) outElevation -= kFullTurn_deg;
    if (outElevation < -kHalfTurn_deg) outElevation += kFullTurn_deg;
    // Beyond the zenith or the nadir: the same direction seen from the
    // other side.
    if (std::fabs(outElevation) > kQuarterTurn_deg) {
        outElevation = outElevation > 0 ? kHalfTurn_deg - outElevation : -kHalfTurn_deg - outElevation;
        outAzimuth += kHalfTurn_deg;
    }
    while (outAzimuth < 0) outAzimuth += kFullTurn_deg;
    // Above 359 (not 360): an azimuth of 359.5 comes out as -0.5, which the
    // gain lookup turns back to the same direction.
    while (outAzimuth > kLastAzimuth_deg) outAzimuth -= kFullTurn_deg;
    return {float(outAzimuth), float(outElevation)};
}

} // namespace coverage
