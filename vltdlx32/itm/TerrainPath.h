#pragma once
// A terrain profile prepared once for the paths that start at its point 0 and end at any of
// its points m = 1..n (the loss "at every point" of a profile is the loss of each such path).
//
// Every path sees the same surface: the ground at its two ends, where the antennas stand,
// and the ground raised by the clutter at the points between. Running sums of that surface
// let each path take its terrain fits in constant time instead of summing its points again.
#include <memory>
#include <span>
#include <vector>

namespace vltdlx32::itm {

class TerrainPath {
public:
    // ground_m: elevations of points 0..n (n >= 1), spacing_m > 0 between neighbours;
    // clutter_m: empty, or the clutter height added to each point when it lies inside a path.
    // storage: where to keep the surface and its sums, grown as needed and kept by the caller
    // for the next profile (no allocation per call); null: memory of its own.
    TerrainPath(std::span<const double> ground_m, double spacing_m, std::span<const double> clutter_m,
                std::vector<double>* storage = nullptr);

    int intervals() const { return m_intervals; }
    double spacing_m() const { return m_spacing_m; }
    double ground_m(int i) const { return m_ground_m[i]; }

    // The surface at point i on the path that ends at point m (0 <= i <= m).
    double surface_m(int i, int m) const { return i == m ? m_ground_m[i] : m_surface_m[i]; }
    // The surface of a point between the ends of every path that contains it (i >= 1).
    double innerSurface_m(int i) const { return m_surface_m[i]; }
    // The same for all points 0..n at once (point 0 holds its ground).
    const double* innerSurface() const { return m_surface_m; }

    // Sums over points ja..jb (0 <= ja <= jb <= m) of the surface on the path ending at m,
    // plain and weighted by the point index.
    double surfaceSum(int ja, int jb, int m) const;
    double surfaceMoment(int ja, int jb, int m) const;

    // Mean ground elevation of points first..last.
    double meanGround_m(int first, int last) const;

private:
    static double range(const double* running, int ja, int jb);

    int m_intervals;
    double m_spacing_m;
    std::span<const double> m_ground_m;
    std::unique_ptr<double[]> m_storage;
    double* m_surface_m = nullptr;
    double* m_surfaceRunning = nullptr;   // sum of surface over 0..i
    double* m_momentRunning = nullptr;    // sum of i * surface over 0..i
    double* m_groundRunning = nullptr;    // sum of ground over 0..i
};

} // namespace vltdlx32::itm
