#pragma once
// Where the radials of a polar coverage plot run on the map picture: how
// many radials cover the azimuth range, how many samples each radial has and
// how far apart, and the ring-sector cell drawn around each sample.
//
// Picture pixel column x is grid column x; pixel row y is grid row H - y,
// H being the last row of the grid (rows counted from the south edge).
#include <QPoint>

#include <array>

namespace coverage {

// The last radial's number N: radials 0..N are drawn, N + 1 in all. An
// azimuth range that wraps through north (max below min) adds 360. Rounded
// to the nearest whole number, halves to even. Throws CoverageFailure when
// the step gives no finite count (a step of 0) or more radials than a plot
// can hold.
int PolarRadialCount(float aztMin_deg, float aztMax_deg, float aztInc_deg);

// Radials beyond this count are refused: 0.01 degree over 360 degrees gives
// 36001, a wrapped range twice that.
inline constexpr int kMaxPolarRadials = 100000;

struct PolarSampling {
    int radius_px = 0;        // centre to the farthest corner of the grid, rounded
    float length_km = 0;      // radial length: D max, cut to that corner
    int samples = 0;          // n: samples per radial
    float step_px = 0;        // s: pixels between two samples
    double spacing_m = 0;     // the same on the ground
};

// The sampling of the radials from the centre (x0, y0) in picture pixels on
// a grid whose last column is W and last row H, `size_km` from south to
// north, D max `dMax_km`, at most `maxSamples` samples per radial (and at
// least 2). Throws CoverageFailure for a grid or size that gives no finite
// sampling.
PolarSampling PolarSamplingFor(float x0_px, float y0_px, int lastColumn, int lastRow, float size_km, float dMax_km,
                               int maxSamples);

// The last sample that is not drawn: D min counted in samples, within
// 1..count - 1. Samples above it are drawn; the first sample never is.
int PolarFirstHiddenSample(float dMin_km, float size_km, int lastRow, float step_px, int count);

// The four corners of the cell of sample j on a radial of azimuth a with
// half step h (degrees): corner 0 and 1 on edge a - h (inner, outer),
// 2 and 3 on edge a + h (outer, inner), each rounded to whole pixels,
// halves to even.
struct PolarEdges {
    double cosA = 0, sinA = 0;   // s times the unit vector of edge a - h
    double cosB = 0, sinB = 0;   // of edge a + h
};
PolarEdges PolarEdgesFor(float azimuth_deg, float halfStep_deg, float step_px);
std::array<QPoint, 4> PolarCellCorners(const PolarEdges& edges, int j, float x0_px, float y0_px);

} // namespace coverage
