#pragma once
// Radio horizons of the two antennas over the terrain [ALG §3, point-to-point horizons]
// (keys in itm/Sources.h).
//
// The horizon of an antenna is the terrain point seen under the highest elevation angle, the
// earth's bulge included. Whatever the antenna heights and the earth curvature gamma (up to
// some largest value), that point is a vertex of the upper convex hull of the terrain drawn
// with the bulge of that largest curvature removed: a point below the chord of two others
// stays below it for every smaller curvature, and is then never seen higher than both. So
// the hull is built once, point by point along the profile, and every path 0..m only looks
// at the hull of its own inner points 1..m-1 instead of at all of them.
#include "vltdlx32/itm/ModelTypes.h"
#include "vltdlx32/itm/TerrainPath.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace vltdlx32::itm {

class HorizonCandidates {
public:
    // maxEarthCurvature_perm: the largest effective earth curvature of the paths searched.
    // hull, hullX_m, hullHeight_m: where to keep the vertices, grown as needed and kept by the
    // caller for the next profile; null: memory of its own.
    HorizonCandidates(const TerrainPath& terrain, double maxEarthCurvature_perm, std::vector<int>* hull = nullptr,
                      std::vector<double>* hullX_m = nullptr, std::vector<double>* hullHeight_m = nullptr);

    // Adds inner point i; points are added in increasing order, from 1.
    void add(int i) { addRun(i, i); }
    // Adds inner points first..last (the next ones, in order).
    void addRun(int first, int last);
    std::span<const int> points() const { return {m_hull, m_size}; }

private:
    const TerrainPath& m_terrain;
    double m_halfCurvature_perm;
    std::unique_ptr<int[]> m_ownHull;
    std::unique_ptr<double[]> m_ownHullX_m;
    std::unique_ptr<double[]> m_ownHullHeight_m;
    int* m_hull;             // vertices 0..m_size-1, by point index
    double* m_hullX_m;       // each vertex's distance from point 0 (index times spacing)
    double* m_hullHeight_m;  // each vertex's height less the bulge
    std::size_t m_size = 0;
};

struct Horizons {
    double angle_rad[2] = {};      // elevation of the horizon ray at ends A and B
    double distance_m[2] = {};     // distance of each end's horizon
    bool lineOfSight = true;       // no terrain point rises above the ray between the antennas
};

// Horizons of the path 0..m with the given antennas, under effective earth curvature gamma_e;
// candidates: the hull of points 1..m-1.
Horizons findHorizons(const TerrainPath& terrain, int m, AntennaHeights antennas, double earthCurvature_perm,
                      std::span<const int> candidates);

} // namespace vltdlx32::itm
