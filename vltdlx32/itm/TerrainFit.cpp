// Least-squares straight line through terrain points [ALG §3].
//   in : heights z_j (m) at whole point indices ja..jb, the path's last index xn
//   out: the line's heights at index 0 and at index xn (m)
// The points carry trapezoid weights (half at both ends of the stretch), so the line is the
// least-squares fit to the piecewise linear terrain rather than to isolated samples.
#include "vltdlx32/itm/TerrainFit.h"

#include <algorithm>
#include <cmath>

namespace vltdlx32::itm {

FitLine fitFromSums(int ja, int jb, double sum0, double sum1, double lastIndex) {
    const double length = jb - ja;
    const double centre = 0.5 * (ja + jb);
    const double mean = sum0 / length;
    // Slope of the weighted fit: sum w (j - c) z * 12 / ((L^2 + 2) L)
    const double slope = (sum1 - centre * sum0) * 12.0 / ((length * length + 2.0) * length);
    return {mean - slope * centre, mean + slope * (lastIndex - centre)};
}

FitLine fitTerrain(const TerrainPath& terrain, int m, double x1_m, double x2_m) {
    const double spacing = terrain.spacing_m();
    const double last = m;
    // Whole points inside [x1, x2]: the first at or after x1, the last at or before x2. Both
    // stay on the path 0..m before they become ints (a NaN counts as 0): callers pass parts
    // of the path, and an index beyond it would read outside the profile.
    const auto onPath = [last](double index) { return index > 0.0 ? std::min(index, last) : 0.0; };
    double first = std::floor(onPath(x1_m / spacing));
    double end = last - std::floor(onPath(last - x2_m / spacing));
    if (end <= first) {   // no interval inside: widen by one point on each side
        first = std::max(first - 1.0, 0.0);
        end = last - std::max(last - (end + 1.0), 0.0);
    }
    const int ja = static_cast<int>(first);
    const int jb = static_cast<int>(end);
    const double za = terrain.surface_m(ja, m);
    const double zb = terrain.surface_m(jb, m);
    const double sum0 = terrain.surfaceSum(ja, jb, m) - 0.5 * (za + zb);
    const double sum1 = terrain.surfaceMoment(ja, jb, m) - 0.5 * (ja * za + jb * zb);
    return fitFromSums(ja, jb, sum0, sum1, last);
}

} // namespace vltdlx32::itm
