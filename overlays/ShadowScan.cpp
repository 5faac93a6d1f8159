#include "overlays/ShadowScan.h"

#include "terrain/MapRecords.h"

#include <cstring>

#include <emmintrin.h>
#include <immintrin.h>

namespace overlays::shadowscan {
namespace {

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

} // namespace

std::size_t ScanBlockFourLanes(double& top, std::uint32_t* shadowedSample, const AlongLine& along,
                               const std::int16_t* cells, std::size_t block, std::size_t samples,
                               const SweepConstants& c) {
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

// The same scan eight samples at a time. The helpers are written out here
// rather than shared, since the four-lane ones are built for SSE2 only.
__attribute__((target("avx2"))) std::size_t ScanBlockEightLanes(double& top, std::uint32_t* shadowedSample,
                                                                const AlongLine& along, const std::int16_t* cells,
                                                                std::size_t block, std::size_t samples,
                                                                const SweepConstants& c) {
    double highest = top;
    std::size_t shadows = 0;
    const __m256d vc = _mm256_set1_pd(c.vc), vs = _mm256_set1_pd(c.vs), rows = _mm256_set1_pd(double(c.R));
    const __m256d halfC = _mm256_set1_pd(c.halfC), halfR = _mm256_set1_pd(c.halfR);
    const __m256d k = _mm256_set1_pd(c.k), ce = _mm256_set1_pd(c.ce);
    const __m256i lastRowCell = _mm256_set1_epi32(c.R - 1), lastColumnCell = _mm256_set1_epi32(c.C - 1);
    const __m256i columnsAndOne = _mm256_set1_epi32(int(c.columns) | 1 << 16);
    const __m256i laneIndex = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const std::int16_t* const northCells = cells + c.columns;   // one row up
    const __m256 one = _mm256_set1_ps(1.0f);
    for (std::size_t n = 0; n < samples; n += 8) {
        const double* const xs = along.x.data() + block + n;
        const double* const ys = along.y.data() + block + n;
        const double* const hs = along.h.data() + block + n;
        const __m256d x0 = _mm256_sub_pd(_mm256_loadu_pd(xs), vc), x1 = _mm256_sub_pd(_mm256_loadu_pd(xs + 4), vc);
        const __m256d y0 = _mm256_sub_pd(_mm256_loadu_pd(ys), vs), y1 = _mm256_sub_pd(_mm256_loadu_pd(ys + 4), vs);
        const __m256 xf = _mm256_set_m128(_mm256_cvtpd_ps(x1), _mm256_cvtpd_ps(x0));
        const __m256 r = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_sub_pd(rows, y1)),
                                         _mm256_cvtpd_ps(_mm256_sub_pd(rows, y0)));
        __m256i i = _mm256_cvttps_epi32(xf), j = _mm256_cvttps_epi32(r);
        __m256 fx = _mm256_sub_ps(xf, _mm256_cvtepi32_ps(i)), fy = _mm256_sub_ps(r, _mm256_cvtepi32_ps(j));
        const __m256i northEdge = _mm256_cmpgt_epi32(j, lastRowCell);
        const __m256i eastEdge = _mm256_cmpgt_epi32(i, lastColumnCell);
        if (!_mm256_testz_si256(_mm256_or_si256(northEdge, eastEdge), _mm256_or_si256(northEdge, eastEdge))) {
            j = _mm256_blendv_epi8(j, lastRowCell, northEdge);
            fy = _mm256_blendv_ps(fy, one, _mm256_castsi256_ps(northEdge));
            i = _mm256_blendv_epi8(i, lastColumnCell, eastEdge);
            fx = _mm256_blendv_ps(fx, one, _mm256_castsi256_ps(eastEdge));
        }
        // Lanes past the last sample read the first cell instead.
        const __m256i inBlock = _mm256_cmpgt_epi32(_mm256_set1_epi32(int(samples - n)), laneIndex);
        alignas(32) std::uint32_t corner[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(corner),
                           _mm256_and_si256(_mm256_madd_epi16(_mm256_or_si256(j, _mm256_slli_epi32(i, 16)),
                                                              columnsAndOne),
                                            inBlock));
        // Loads one by one: a gather instruction is slower on processors
        // with the microcode that guards it.
        const __m256i south = _mm256_setr_epi32(
            CornerPair(cells, corner[0]), CornerPair(cells, corner[1]), CornerPair(cells, corner[2]),
            CornerPair(cells, corner[3]), CornerPair(cells, corner[4]), CornerPair(cells, corner[5]),
            CornerPair(cells, corner[6]), CornerPair(cells, corner[7]));
        const __m256i north = _mm256_setr_epi32(
            CornerPair(northCells, corner[0]), CornerPair(northCells, corner[1]), CornerPair(northCells, corner[2]),
            CornerPair(northCells, corner[3]), CornerPair(northCells, corner[4]), CornerPair(northCells, corner[5]),
            CornerPair(northCells, corner[6]), CornerPair(northCells, corner[7]));
        const __m256 z00 = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(south, 16), 16));
        const __m256 z10 = _mm256_cvtepi32_ps(_mm256_srai_epi32(south, 16));
        const __m256 z01 = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(north, 16), 16));
        const __m256 z11 = _mm256_cvtepi32_ps(_mm256_srai_epi32(north, 16));
        const __m256 gx = _mm256_sub_ps(one, fx), gy = _mm256_sub_ps(one, fy);
        const __m256 zf =
            _mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(gx, z00), _mm256_mul_ps(fx, z10)), gy),
                          _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(gx, z01), _mm256_mul_ps(fx, z11)), fy));
        const __m256d z[2] = {_mm256_cvtps_pd(_mm256_castps256_ps128(zf)),
                              _mm256_cvtps_pd(_mm256_extractf128_ps(zf, 1))};
        const __m256d xx[2] = {x0, x1}, yy[2] = {y0, y1};
        __m256d height[2];
        for (int half = 0; half < 2; ++half) {
            const __m256d dy = _mm256_sub_pd(yy[half], halfR), dx = _mm256_sub_pd(xx[half], halfC);
            const __m256d drop = _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(dy, dy), _mm256_mul_pd(dx, dx)), k);
            height[half] =
                _mm256_add_pd(_mm256_loadu_pd(hs + 4 * half), _mm256_mul_pd(_mm256_sub_pd(z[half], drop), ce));
        }
        alignas(32) double heights[8];
        _mm256_store_pd(heights, height[0]);
        _mm256_store_pd(heights + 4, height[1]);
        // The scan stays one by one: a sample's answer hangs on the one before.
        const std::size_t lanes = samples - n < 8 ? samples - n : 8;
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            if (heights[lane] < highest)
                shadowedSample[shadows++] = std::uint32_t(n + lane);
            else
                highest = heights[lane];
        }
    }
    top = highest;
    return shadows;
}

bool HaveEightLanes() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

} // namespace overlays::shadowscan
