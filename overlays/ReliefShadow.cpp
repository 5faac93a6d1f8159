#include "overlays/ReliefShadow.h"

#include "core/NearestWhole.h"
#include "overlays/ShadowScan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace overlays {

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

namespace {

// The samples of one sweep line that fall on the grid: [first, last) of the
// positions along it.
struct InsideSpan {
    std::size_t first = 0, last = 0;
};

// Narrows `span` to the positions n where inside(n) holds. x and y change
// monotonically along a line (rounding keeps the order of u), so each test
// against an edge of the grid is true on a prefix or a suffix of the line
// (or everywhere, or nowhere) and a binary search finds where it turns.
template <class Inside>
void Narrow(InsideSpan& span, std::size_t count, const Inside& inside) {
    const bool atStart = inside(std::size_t(0)), atEnd = inside(count - 1);
    if (atStart == atEnd) {
        if (!atStart) span.last = span.first;
        return;
    }
    std::size_t lo = 0, hi = count - 1;   // inside(lo) == atStart, inside(hi) != atStart
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        (inside(mid) == atStart ? lo : hi) = mid;
    }
    if (atStart)
        span.last = std::min(span.last, hi);
    else
        span.first = std::max(span.first, hi);
    if (span.last < span.first) span.last = span.first;
}

} // namespace

ShadowMask ComputeShadowMask(const terrain::ElevationGrid& grid, const ShadowLight& light,
                             const std::function<bool(double fraction)>& lineDone, ShadowScan scan) {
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
    shadowscan::AlongLine along;
    for (double u = minU - 1; u <= maxU + 1; u += kSweepStep) {
        along.x.push_back(-u * sa);
        along.y.push_back(u * ca);
        along.h.push_back(u * se * m);
    }
    along.count = along.x.size();
    for (std::vector<double>* part : {&along.x, &along.y, &along.h})
        part->resize(along.count + shadowscan::AlongLine::kPadding, 0.0);

    shadowscan::SweepConstants c;
    c.C = C;
    c.R = R;
    c.columns = std::uint32_t(mask.columns);
    c.halfC = C / 2.0;
    c.halfR = R / 2.0;
    c.k = k;
    c.ce = ce;
    const std::int16_t* const cells = grid.cells().data();
    const std::size_t columns = std::size_t(mask.columns);
    std::uint8_t* const shadowed = mask.shadowed.data();
    std::uint32_t shadowedSample[shadowscan::kBlock];
    const shadowscan::ScanBlockFunction scanBlock =
        scan == ShadowScan::Widest && shadowscan::HaveEightLanes() ? shadowscan::ScanBlockEightLanes
                                                                   : shadowscan::ScanBlockFourLanes;
    const double spanV = maxV - minV;
    for (double v = minV - 1; v <= maxV + 1; v += kSweepStep) {
        c.vc = v * ca;
        c.vs = v * sa;
        const double vc = c.vc, vs = c.vs;
        InsideSpan span{0, along.count};
        if (along.count > 0) {
            Narrow(span, along.count, [&](std::size_t n) { return along.x[n] - vc >= 0; });
            Narrow(span, along.count, [&](std::size_t n) { return along.x[n] - vc < C; });
            Narrow(span, along.count, [&](std::size_t n) { return along.y[n] - vs >= 0; });
            Narrow(span, along.count, [&](std::size_t n) { return along.y[n] - vs < R; });
        }
        double top = kNoLightLine;
        for (std::size_t block = span.first; block < span.last; block += shadowscan::kBlock) {
            const std::size_t samples = std::min(shadowscan::kBlock, span.last - block);
            const std::size_t shadows = scanBlock(top, shadowedSample, along, cells, block, samples, c);
            for (std::size_t k = 0; k < shadows; ++k) {
                const std::size_t n = block + shadowedSample[k];
                const double x = along.x[n] - vc, y = along.y[n] - vs;
                shadowed[std::size_t(Near(y)) * columns + std::size_t(Near(x))] = 1;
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
            const std::uint8_t* const row = mask.shadowed.data() + std::size_t(y) * std::size_t(mask.columns);
            for (int x = 0; x < columns; ++x) {
                // Most of a picture is lit: eight lit cells are passed at once.
                std::uint64_t eight;
                if (x + 8 <= columns && (std::memcpy(&eight, row + x, sizeof eight), eight == 0)) {
                    x += 7;
                    continue;
                }
                if (!row[x]) continue;
                std::uint32_t& p = PixelAt(pixels, x, y);
                p = (p & 0xFF000000u) | std::uint32_t(dark[(p >> 16) & 0xFF]) << 16 |
                    std::uint32_t(dark[(p >> 8) & 0xFF]) << 8 | dark[p & 0xFF];
            }
        }
        if (rowDone && !rowDone(y)) return false;
    }
    return true;
}

} // namespace overlays
