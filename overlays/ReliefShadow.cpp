#include "overlays/ReliefShadow.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pictures {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943278;
// Mean earth radius of the program's distances, km; with the cell size in
// metres it gives the drop in metres per squared cell.
constexpr double kEarthRadius_km = 6367.0;
// Sweep lines and samples along them, in cells: each cell is met about twice.
constexpr double kSweepStep = 0.707;
// Below every light line a sample can have.
constexpr double kNoLightLine = -100000000.0;

} // namespace

double ShadowCellSize_m(double size_km, int lastRow) { return lastRow > 0 ? size_km * 1000.0 / lastRow : 0.0; }

double ShadowBrightness(double reduction_pct) {
    if (!(reduction_pct == reduction_pct)) return 1.0;   // not a number: no darkening
    return std::max(0.0, std::min(100.0, 100.0 - reduction_pct)) / 100.0;
}

ShadowMask ComputeShadowMask(const terrain::ElevationGrid& grid, const ShadowLight& light,
                             const std::function<bool(double fraction)>& lineDone) {
    ShadowMask mask;
    mask.columns = grid.columns();
    mask.rows = grid.rows();
    mask.shadowed.assign(std::size_t(mask.columns) * std::size_t(mask.rows), 0);
    const int C = grid.lastColumn(), R = grid.lastRow();
    if (C < 1 || R < 1) return mask;   // no cell between four grid points
    const double sa = std::sin(light.azimuth_deg * kRadiansPerDegree);
    const double ca = std::cos(light.azimuth_deg * kRadiansPerDegree);
    const double se = std::sin(light.elevation_deg * kRadiansPerDegree);
    const double ce = std::cos(light.elevation_deg * kRadiansPerDegree);
    const double m = light.cellSize_m;
    const double k = m * m / kEarthRadius_km / 1000.0;

    // The rotated frame: u along the light's travel, v across it.
    double minU = 0, maxU = 0, minV = 0, maxV = 0;
    for (const auto& [x, y] : std::array<std::pair<double, double>, 3>{{{double(C), 0.0}, {double(C), double(R)}, {0.0, double(R)}}}) {
        const double u = -x * sa + y * ca, v = -x * ca - y * sa;
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
    const double halfC = C / 2.0, halfR = R / 2.0;
    const double spanV = maxV - minV;
    for (double v = minV - 1; v <= maxV + 1; v += kSweepStep) {
        double top = kNoLightLine;
        for (double u = minU - 1; u <= maxU + 1; u += kSweepStep) {
            const double x = -u * sa - v * ca, y = u * ca - v * sa;
            if (!(x >= 0 && x < C && y >= 0 && y < R)) continue;
            // Bilinear elevation at grid column x, grid row r (from the south).
            const float r = float(R - y);
            const float xf = float(x);
            int i = int(xf), j = int(r);
            float fx = xf - float(i), fy = r - float(j);
            // A sample on the north edge (r = R) has no row above it: the
            // last cell's top edge gives the same value.
            if (j >= R) {
                j = R - 1;
                fy = 1.0f;
            }
            if (i >= C) {
                i = C - 1;
                fx = 1.0f;
            }
            const float z00 = grid(i, j), z10 = grid(i + 1, j), z01 = grid(i, j + 1), z11 = grid(i + 1, j + 1);
            double z = ((1 - fx) * z00 + fx * z10) * (1 - fy) + ((1 - fx) * z01 + fx * z11) * fy;
            z -= ((y - halfR) * (y - halfR) + (x - halfC) * (x - halfC)) * k;   // earth curvature from the centre
            const double h = u * se * m + z * ce;   // position across the light rays
            if (h < top) {
                const int px = int(std::nearbyint(x)), py = int(std::nearbyint(y));
                mask.shadowed[std::size_t(py) * std::size_t(mask.columns) + std::size_t(px)] = 1;
            } else {
                top = h;
            }
        }
        if (lineDone && !lineDone(spanV > 0 ? (v - minV) / spanV : 1.0)) {
            mask.stopped = true;
            return mask;
        }
    }
    return mask;
}

bool DarkenShadows(const ShadowMask& mask, double brightness, PixelArray& pixels, const TerrainProgress& rowDone) {
    std::array<std::uint8_t, 256> dark{};
    for (int b = 0; b < 256; ++b) dark[std::size_t(b)] = std::uint8_t(std::nearbyint(b * brightness));
    for (int y = 0; y < mask.rows; ++y) {
        if (y < pixels.height()) {
            const int columns = std::min(mask.columns, pixels.width());
            for (int x = 0; x < columns; ++x) {
                if (!mask.at(x, y)) continue;
                std::uint32_t& p = PixelAt(pixels, x, y);
                p = (p & 0xFF000000u) | std::uint32_t(dark[(p >> 16) & 0xFF]) << 16 |
                    std::uint32_t(dark[(p >> 8) & 0xFF]) << 8 | dark[p & 0xFF];
            }
        }
        if (rowDone && !rowDone(y)) return false;
    }
    return true;
}

} // namespace pictures
