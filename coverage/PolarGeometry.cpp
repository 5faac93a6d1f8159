// The geometry of a polar coverage plot's radials and cells.
#include "coverage/PolarGeometry.h"

#include "core/ArgText.h"
#include "coverage/CoverageFailure.h"

#include <algorithm>
#include <cmath>

namespace coverage {

namespace {

// Turns bearings and kilometres into picture pixels. The radial count and the sampling hold for a
// whole plot; the edges are worked out once per radial, and each cell's corners then follow from
// them by multiplication alone. Nothing is kept between calls, and a count or sampling that cannot
// be drawn ends in a CoverageFailure.
constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;
// Azimuths are compass bearings; the picture's angle 0 points right and its
// y axis down, so a bearing b runs at picture angle b - 90.
constexpr double kBearingToPictureAngle_deg = 90.0;

int roundPixel(double v) { return int(std::nearbyint(v)); }

} // namespace

int PolarRadialCount(float aztMin_deg, float aztMax_deg, float aztInc_deg) {
    // From 350 to 10 degrees the span is 10 + 360 - 350 = 20, so a step of 1 gives radials 0..20.
    const float span_deg = aztMax_deg >= aztMin_deg ? aztMax_deg - aztMin_deg : aztMax_deg + 360.0f - aztMin_deg;
    const float count = span_deg / aztInc_deg;
    if (!std::isfinite(count) || count < -0.5f)
        throw CoverageFailure(QStringLiteral("The azimuth step of %1 degrees gives no radials.").arg(aztInc_deg));
    const float rounded = std::nearbyint(count);
    // Compared while still a float, so the cast below stays within the range of int.
    if (rounded >= float(kMaxPolarRadials))
        throw CoverageFailure(
            QStringLiteral("The azimuth step of %1 degrees gives more than %2 radials.")
                .arg(ArgText(aztInc_deg), ArgText(kMaxPolarRadials)));
    return int(rounded);
}

PolarSampling PolarSamplingFor(float x0_px, float y0_px, int lastColumn, int lastRow, float size_km, float dMax_km,
                               int maxSamples) {
    PolarSampling p;
    const double halfW = lastColumn / 2.0;
    const double halfH = lastRow / 2.0;
    // Distance to the farther side edge: with last column 1000 and x0 = 200, 500 + 300 = 800.
    const double dx = halfW + std::fabs(x0_px - halfW);
    const double dy = halfH + std::fabs(y0_px - halfH);
    p.radius_px = int(std::nearbyint(std::sqrt(dx * dx + dy * dy)));
    if (!(lastRow > 0) || !std::isfinite(size_km) || !(size_km > 0))
        throw CoverageFailure(QStringLiteral("The map has no size to draw radials on."));
    p.length_km = std::min(dMax_km, float(p.radius_px) * size_km / float(lastRow));
    // The radial's length in pixels, hence one sample per pixel unless a limit below applies.
    const float wanted = p.length_km * float(lastRow) / size_km;
    if (!std::isfinite(wanted) || !(wanted > 0))
        throw CoverageFailure(QStringLiteral("The radial range of %1 km gives no radials.").arg(double(dMax_km)));
    p.samples = int(std::nearbyint(std::max(2.0f, std::min(float(maxSamples), wanted))));
    // Recomputed from the final count so that samples times step spans the length: 3000 pixels
    // capped at 1000 samples give a step of 3.
    p.step_px = p.length_km * float(lastRow) / size_km / float(p.samples);
    p.spacing_m = double(p.step_px) * size_km / lastRow * 1000.0;
    return p;
}

int PolarFirstHiddenSample(float dMin_km, float size_km, int lastRow, float step_px, int count) {
    const double samples = double(dMin_km) * lastRow / size_km / step_px;
    // The cap at count - 1 leaves the last sample drawn however large D min is; with a count of 1
    // or 0 the lower bound wins and nothing is drawn.
    const double f = std::max(1.0, std::min(double(count - 1), std::isfinite(samples) ? samples : 1.0));
    // f is compared with whole sample numbers: j > f.
    return int(std::floor(f));
}

PolarEdges PolarEdgesFor(float azimuth_deg, float halfStep_deg, float step_px) {
    PolarEdges e;
    const double a = (double(azimuth_deg) - kBearingToPictureAngle_deg - halfStep_deg) * kRadPerDeg;
    const double b = (double(azimuth_deg) - kBearingToPictureAngle_deg + halfStep_deg) * kRadPerDeg;
    e.cosA = step_px * std::cos(a);
    e.sinA = step_px * std::sin(a);
    e.cosB = step_px * std::cos(b);
    e.sinB = step_px * std::sin(b);
    return e;
}

std::array<QPoint, 4> PolarCellCorners(const PolarEdges& e, int j, float x0_px, float y0_px) {
    // Cell j ends where cell j + 1 begins, at j + 0.5, so both round to the same pixels and no gap
    // opens along the radial.
    const double rin = j - 0.5;
    const double rout = j + 0.5;
    return {QPoint(roundPixel(rin * e.cosA + x0_px), roundPixel(rin * e.sinA + y0_px)),
            QPoint(roundPixel(rout * e.cosA + x0_px), roundPixel(rout * e.sinA + y0_px)),
            QPoint(roundPixel(rout * e.cosB + x0_px), roundPixel(rout * e.sinB + y0_px)),
            QPoint(roundPixel(rin * e.cosB + x0_px), roundPixel(rin * e.sinB + y0_px))};
}

} // namespace coverage
