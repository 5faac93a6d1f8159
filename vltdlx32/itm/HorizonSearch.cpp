// Radio horizons of the two antennas [ALG §3].
//   in : terrain of the path 0..m, antenna heights above ground (m), effective earth
//        curvature gamma_e (1/m)
//   out: horizon elevation angles (rad) and distances (m) at both ends, line of sight
#include "vltdlx32/itm/HorizonSearch.h"

namespace vltdlx32::itm {

namespace {

// Room for `count` values in the caller's buffer (grown when short) or in `own`.
template <class T>
T* room(std::vector<T>* kept, std::unique_ptr<T[]>& own, std::size_t count) {
    if (kept == nullptr) {
        own = std::make_unique_for_overwrite<T[]>(count);
        return own.get();
    }
    if (kept->size() < count) kept->resize(count);
    return kept->data();
}

} // namespace

HorizonCandidates::HorizonCandidates(const TerrainPath& terrain, double maxEarthCurvature_perm,
                                     std::vector<int>* hull, std::vector<double>* hullX_m,
                                     std::vector<double>* hullHeight_m)
    : m_terrain(terrain),
      m_halfCurvature_perm(0.5 * maxEarthCurvature_perm),
      // Room for every inner point, so that adding one never reallocates.
      m_hull(room(hull, m_ownHull, static_cast<std::size_t>(terrain.intervals()) + 1)),
      m_hullX_m(room(hullX_m, m_ownHullX_m, static_cast<std::size_t>(terrain.intervals()) + 1)),
      m_hullHeight_m(room(hullHeight_m, m_ownHullHeight_m, static_cast<std::size_t>(terrain.intervals()) + 1)) {}

void HorizonCandidates::addRun(int first, int last) {
    // Monotone chain: drop the last vertex while it lies on or below the chord from the one
    // before it to the new point. Distances and heights (taken with the largest bulge
    // removed) are kept with the vertices rather than worked out again at every comparison.
    const double s = m_terrain.spacing_m();
    const double halfCurvature = m_halfCurvature_perm;
    const double* const surface = m_terrain.innerSurface();
    int* const hull = m_hull;
    double* const distance = m_hullX_m;
    double* const height = m_hullHeight_m;
    std::size_t size = m_size;
    for (int i = first; i <= last; ++i) {
        const double xi = i * s;
        const double wi = surface[i] - halfCurvature * xi * xi;
        while (size >= 2) {
            const double x0 = distance[size - 2], w0 = height[size - 2];
            const double cross = (distance[size - 1] - x0) * (wi - w0) - (height[size - 1] - w0) * (xi - x0);
            if (cross < 0.0) break;   // the last vertex stays strictly above the chord
            --size;
        }
        hull[size] = i;
        distance[size] = xi;
        height[size] = wi;
        ++size;
    }
    m_size = size;
}

Horizons findHorizons(const TerrainPath& terrain, int m, AntennaHeights antennas, double earthCurvature_perm,
                      std::span<const int> candidates) {
    const double s = terrain.spacing_m();
    const double d = m * s;
    const double halfCurvature = 0.5 * earthCurvature_perm;
    const double za = terrain.ground_m(0) + antennas.a_m;   // antenna tops above sea level
    const double zb = terrain.ground_m(m) + antennas.b_m;

    Horizons h;
    // Start from the ray between the two antennas, bent by the curvature [ALG §3]
    h.angle_rad[0] = (zb - za) / d - halfCurvature * d;
    h.angle_rad[1] = -(zb - za) / d - halfCurvature * d;
    h.distance_m[0] = d;
    h.distance_m[1] = d;

    // End A: the point seen highest from A; the first of equal ones.
    for (const int i : candidates) {
        const double sa = i * s;
        const double angle = (terrain.innerSurface_m(i) - za) / sa - halfCurvature * sa;
        if (angle > h.angle_rad[0]) {
            h.angle_rad[0] = angle;
            h.distance_m[0] = sa;
            h.lineOfSight = false;
        }
    }
    if (h.lineOfSight) return h;   // nothing above the ray: B sees A as well

    // End B: the same from the other side. Points below the ray cannot win, so all
    // candidates may be searched.
    for (const int i : candidates) {
        const double sb = (m - i) * s;
        const double angle = (terrain.innerSurface_m(i) - zb) / sb - halfCurvature * sb;
        if (angle > h.angle_rad[1]) {
            h.angle_rad[1] = angle;
            h.distance_m[1] = sb;
        }
    }
    return h;
}

} // namespace vltdlx32::itm
