// Running sums over a terrain profile, shared by all paths that start at its point 0.
//   in : ground elevations (m) of points 0..n, spacing (m), clutter heights (m) per point
//   out: surface heights and their sums over any range of points of any path 0..m
#include "vltdlx32/itm/TerrainPath.h"

namespace vltdlx32::itm {

TerrainPath::TerrainPath(std::span<const double> ground_m, double spacing_m,
                         std::span<const double> clutter_m)
    : m_intervals(static_cast<int>(ground_m.size()) - 1), m_spacing_m(spacing_m), m_ground_m(ground_m) {
    const std::size_t count = ground_m.size();
    m_surface_m.assign(ground_m.begin(), ground_m.end());
    if (!clutter_m.empty())
        for (std::size_t i = 1; i < count; ++i) m_surface_m[i] += clutter_m[i];
    // Filled as they are summed (not cleared first: a single path reads the profile once).
    m_surfaceRunning.reserve(count);
    m_momentRunning.reserve(count);
    m_groundRunning.reserve(count);
    double surface = 0, moment = 0, ground = 0;
    for (std::size_t i = 0; i < count; ++i) {
        surface += m_surface_m[i];
        moment += static_cast<double>(i) * m_surface_m[i];
        ground += ground_m[i];
        m_surfaceRunning.push_back(surface);
        m_momentRunning.push_back(moment);
        m_groundRunning.push_back(ground);
    }
}

double TerrainPath::range(const std::vector<double>& running, int ja, int jb) {
    return running[jb] - (ja > 0 ? running[ja - 1] : 0.0);
}

double TerrainPath::surfaceSum(int ja, int jb, int m) const {
    double sum = range(m_surfaceRunning, ja, jb);
    // The path's own end stands on the ground, not on its clutter.
    if (jb == m) sum += m_ground_m[m] - m_surface_m[m];
    return sum;
}

double TerrainPath::surfaceMoment(int ja, int jb, int m) const {
    double sum = range(m_momentRunning, ja, jb);
    if (jb == m) sum += m * (m_ground_m[m] - m_surface_m[m]);
    return sum;
}

double TerrainPath::meanGround_m(int first, int last) const {
    return range(m_groundRunning, first, last) / (last - first + 1);
}

} // namespace vltdlx32::itm
