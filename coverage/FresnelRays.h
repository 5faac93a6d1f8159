#pragma once
// The rays of a Fresnel clearance plot: from the centre unit's antenna
// straight across the map to every point of a ring one cell inside the
// picture's edge, deciding each cell once by the worst clearance of the
// first Fresnel zone along its ray, and painting the cells whose worst
// clearance lies in the chosen band.
//
// Pixel (x, y) of the map picture lies on grid cell (x, H - y), W and H being
// the grid's last column and row index. Pixels, and the decision of each
// cell, are indexed (x + 1, y + 1).
#include "antenna/AntennaAiming.h"
#include "pictures/PixelArray.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace coverage {

// k of the effective earth radius: EffectiveEarthFactor (antenna/AntennaAiming.h).
// The first Fresnel zone radius in metres at d1, d2 km from the ends of a
// path of d1 + d2 km at f GHz: 17.3 sqrt(d1 d2 / (f (d1 + d2))).
double FirstFresnelRadius_m(double d1_km, double d2_km, double frequency_GHz);

struct FresnelRayInputs {
    int lastColumn = 0;          // W
    int lastRow = 0;             // H
    double centreX = 0;          // the centre on the picture, pixels
    double centreY = 0;
    double transmitterTop_m = 0; // ground elevation of the centre + its antenna height
    double receiverHeight_m = 0; // the mobile's antenna height above the ground of each cell
    double frequency_GHz = 1;
    double earthFactor = 4.0 / 3.0;
    double cellSize_km = 0.1;    // north-south size of the map / H
    double minDistance_km = 0.001;
    double maxDistance_km = 1000;
    double minAzimuth_deg = 0;
    double maxAzimuth_deg = 360;
    double minRatio = 0.55;
    double maxRatio = 1.05;
    std::int32_t colour = 0;     // red in the low byte
    bool solid = false;          // the pixel takes the colour; else each byte is ANDed
    // Ground elevation at a (fractional) grid point.
    std::function<float(float column, float row)> elevation;
    // Whether the map holds ground data at a grid point (none: everywhere).
    // A ray reads its points as the radio link window reads a profile: a
    // cell standing where there is none is left unpainted (its decision
    // WithoutGround), and a stretch of them inside a ray takes the straight
    // line between the ground either side for the cells beyond.
    std::function<bool(float column, float row)> holdsGround;
};

// True when the ray of bearing az belongs to the sector minAz..maxAz: from
// minAz to maxAz both included, across north (minAz > maxAz) from minAz to
// 360 and from 0 up to maxAz excluded, and no ray at all when they are equal.
bool RayInSector(double azimuth_deg, double minAzimuth_deg, double maxAzimuth_deg);

enum class CellDecision : std::uint8_t { Undecided = 0, Painted = 1, Rejected = 2, WithoutGround = 3 };

class FresnelRays {
public:
    explicit FresnelRays(FresnelRayInputs inputs);

    // The four sides of the ring (top, right, bottom, left), each walked in
    // its order. afterRay(side 1..4, progress) runs after every border point
    // and returns false to stop; afterSide(side) runs after every completed
    // side. Returns false when stopped.
    bool run(PixelArray& pixels, const std::function<bool(int side, double progress)>& afterRay,
             const std::function<void(int side)>& afterSide);

    // The ray toward border point (x, y), deciding and painting its cells.
    void walkRay(PixelArray& pixels, int x, int y);

    CellDecision decision(int column, int row) const;
    // Cells left unpainted because they stand where the map holds no ground.
    std::int64_t cellsWithoutGround() const { return m_cellsWithoutGround; }
    // The worst clearance ratio over the intermediate points of a ray of
    // `a` steps ending at distance d, the profile of the ray in profile();
    // 1e19 without intermediate points.
    double worstRatio(int a, float d_km) const;

private:
    FresnelRayInputs m_in;
    double m_bulge = 0;   // earth bulge coefficient, m per km^2
    std::vector<std::uint8_t> m_decisions;
    std::vector<float> m_profile;
    std::int64_t m_cellsWithoutGround = 0;
};

} // namespace coverage
