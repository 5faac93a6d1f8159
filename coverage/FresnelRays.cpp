// Ray walking of the Fresnel clearance plot. A ray's terrain profile grows
// by one interpolated point per step, and each cell is judged only by the
// first ray that reaches it inside the distance range.
#include "coverage/FresnelRays.h"

#include "coordinates/SphereGeometry.h"
#include "core/GroundBridge.h"
#include "vltdlx32/VectorState.h"

#include <algorithm>
#include <cmath>

namespace coverage {

namespace {

// Larger than any usual maxRatio, so a cell with no point between it and the centre, such as the
// first step of a ray, ends as Rejected.
constexpr double kNoIntermediatePoint = 1e19;
constexpr double kFresnelConstant = 17.3;

} // namespace

// Two halves of 10 km at 1 GHz give 17.3 * sqrt(100 / 20), about 38.7 m. The frequency and the sum
// of the distances must be above zero.
double FirstFresnelRadius_m(double d1_km, double d2_km, double frequency_GHz) {
    return kFresnelConstant * std::sqrt(d1_km * d2_km / (frequency_GHz * (d1_km + d2_km)));
}

// A sector 350 to 10 takes 355 and 5 but not 10, while 10 to 350 takes both of its ends.
bool RayInSector(double az, double minAz, double maxAz) {
    if (minAz < maxAz) return az >= minAz && az <= maxAz;
    if (minAz > maxAz) return az >= minAz || az < maxAz;
    return false;
}

FresnelRays::FresnelRays(FresnelRayInputs inputs) : m_in(std::move(inputs)) {
    // With an earth factor of 4/3 this is 1/17, so the middle of a 20 km path bulges by 10 * 10 /
    // 17, about 5.9 m.
    m_bulge = 1.0 / (12.75 * m_in.earthFactor);
    const int w = std::max(0, m_in.lastColumn) + 1;
    const int h = std::max(0, m_in.lastRow) + 1;
    m_decisions.assign(std::size_t(w) * std::size_t(h), 0);
    const double diagonal = std::sqrt(double(m_in.lastColumn) * m_in.lastColumn + double(m_in.lastRow) * m_in.lastRow);
    // Sized for a ray along the whole diagonal, both end points included; walkRay also caps its
    // steps to this length.
    m_profile.assign(std::size_t(std::nearbyint(diagonal)) + 2, 0.0f);
}

CellDecision FresnelRays::decision(int column, int row) const {
    const int w = m_in.lastColumn + 1;
    if (column < 1 || row < 1 || column > w || row > m_in.lastRow + 1) return CellDecision::Undecided;
    return CellDecision(m_decisions[std::size_t(row - 1) * std::size_t(w) + std::size_t(column - 1)]);
}

// Follows the straight line between the antennas and takes the smallest clearance over terrain
// plus earth bulge, in first-zone radii: 1 is a full radius free, 0 touches the line, and a
// negative value means the ground stands above it. Needs m_profile filled from 0 to a by walkRay,
// with gaps already bridged.
double FresnelRays::worstRatio(int a, float d_km) const {
    double ratio = kNoIntermediatePoint;
    if (a <= 0 || !(d_km > 0)) return ratio;
    const double hT = m_in.transmitterTop_m;
    const double hRx = m_in.receiverHeight_m + m_profile[std::size_t(a)];
    const double slope = (hRx - hT) / a;
    // The part of 1 / radius that is constant along the path; dividing by sqrt(m) at each point
    // completes the formula of FirstFresnelRadius_m.
    const double cF = std::sqrt(m_in.frequency_GHz * d_km) / kFresnelConstant;
    double h = hT;
    float t = 0;
    for (int b = 0; b < a; ++b) {
        if (b > 0) {
            const double m = double(t) * (double(d_km) - double(t));
            if (m > 0) {
                const double r = (h - m_profile[std::size_t(b)] - m * m_bulge) / std::sqrt(m) * cF;
                if (r < ratio) ratio = r;
            }
        }
        h += slope;
        // Summed in single precision exactly as walkRay sums d, so t at point b equals the
        // distance the ray had there.
        t += float(m_in.cellSize_km);
    }
    return ratio;
}

void FresnelRays::walkRay(PixelArray& pixels, int x, int y) {
    const double dx = x - m_in.centreX;
    const double dy = y - m_in.centreY;
    // The length is rounded to whole steps and the direction divided by it, so s steps end on the
    // border point: offsets 30 and 40 give 50 steps of 0.6 and 0.8 pixels.
    const double s = std::nearbyint(std::sqrt(dx * dx + dy * dy));
    if (s <= 0) return;
    const float ux = float(dx / s);
    const float uy = float(dy / s);
    const double maxSteps = m_in.cellSize_km > 0 ? m_in.maxDistance_km / m_in.cellSize_km : s;
    // A ray of 300 steps over cells of 0.1 km with a 20 km maximum stops after 200.
    const int steps = std::min(int(std::nearbyint(std::min(s, maxSteps))), int(m_profile.size()) - 1);
    const int w = m_in.lastColumn + 1;
    const int h = m_in.lastRow + 1;
    const std::uint32_t red = std::uint32_t(m_in.colour & 0xFF);
    const std::uint32_t green = std::uint32_t((m_in.colour >> 8) & 0xFF);
    const std::uint32_t blue = std::uint32_t((m_in.colour >> 16) & 0xFF);
    // The setting has red in its low byte and the pixel has it in the third, so 0x0000FF becomes
    // 0xFF0000.
    const std::uint32_t pixelColour = (red << 16) | (green << 8) | blue;

    float px = float(m_in.centreX);
    float py = float(m_in.centreY);
    float d = 0;
    int lastGround = -1;   // the last point of the ray with ground
    for (int a = 0; a <= steps; ++a) {
        const float column = px, row = float(m_in.lastRow) - py;
        // Read even below the minimum distance, because cells farther out look back over the whole
        // profile.
        m_profile[std::size_t(a)] = m_in.elevation(column, row);
        const bool ground = !m_in.holdsGround || m_in.holdsGround(column, row);
        if (ground) {
            // The points since the last ground take the straight line from
            // it to this one (or this one's ground where the ray began on
            // none), bridged as the window's profile bridges them.
            if (a > lastGround + 1) {
                // With ground at points 4 and 7, points 5 and 6 are refilled at step 7, before
                // worstRatio reads them. Without earlier ground the run starts at index 0.
                const int from = std::max(lastGround, 0);
                BridgeGroundRuns(
                    from, a, [lastGround, a](int i) { return i > lastGround && i < a; },
                    [this](int i) -> float& { return m_profile[std::size_t(i)]; }, [](int i) { return double(i); });
            }
            lastGround = a;
        }
        if (d >= m_in.minDistance_km && d <= m_in.maxDistance_km) {
            const int i = int(std::nearbyint(px)) + 1;
            const int j = int(std::nearbyint(py)) + 1;
            // Pixels outside the grid (a picture larger than the map) are left.
            const bool inside = i >= 1 && j >= 1 && i <= w && j <= h && i <= pixels.width() && j <= pixels.height();
            // The centre's own cell has no path to judge, even when the minimum distance is 0.
            if (d > 0 && inside) {
                std::uint8_t& cell = m_decisions[std::size_t(j - 1) * std::size_t(w) + std::size_t(i - 1)];
                // Rays crowd together near the centre and cross the same cells. A decided cell is
                // neither counted again nor overturned by a later ray.
                if (cell == std::uint8_t(CellDecision::Undecided) && !ground) {
                    // No clearance over ground the map has no data for.
                    cell = std::uint8_t(CellDecision::WithoutGround);
                    ++m_cellsWithoutGround;
                } else if (cell == std::uint8_t(CellDecision::Undecided)) {
                    const double ratio = worstRatio(a, d);
                    if (ratio >= m_in.minRatio && ratio <= m_in.maxRatio) {
                        std::uint32_t& p = pixels(i, j);
                        // Both ways keep the top byte. ANDing a pixel C0C0C0 with colour FFFF00
                        // gives C0C000, so the map stays readable below.
                        if (m_in.solid) p = (p & 0xFF000000u) | pixelColour;
                        else p &= (0xFF000000u | pixelColour);
                        cell = std::uint8_t(CellDecision::Painted);
                    } else {
                        cell = std::uint8_t(CellDecision::Rejected);
                    }
                }
            }
        }
        px += ux;
        py += uy;
        d += float(m_in.cellSize_km);
    }
}

bool FresnelRays::run(PixelArray& pixels, const std::function<bool(int, double)>& afterRay,
                      const std::function<void(int)>& afterSide) {
    const int W = m_in.lastColumn;
    const int H = m_in.lastRow;
    struct Side {
        int points, x0, y0, sx, sy;
    };
    // For W = 10 and H = 8 the top runs x = 1..9 at y = 1 and the right side y = 1..7 at x = 9;
    // the other two run back. Each corner belongs to two sides, and its second ray finds the cells
    // already decided.
    const Side sides[4] = {
        {W - 1, 1, 1, 1, 0},
        {H - 1, W - 1, 1, 0, 1},
        {W - 1, W - 1, H - 1, -1, 0},
        {H - 1, 1, H - 1, 0, -1},
    };
    // The plot starts from the window's handler; after that the progress
    // report after each ray yields through task control, which clears.
    vltdlx32::ClearUpperVectors();
    for (int k = 0; k < 4; ++k) {
        const Side& side = sides[k];
        for (int p = 0; p < side.points; ++p) {
            vltdlx32::ExpectUpperVectorsClear("a ray of the Fresnel clearance plot");
            const int x = side.x0 + p * side.sx;
            const int y = side.y0 + p * side.sy;
            double az = Atan2Deg(x - m_in.centreX, y - m_in.centreY) + 90;
            if (az >= 360) az -= 360;
            // A border point outside the sector is not walked but still reports progress, so the
            // plot can be stopped there too.
            if (RayInSector(az, m_in.minAzimuth_deg, m_in.maxAzimuth_deg)) walkRay(pixels, x, y);
            // Each side adds 1: the fifth of nine points on the third side gives 4 / 8 + 2 = 2.5.
            // The first point of a side of several points gives exactly k, by which
            // DrawFresnelCoverage recognises a new side.
            const double progress = (side.points > 1 ? double(p) / (side.points - 1) : 1.0) + k;
            // Stopping skips afterSide, so the caller must show the unfinished side itself.
            if (afterRay && !afterRay(k + 1, progress)) return false;
        }
        if (afterSide) {
            afterSide(k + 1);
            // The side's rays were just shown on the picture.
            vltdlx32::ClearUpperVectors();
        }
    }
    return true;
}

} // namespace coverage
