// Running sums over a terrain profile, shared by all paths that start at its point 0.
//   in : ground elevations (m) of points 0..n, spacing (m), clutter heights (m) per point
//   out: surface heights and their sums over any range of points of any path 0..m
#include "vltdlx32/itm/TerrainPath.h"

namespace vltdlx32::itm {

TerrainPath::TerrainPath(std::span<const double> ground_m, double spacing_m,
                         std::span<const double> clutter_m, std::vector<double>* storage)
    : m_intervals(static_cast<int>(ground_m.size()) - 1),
      m_spacing_m(spacing_m),
      m_ground_m(ground_m),
      // One block for the surface and its three running sums, filled as they are summed
      // (not cleared first: a call for a single path reads the profile just once).
      m_storage(storage != nullptr ? nullptr : std::make_unique_for_overwrite<double[]>(4 * ground_m.size())) {
    const std::size_t count = ground_m.size();
    if (storage != nullptr && storage->size() < 4 * count) storage->resize(4 * count);
    m_surface_m = storage != nullptr ? storage->data() : m_storage.get();
    m_surfaceRunning = m_surface_m + count;
    m_momentRunning = m_surfaceRunning + count;
    m_groundRunning = m_momentRunning + count;
    double surface = 0, moment = 0, ground = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Point 0 keeps its ground: the clutter raises the points inside the paths only.
        m_surface_m[i] = i > 0 && !clutter_m.empty() ? ground_m[i] + clutter_m[i] : ground_m[i];
        surface += m_surface_m[i];
        moment += static_cast<double>(i) * m_surface_m[i];
        ground += ground_m[i];
        m_surfaceRunning[i] = surface;
        m_momentRunning[i] = moment;
        m_groundRunning[i] = ground;
    }
}

double TerrainPath::range(const double* running, int ja, int jb) {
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
