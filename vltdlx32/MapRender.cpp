// The 2D map renderer: colours, relief and contours of every cell.
#include "vltdlx32/MapRender.h"
#include "vltdlx32/VectorState.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <emmintrin.h>
#ifdef __linux__
#include <sched.h>
#endif

namespace vltdlx32 {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadPerDeg = kPi / 180.0;
// The colour table holds the valid elevations and, first, one black entry
// for every no-data value (held at kNoDataIndex_m).
constexpr int kNoDataIndex_m = kLowestValidElevation_m - 1;
constexpr int kLutOffset = -kNoDataIndex_m;
constexpr int kLutSize = std::numeric_limits<std::int16_t>::max() + kLutOffset + 1;

// Brightness: percent to the factor the elevation legend uses as well.
constexpr double kBrightnessPerPercent = 1.2 / 100.0;
constexpr double kLowestBrightness = 0.4;
constexpr double kHighestBrightness = 1.0;

// Contour intervals of the contour bits and how dark their lines are.
constexpr int kContourBit10m = 1;
constexpr int kContourBit100m = 2;
constexpr int kContourBit500m = 4;
constexpr int kContourBitInterval = 8;
constexpr float kMinorContourFactor = 0.75f;
constexpr float kMajorContourFactor = 0.55f;
constexpr float kIndexContourFactor = 0.4f;
constexpr float kChosenContourFactor = 0.5f;
constexpr float kWidestContourInterval_m = 65536.0f;

// Hypsometric tints of the coloured slope modes: elevation and colour. The
// relative mode spreads the same stops over minx..maxx.
struct TintStop {
    double elevation_m;
    Rgb8 colour;
};
constexpr std::array<TintStop, 7> kTints{{
    {0, {88, 150, 80}},        // lowland green
    {200, {140, 185, 95}},
    {500, {215, 210, 130}},    // hills, straw
    {1000, {205, 165, 100}},
    {2000, {160, 110, 70}},    // mountains, brown
    {3000, {140, 120, 110}},   // rock
    {4500, {245, 245, 245}},   // snow
}};
constexpr Rgb8 kWaterTint{100, 150, 205};

// X-ray: contrast (percent) that leaves the elevation ramp as it is.
constexpr double kXrayNeutralContrast = 30.0;

Rgb8 mix(const Rgb8& a, const Rgb8& b, double t) {
    auto one = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (double(y) - x) * t));
    };
    return {one(a.r, b.r), one(a.g, b.g), one(a.b, b.b)};
}

Rgb8 tintAt(double elevation_m) {
    if (elevation_m <= kTints.front().elevation_m) return kTints.front().colour;
    for (std::size_t i = 1; i < kTints.size(); ++i) {
        if (elevation_m < kTints[i].elevation_m) {
            const double t = (elevation_m - kTints[i - 1].elevation_m) /
                             (kTints[i].elevation_m - kTints[i - 1].elevation_m);
            return mix(kTints[i - 1].colour, kTints[i].colour, t);
        }
    }
    return kTints.back().colour;
}

std::uint8_t clampByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<std::uint8_t>(v + 0.5f);
}

// ---- The inside of the grid, eight cells at a time with SSE2 ----
//
// The float operations below are the ones of shadeFrom and clampByte, in the
// same order and on the same IEEE single-precision values, so the pixels are
// the same to the bit; the integer sums are exact either way.

// Cells per group of the vector loops, and per run of a row whose factors
// are kept on the stack between the two passes.
constexpr int kInsideGroup = 8;
constexpr int kInsideRun = 256;
static_assert(kInsideRun % kInsideGroup == 0);

// The lamp of shadeFrom in every lane.
struct Lamp {
    __m128 inv8CellSize, lightEast, lightNorth, gain;
};

// Eight cells and their eight neighbours each, north row first.
struct Around8 {
    __m128i centre, nw, n, ne, w, e, sw, s, se;
};

__m128i load8(const std::int16_t* cells) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells)); }

// A neighbour, or the centre where the neighbour has no data, as in cell().
inline __m128i orCentre(__m128i neighbour, __m128i centre, __m128i lowestValid) {
    const __m128i noData = _mm_cmplt_epi16(neighbour, lowestValid);
    return _mm_or_si128(_mm_and_si128(noData, centre), _mm_andnot_si128(noData, neighbour));
}

// No-data neighbours count as the centre. Most groups have none: one test
// over every cell read (nw and ne cover the north row from x - 1 to x + 8,
// and so on) spares the eight replacements.
inline void replaceNoData(Around8& c) {
    const __m128i lowestValid = _mm_set1_epi16(std::int16_t(kLowestValidElevation_m));
    const __m128i lowest = _mm_min_epi16(_mm_min_epi16(_mm_min_epi16(c.nw, c.ne), _mm_min_epi16(c.w, c.e)),
                                         _mm_min_epi16(c.sw, c.se));
    if (_mm_movemask_epi8(_mm_cmplt_epi16(lowest, lowestValid)) == 0) return;
    c.nw = orCentre(c.nw, c.centre, lowestValid);
    c.n = orCentre(c.n, c.centre, lowestValid);
    c.ne = orCentre(c.ne, c.centre, lowestValid);
    c.w = orCentre(c.w, c.centre, lowestValid);
    c.e = orCentre(c.e, c.centre, lowestValid);
    c.sw = orCentre(c.sw, c.centre, lowestValid);
    c.s = orCentre(c.s, c.centre, lowestValid);
    c.se = orCentre(c.se, c.centre, lowestValid);
}

// a - b (k: pairs 1, -1) or 2 (a - b) (k: 2, -2) for four cells as 32-bit
// integers: 16-bit elevations would overflow in the sums.
__m128i differenceLow(__m128i a, __m128i b, __m128i k) { return _mm_madd_epi16(_mm_unpacklo_epi16(a, b), k); }
__m128i differenceHigh(__m128i a, __m128i b, __m128i k) { return _mm_madd_epi16(_mm_unpackhi_epi16(a, b), k); }

// shadeFrom for four cells from Horn's sums dEast and dNorth.
[[gnu::always_inline]] inline __m128 shade4(__m128i dEast, __m128i dNorth, const Lamp& lamp) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 p = _mm_mul_ps(_mm_cvtepi32_ps(dEast), lamp.inv8CellSize);
    const __m128 q = _mm_mul_ps(_mm_cvtepi32_ps(dNorth), lamp.inv8CellSize);
    const __m128 lit = _mm_sub_ps(_mm_sub_ps(one, _mm_mul_ps(lamp.lightEast, p)), _mm_mul_ps(lamp.lightNorth, q));
    const __m128 norm = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(one, _mm_mul_ps(p, p)), _mm_mul_ps(q, q)));
    // max(0, light) answers light when it is not below 0, NaN included,
    // as std::max(light, 0.0f) does.
    const __m128 light = _mm_max_ps(_mm_setzero_ps(), _mm_div_ps(lit, norm));
    const __m128 shade = _mm_add_ps(one, _mm_mul_ps(lamp.gain, _mm_sub_ps(light, one)));
    const __m128 level = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_or_si128(dEast, dNorth), _mm_setzero_si128()));
    return _mm_or_ps(_mm_and_ps(level, one), _mm_andnot_ps(level, shade));
}

// shadeFrom for eight cells: the first four in lo, the others in hi.
inline void shade8(const Around8& c, const Lamp& lamp, __m128& lo, __m128& hi) {
    const __m128i k1 = _mm_set1_epi32(int(0xFFFF0001u));   // 16-bit pairs 1, -1
    const __m128i k2 = _mm_set1_epi32(int(0xFFFE0002u));   // 2, -2
    // Horn's estimate: dEast = (ne - nw) + (se - sw) + 2 (e - w),
    // dNorth = (nw - sw) + (ne - se) + 2 (n - s).
    const __m128i eastLo = _mm_add_epi32(_mm_add_epi32(differenceLow(c.ne, c.nw, k1), differenceLow(c.se, c.sw, k1)),
                                         differenceLow(c.e, c.w, k2));
    const __m128i northLo = _mm_add_epi32(
        _mm_add_epi32(differenceLow(c.nw, c.sw, k1), differenceLow(c.ne, c.se, k1)), differenceLow(c.n, c.s, k2));
    const __m128i eastHi = _mm_add_epi32(
        _mm_add_epi32(differenceHigh(c.ne, c.nw, k1), differenceHigh(c.se, c.sw, k1)), differenceHigh(c.e, c.w, k2));
    const __m128i northHi = _mm_add_epi32(
        _mm_add_epi32(differenceHigh(c.nw, c.sw, k1), differenceHigh(c.ne, c.se, k1)), differenceHigh(c.n, c.s, k2));
    lo = shade4(eastLo, northLo, lamp);
    hi = shade4(eastHi, northHi, lamp);
}

// clampByte(base * f) for blue, green, red (and the unused lane) of one
// pixel as 32-bit integers. The packs that follow hold them in 0..255:
// below 0 (and NaN, whose conversion gives the lowest integer) goes to 0 as
// !(v > 0) does; min(255, v) keeps NaN and keeps large values from
// overflowing the conversion.
__m128i pixelOf(const float* baseBgr, __m128 f) {
    const __m128 v = _mm_mul_ps(_mm_load_ps(baseBgr), f);
    return _mm_cvttps_epi32(_mm_add_ps(_mm_min_ps(_mm_set1_ps(255.0f), v), _mm_set1_ps(0.5f)));
}

// Writes a pixel's blue, green, red and one byte more, which the next
// pixel's store overwrites.
void storePixel(std::uint8_t* bgr, __m128i bytes) {
    const int v = _mm_cvtsi128_si32(bytes);
    std::memcpy(bgr, &v, sizeof v);
}

// Floor division: the band of an elevation for a contour interval.
int band(int elevation_m, int interval_m) {
    const int q = elevation_m / interval_m;
    return (elevation_m % interval_m != 0 && elevation_m < 0) ? q - 1 : q;
}

} // namespace

MapRenderer::MapRenderer(const MapRenderInput& in) : m_in(in) {
    const vlt_map_header& h = in.header;
    const double brightness =
        std::clamp(double(h.bri) * kBrightnessPerPercent, kLowestBrightness, kHighestBrightness);
    m_brightness = float(brightness);
    m_relief = !(h.Mapmode == 3 || h.Mapmode == 4);
    m_gain = float(std::max(0.0, double(h.con)) / kContrastPerGain);

    // Lamp: L = (cos z - sin z (sin az p + cos az q)) / sqrt(1 + p^2 + q^2),
    // z the lamp's zenith angle, p and q the slopes up to the east and north.
    // Dividing by L_flat = cos z leaves a0 = 1.
    const double zenith_rad = (90.0 - kLightElevation_deg) * kRadPerDeg;
    const double azimuth_rad = double(h.light) * kRadPerDeg;
    const double tanZenith = std::tan(zenith_rad);
    m_lightEast = float(tanZenith * std::sin(azimuth_rad));
    m_lightNorth = float(tanZenith * std::cos(azimuth_rad));

    const double size_m = double(h.size) * 1000.0;
    double cell_m = in.rows > 1 && size_m > 0 ? size_m / (in.rows - 1) : kFallbackCellSize_m;
    if (!(cell_m > 0) || !std::isfinite(cell_m)) cell_m = kFallbackCellSize_m;
    m_inv8CellSize = float(1.0 / (8.0 * cell_m));

    if (h.c1 & kContourBit10m) m_contours.push_back({10, kMinorContourFactor});
    if (h.c1 & kContourBit100m) m_contours.push_back({100, kMajorContourFactor});
    if (h.c1 & kContourBit500m) m_contours.push_back({500, kIndexContourFactor});
    // Every interval wider than the span of 16-bit elevations draws the same
    // lines (at 0 m); held there, an infinite or huge one cannot wrap to 0.
    if ((h.c1 & kContourBitInterval) && in.contourInterval_m >= 1.0f)
        m_contours.push_back(
            {int(std::lround(std::min(in.contourInterval_m, kWidestContourInterval_m))), kChosenContourFactor});
    if (!m_contours.empty()) {
        // Lanes of no contour, and the no-data entry: no neighbour lies below.
        std::array<std::int16_t, kMaxContours> never;
        never.fill(std::numeric_limits<std::int16_t>::min());
        m_bandFloors.assign(kLutSize, never);
        for (int i = 1; i < kLutSize; ++i)
            for (std::size_t k = 0; k < m_contours.size(); ++k) {
                const int interval_m = m_contours[k].interval_m;
                const int floor_m = band(i - kLutOffset, interval_m) * interval_m;
                // A floor below any valid elevation: no neighbour lies under it.
                m_bandFloors[std::size_t(i)][k] = std::int16_t(std::max(floor_m, kNoDataIndex_m));
            }
        // Contour k owns bits 2k and 2k + 1 of a byte mask of crossed contours.
        for (std::size_t mask = 0; mask < m_crossingFactor.size(); ++mask) {
            float factor = 1.0f;
            for (std::size_t k = 0; k < m_contours.size(); ++k)
                if (mask & (std::size_t(1) << (2 * k))) factor = std::min(factor, m_contours[k].factor);
            m_crossingFactor[mask] = factor;
        }
    }

    static_assert(kNoDataColour == Rgb8{}, "the table's no-data entries are black");
    m_lut.resize(kLutSize);
    for (int i = 1; i < kLutSize; ++i) {   // 0: no data, black
        const Rgb8 c = baseColour(i - kLutOffset);
        m_lut[std::size_t(i)] = {float(c.b * brightness), float(c.g * brightness), float(c.r * brightness), 0.0f};
    }
}

Rgb8 MapRenderer::baseColour(int e) const {
    const vlt_map_header& h = m_in.header;
    const double lo = h.minx;
    const double hi = h.maxx > h.minx ? double(h.maxx) : lo + 1.0;
    switch (h.Mapmode) {
    case 1: return e <= 0 ? kWaterTint : tintAt(e);
    case 2: return tintAt((e - lo) / (hi - lo) * kTints.back().elevation_m);
    case 3:
    case 4: {
        double t = std::clamp((e - lo) / (hi - lo), 0.0, 1.0);
        if (h.Mapmode == 4) t = 1.0 - t;
        const double stretch = std::max(0.0, double(h.con)) / kXrayNeutralContrast;
        t = std::clamp(0.5 + (t - 0.5) * stretch, 0.0, 1.0);
        const auto v = static_cast<std::uint8_t>(std::lround(255.0 * t));
        return {v, v, v};
    }
    case 5: {
        const auto& th = m_in.thresholds;
        const auto& c = m_in.colours;
        if (e < th[0]) return c[0];
        for (int i = 1; i < kElevationThresholds; ++i) {
            if (e < th[i]) {
                if (!m_in.smooth || th[i] <= th[i - 1]) return c[i];
                return mix(c[i], c[i + 1], double(e - th[i - 1]) / double(th[i] - th[i - 1]));
            }
        }
        return c[kElevationColours - 1];
    }
    default: return {255, 255, 255};
    }
}

int MapRenderer::cell(int column, int row, int centre_m) const {
    column = std::clamp(column, 0, m_in.columns - 1);
    row = std::clamp(row, 0, m_in.rows - 1);
    const int v = m_in.cells[std::size_t(row) * std::size_t(m_in.columns) + std::size_t(column)];
    return v < kLowestValidElevation_m ? centre_m : v;
}

float MapRenderer::shadeAt(int x, int y, int e) const {
    // Row y + 1 lies north of row y.
    return shadeFrom({cell(x - 1, y + 1, e), cell(x, y + 1, e), cell(x + 1, y + 1, e), cell(x - 1, y, e),
                      cell(x + 1, y, e), cell(x - 1, y - 1, e), cell(x, y - 1, e), cell(x + 1, y - 1, e)});
}

float MapRenderer::shadeFrom(const Neighbours& c) const {
    // Horn's estimate.
    const int dEast = (c.ne + 2 * c.e + c.se) - (c.nw + 2 * c.w + c.sw);
    const int dNorth = (c.nw + 2 * c.n + c.ne) - (c.sw + 2 * c.s + c.se);
    if (dEast == 0 && dNorth == 0) return 1.0f;   // level ground: exactly its base colour
    const float p = float(dEast) * m_inv8CellSize;
    const float q = float(dNorth) * m_inv8CellSize;
    float light = (1.0f - m_lightEast * p - m_lightNorth * q) / std::sqrt(1.0f + p * p + q * q);
    light = std::max(light, 0.0f);   // facing away from the lamp: in shadow
    return 1.0f + m_gain * (light - 1.0f);
}

float MapRenderer::contourFactor(int x, int y, int e) const {
    if (m_contours.empty()) return 1.0f;
    return contourFrom(std::min({cell(x - 1, y, e), cell(x + 1, y, e), cell(x, y - 1, e), cell(x, y + 1, e)}), e);
}

float MapRenderer::contourFrom(int lowest, int e) const {
    float factor = 1.0f;
    if (lowest >= e) return factor;
    // band(lowest) < band(e) exactly when lowest lies below the floor of e's band.
    const std::array<std::int16_t, kMaxContours>& floors = m_bandFloors[std::size_t(e + kLutOffset)];
    for (std::size_t k = 0; k < m_contours.size(); ++k)
        if (lowest < floors[k]) factor = std::min(factor, m_contours[k].factor);
    return factor;
}

void MapRenderer::renderCell(int x, int y, std::uint8_t* bgr) const {
    const int e = m_in.cells[std::size_t(y) * std::size_t(m_in.columns) + std::size_t(x)];
    if (e < kLowestValidElevation_m) {
        bgr[0] = kNoDataColour.b;
        bgr[1] = kNoDataColour.g;
        bgr[2] = kNoDataColour.r;
        return;
    }
    float f = 1.0f;
    if (m_relief) f = shadeAt(x, y, e);
    f *= contourFactor(x, y, e);
    const BaseBgr& base = m_lut[std::size_t(e + kLutOffset)];
    bgr[0] = clampByte(base.b * f);
    bgr[1] = clampByte(base.g * f);
    bgr[2] = clampByte(base.r * f);
}

void MapRenderer::renderRow(int pictureRow, std::uint8_t* bgr) const {
    const int y = gridRow(pictureRow);
    const int columns = m_in.columns;
    const std::int16_t* line = m_in.cells + std::size_t(y) * std::size_t(columns);
    if (y > 0 && y < m_in.rows - 1 && columns >= kInsideGroup + 2) {
        // The inside of the row first: its pixel stores spill one byte into
        // the next pixel, the last one into the east edge cell.
        renderInside(line - columns, line, line + columns, 1, columns - 1, bgr);
        renderCell(0, y, bgr);
        renderCell(columns - 1, y, bgr + 3 * std::size_t(columns - 1));
        return;
    }
    for (int x = 0; x < columns; ++x) renderCell(x, y, bgr + 3 * std::size_t(x));
}

// Columns first .. end - 1 of a row with rows on both sides and columns on
// both sides of each cell, in runs of up to kInsideRun cells: the relief and
// contour factor of every cell of the run first, then its pixels. Each cell
// gets what renderCell gives it, from the same operations in the same order.
void MapRenderer::renderInside(const std::int16_t* south, const std::int16_t* line, const std::int16_t* north,
                               int first, int end, std::uint8_t* bgr) const {
    const Lamp lamp{_mm_set1_ps(m_inv8CellSize), _mm_set1_ps(m_lightEast), _mm_set1_ps(m_lightNorth),
                    _mm_set1_ps(m_gain)};
    const bool contours = !m_contours.empty();
    const BaseBgr* lut = m_lut.data() + kLutOffset;   // by elevation, from kNoDataIndex_m
    const __m128i noDataIndex = _mm_set1_epi16(std::int16_t(kNoDataIndex_m));
    const __m128 one = _mm_set1_ps(1.0f);
    alignas(16) float factor[kInsideRun];
    alignas(16) std::int16_t index[kInsideRun];   // the elevations, no data at kNoDataIndex_m
    alignas(16) std::int16_t lowest[kInsideRun];
    for (int next = first; next < end;) {
        const int runEnd = std::min(next + kInsideRun, end);
        // A run shorter than a group starts earlier and repeats a few cells.
        const int runStart = std::min(next, runEnd - kInsideGroup);
        const int cells = runEnd - runStart;
        for (int i = 0; i < cells; i += kInsideGroup) {
            // The last group ends with the run, overlapping the one before.
            const int at = std::min(i, cells - kInsideGroup);
            const int x = runStart + at;
            Around8 c{load8(line + x),      load8(north + x - 1), load8(north + x), load8(north + x + 1),
                      load8(line + x - 1), load8(line + x + 1),  load8(south + x - 1), load8(south + x),
                      load8(south + x + 1)};
            _mm_storeu_si128(reinterpret_cast<__m128i*>(index + at), _mm_max_epi16(c.centre, noDataIndex));
            replaceNoData(c);
            if (m_relief) {
                __m128 lo, hi;
                shade8(c, lamp, lo, hi);
                _mm_storeu_ps(factor + at, lo);
                _mm_storeu_ps(factor + at + 4, hi);
            } else {
                _mm_storeu_ps(factor + at, one);
                _mm_storeu_ps(factor + at + 4, one);
            }
            if (contours)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(lowest + at),
                                 _mm_min_epi16(_mm_min_epi16(c.w, c.e), _mm_min_epi16(c.n, c.s)));
        }
        if (contours) {
            // contourFrom for each cell, without a branch on the terrain:
            // the contours whose band floor lies above the lowest neighbour
            // as a mask, and the factor of that set of contours (1 for none,
            // which leaves the factor as it is).
            for (int i = 0; i < cells; ++i) {
                const __m128i floors = _mm_loadl_epi64(
                    reinterpret_cast<const __m128i*>(m_bandFloors[std::size_t(index[i] + kLutOffset)].data()));
                const __m128i below = _mm_cmpgt_epi16(floors, _mm_set1_epi16(lowest[i]));
                factor[i] *= m_crossingFactor[std::size_t(_mm_movemask_epi8(below) & kCrossingMask)];
            }
        }
        std::uint8_t* out = bgr + 3 * std::size_t(runStart);
        int i = 0;
        for (; i + 4 <= cells; i += 4, out += 12) {
            const __m128 f = _mm_loadu_ps(factor + i);
            const __m128i p0 = pixelOf(&lut[index[i]].b, _mm_shuffle_ps(f, f, 0x00));
            const __m128i p1 = pixelOf(&lut[index[i + 1]].b, _mm_shuffle_ps(f, f, 0x55));
            const __m128i p2 = pixelOf(&lut[index[i + 2]].b, _mm_shuffle_ps(f, f, 0xAA));
            const __m128i p3 = pixelOf(&lut[index[i + 3]].b, _mm_shuffle_ps(f, f, 0xFF));
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
            storePixel(out, bytes);
            storePixel(out + 3, _mm_srli_si128(bytes, 4));
            storePixel(out + 6, _mm_srli_si128(bytes, 8));
            storePixel(out + 9, _mm_srli_si128(bytes, 12));
        }
        for (; i < cells; ++i, out += 3) {
            const __m128i p = pixelOf(&lut[index[i]].b, _mm_set1_ps(factor[i]));
            storePixel(out, _mm_packus_epi16(_mm_packs_epi32(p, p), p));
        }
        next = runEnd;
    }
}

namespace {

// Rows of work handed out a chunk at a time; a chunk is also the unit of
// progress reports.
struct SharedWork {
    const MapRenderer* renderer = nullptr;
    std::uint8_t* pixels = nullptr;
    std::size_t stride = 0;
    int columns = 0;
    int rows = 0;
    std::atomic<int> nextRow{0};
    std::atomic<int> rowsDone{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable progressed;
};

// Picture rows first .. last - 1, each with the padding at its end. A
// chunk starts with the vector state cleared: workers clear as they start,
// and on the calling thread the progress reports between chunks come back
// clean.
void renderRows(const SharedWork& w, int first, int last) {
    ExpectUpperVectorsClear("a chunk of map rows");
    for (int r = first; r < last; ++r) {
        // Picture row r goes to BMP row rows - 1 - r (the BMP is bottom-up).
        std::uint8_t* bgr = w.pixels + std::size_t(w.rows - 1 - r) * w.stride;
        w.renderer->renderRow(r, bgr);
        std::fill(bgr + 3 * std::size_t(w.columns), bgr + w.stride, std::uint8_t(0));
    }
}

void work(SharedWork& w) {
    // A new thread inherits the vector state of the one that started it.
    ClearUpperVectors();
    for (;;) {
        if (w.stop.load(std::memory_order_relaxed)) return;
        const int first = w.nextRow.fetch_add(kRowsPerReport);
        if (first >= w.rows) return;
        const int last = std::min(first + kRowsPerReport, w.rows);
        renderRows(w, first, last);
        w.rowsDone.fetch_add(last - first);
        std::lock_guard<std::mutex> lock(w.mutex);
        w.progressed.notify_one();
    }
}

// The cores this process may run on: a container or a taskset can allow
// fewer than the machine has, and threads beyond them only take turns.
unsigned usableCores() {
#ifdef __linux__
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return unsigned(CPU_COUNT(&allowed));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

bool RenderMapPixels(const MapRenderInput& in, std::vector<std::uint8_t>& bmpRows,
                     bool (*rowsDone)(void* context, int rows), void* context, unsigned threads) {
    // The renderer's start: the chunks after it are checked.
    ClearUpperVectors();
    const MapRenderer renderer(in);
    SharedWork w;
    w.renderer = &renderer;
    w.stride = (std::size_t(in.columns) * 3 + 3) & ~std::size_t(3);
    w.columns = in.columns;
    w.rows = in.rows;
    // Every byte of a row is written when the row is rendered: a buffer of
    // the right size from the last picture is used as it is, without
    // clearing megabytes first.
    bmpRows.resize(w.stride * std::size_t(in.rows));
    w.pixels = bmpRows.data();

    if (threads == 0) threads = usableCores();
    // One chunk per worker at least; the calling thread only reports.
    threads = std::min<unsigned>(threads, unsigned((in.rows + kRowsPerReport - 1) / kRowsPerReport));
    std::vector<std::thread> workers;
    if (threads > 1) {
        try {
            for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work, std::ref(w));
        } catch (const std::system_error&) {
            // Fewer threads than asked (or none): the ones started carry on,
            // and the loop below works on the calling thread when none did.
        }
    }

    bool stopped = false;
    int reported = -1;
    while (true) {
        int done = w.rowsDone.load();
        if (workers.empty() && done < w.rows) {
            // Single-threaded: one chunk at a time on this thread.
            const int first = w.nextRow.fetch_add(kRowsPerReport);
            const int last = std::min(first + kRowsPerReport, w.rows);
            renderRows(w, first, last);
            done = w.rowsDone.fetch_add(last - first) + (last - first);
        } else if (done < w.rows) {
            std::unique_lock<std::mutex> lock(w.mutex);
            w.progressed.wait_for(lock, std::chrono::milliseconds(20),
                                  [&] { return w.rowsDone.load() != done; });
            done = w.rowsDone.load();
        }
        if (rowsDone && done != reported) {
            reported = done;
            if (!rowsDone(context, done)) {
                stopped = true;
                break;
            }
        }
        if (done >= w.rows) break;
    }
    w.stop = true;
    for (std::thread& t : workers) t.join();
    // Every row handed out was finished; the rows after them (at the start
    // of the bottom-up block) stay black.
    const int reached = std::min(w.nextRow.load(), w.rows);
    std::fill(w.pixels, w.pixels + std::size_t(w.rows - reached) * w.stride, std::uint8_t(0));
    return !stopped;
}

} // namespace vltdlx32
