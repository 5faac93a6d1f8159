#include "overlays/ReliefShadow.h"

#include "core/NearestWhole.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <emmintrin.h>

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

namespace {

// The parts of a sample's position and light line height that depend only on
// its place u along the sweep line: the same for every line, since every
// line sums its u step by step from the same start. Three zeros pad the end
// so that blocks of four may read past the last sample.
struct AlongLine {
    std::vector<double> x;   // -u sin(azimuth)
    std::vector<double> y;   // u cos(azimuth)
    std::vector<double> h;   // u sin(elevation) cell size
    std::size_t count = 0;
};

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

// Samples go through in blocks, their light line heights four at a time
// (SSE2) and the shadowed ones marked after each block. The arithmetic is
// the sample's own, operation for operation: x and y in double, the bilinear
// in float, curvature and height in double.
constexpr std::size_t kBlock = 128;

struct SweepConstants {
    double vc = 0, vs = 0;   // v cos(azimuth), v sin(azimuth) of the line
    int C = 0, R = 0;        // last column and row
    std::uint32_t columns = 0;
    double halfC = 0, halfR = 0, k = 0, ce = 0;
};

// The two int16 elevations at cells[index] and cells[index + 1] as one
// 32-bit lane.
inline int CornerPair(const std::int16_t* cells, std::uint32_t index) {
    std::int32_t pair;
    std::memcpy(&pair, cells + index, sizeof pair);
    return pair;
}

// The two int16 elevations of four corner pairs as float, the western one
// first.
inline void SplitPairs(__m128i pairs, __m128& west, __m128& east) {
    west = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16));
    east = _mm_cvtepi32_ps(_mm_srai_epi32(pairs, 16));
}

// Light line heights of two samples at (x, y) with bilinear elevations z,
// from their parts along the line hs.
inline __m128d Height(__m128d x, __m128d y, __m128d z, const double* hs, const SweepConstants& c) {
    // Earth curvature from the centre: ((y - R/2)^2 + (x - C/2)^2) k.
    const __m128d dy = _mm_sub_pd(y, _mm_set1_pd(c.halfR)), dx = _mm_sub_pd(x, _mm_set1_pd(c.halfC));
    const __m128d drop = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(dy, dy), _mm_mul_pd(dx, dx)), _mm_set1_pd(c.k));
    // Position across the light rays.
    return _mm_add_pd(_mm_loadu_pd(hs), _mm_mul_pd(_mm_sub_pd(z, drop), _mm_set1_pd(c.ce)));
}

// The light line heights of samples [block, block + samples) of the line,
// all on the grid, and the scan for shadow over them: a sample lower than the
// highest light line before it on its line (top) is in shadow. Returns how
// many are, their places (from block) in shadowedSample.
std::size_t ScanBlock(double& top, std::uint32_t* shadowedSample, const AlongLine& along,
                      const std::int16_t* cells, std::size_t block, std::size_t samples, const SweepConstants& c) {
    double highest = top;   // in a register: no call in the loop
    std::size_t shadows = 0;
    const auto scan = [&](double h, std::size_t n) {
        if (h < highest)
            shadowedSample[shadows++] = std::uint32_t(n);
        else
            highest = h;
    };
    const __m128d vc = _mm_set1_pd(c.vc), vs = _mm_set1_pd(c.vs), rows = _mm_set1_pd(double(c.R));
    const __m128i lastRowCell = _mm_set1_epi32(c.R - 1), lastColumnCell = _mm_set1_epi32(c.C - 1);
    static_assert(terrain::ElevationGrid::kMaxSide < 0x8000);
    const __m128i columnsAndOne = _mm_set1_epi32(int(c.columns) | 1 << 16);
    const std::int16_t* const northCells = cells + c.columns;   // one row up
    const __m128 one = _mm_set1_ps(1.0f);
    for (std::size_t n = 0; n < samples; n += 4) {
        const double* const xs = along.x.data() + block + n;
        const double* const ys = along.y.data() + block + n;
        const double* const hs = along.h.data() + block + n;
        const __m128d x01 = _mm_sub_pd(_mm_loadu_pd(xs), vc), x23 = _mm_sub_pd(_mm_loadu_pd(xs + 2), vc);
        const __m128d y01 = _mm_sub_pd(_mm_loadu_pd(ys), vs), y23 = _mm_sub_pd(_mm_loadu_pd(ys + 2), vs);
        // Bilinear elevation at grid column x, grid row r = R - y (from the
        // south), as float.
        const __m128 xf = _mm_movelh_ps(_mm_cvtpd_ps(x01), _mm_cvtpd_ps(x23));
        const __m128 r = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(rows, y01)), _mm_cvtpd_ps(_mm_sub_pd(rows, y23)));
        __m128i i = _mm_cvttps_epi32(xf), j = _mm_cvttps_epi32(r);
        __m128 fx = _mm_sub_ps(xf, _mm_cvtepi32_ps(i)), fy = _mm_sub_ps(r, _mm_cvtepi32_ps(j));
        // A sample on the north edge (r = R) has no row above it: the last
        // cell's top edge gives the same value. Likewise on the east edge.
        // Only samples on the grid's edges get there.
        const __m128i northEdge = _mm_cmpgt_epi32(j, lastRowCell);
        const __m128i eastEdge = _mm_cmpgt_epi32(i, lastColumnCell);
        if (_mm_movemask_epi8(_mm_or_si128(northEdge, eastEdge)) != 0) {
            j = _mm_or_si128(_mm_and_si128(northEdge, lastRowCell), _mm_andnot_si128(northEdge, j));
            fy = _mm_or_ps(_mm_and_ps(_mm_castsi128_ps(northEdge), one), _mm_andnot_ps(_mm_castsi128_ps(northEdge), fy));
            i = _mm_or_si128(_mm_and_si128(eastEdge, lastColumnCell), _mm_andnot_si128(eastEdge, i));
            fx = _mm_or_ps(_mm_and_ps(_mm_castsi128_ps(eastEdge), one), _mm_andnot_ps(_mm_castsi128_ps(eastEdge), fx));
        }
        // The south-west corners' indices j * columns + i, with one
        // multiply-add of 16-bit halves: j in the low half, i in the high
        // (a grid's sides are below 2^15).
        alignas(16) std::uint32_t corner[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(corner),
                        _mm_madd_epi16(_mm_or_si128(j, _mm_slli_epi32(i, 16)), columnsAndOne));
        // Lanes past the last sample read the first cell instead.
        for (std::size_t lane = samples - n; lane < 4; ++lane) corner[lane] = 0;
        const __m128i south = _mm_setr_epi32(CornerPair(cells, corner[0]), CornerPair(cells, corner[1]),
                                             CornerPair(cells, corner[2]), CornerPair(cells, corner[3]));
        const __m128i north = _mm_setr_epi32(CornerPair(northCells, corner[0]), CornerPair(northCells, corner[1]),
                                             CornerPair(northCells, corner[2]), CornerPair(northCells, corner[3]));
        __m128 z00, z10, z01, z11;
        SplitPairs(south, z00, z10);
        SplitPairs(north, z01, z11);
        const __m128 gx = _mm_sub_ps(one, fx), gy = _mm_sub_ps(one, fy);
        // ((1 - fx) z00 + fx z10) (1 - fy) + ((1 - fx) z01 + fx z11) fy
        const __m128 zf = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(gx, z00), _mm_mul_ps(fx, z10)), gy),
                                     _mm_mul_ps(_mm_add_ps(_mm_mul_ps(gx, z01), _mm_mul_ps(fx, z11)), fy));
        const __m128d h01 = Height(x01, y01, _mm_cvtps_pd(zf), hs, c);
        const __m128d h23 = Height(x23, y23, _mm_cvtps_pd(_mm_movehl_ps(zf, zf)), hs + 2, c);
        scan(_mm_cvtsd_f64(h01), n);
        if (samples - n >= 4) {
            scan(_mm_cvtsd_f64(_mm_unpackhi_pd(h01, h01)), n + 1);
            scan(_mm_cvtsd_f64(h23), n + 2);
            scan(_mm_cvtsd_f64(_mm_unpackhi_pd(h23, h23)), n + 3);
        } else {
            const std::size_t lanes = samples - n;
            if (lanes > 1) scan(_mm_cvtsd_f64(_mm_unpackhi_pd(h01, h01)), n + 1);
            if (lanes > 2) scan(_mm_cvtsd_f64(h23), n + 2);
        }
    }
    top = highest;
    return shadows;
}

} // namespace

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
    AlongLine along;
    for (double u = minU - 1; u <= maxU + 1; u += kSweepStep) {
        along.x.push_back(-u * sa);
        along.y.push_back(u * ca);
        along.h.push_back(u * se * m);
    }
    along.count = along.x.size();
    for (std::vector<double>* part : {&along.x, &along.y, &along.h}) part->resize(along.count + 3, 0.0);

    SweepConstants c;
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
    std::uint32_t shadowedSample[kBlock];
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
        for (std::size_t block = span.first; block < span.last; block += kBlock) {
            const std::size_t samples = std::min(kBlock, span.last - block);
            const std::size_t shadows = ScanBlock(top, shadowedSample, along, cells, block, samples, c);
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

} // namespace pictures
