#pragma once
// The loop behind both picture merges: the program's MergePixels on its
// pixel arrays and the library's mergemultiply on the caller's buffers. One
// loop, so that the two give the same pixels to the last bit.
//
// A rectangle of the destination is filled with samples taken inside a
// quadrilateral of the source. Pixels are 32-bit, their bytes from the lowest
// blue, green, red and a fourth byte that is never written. Rows are
// contiguous columns; the stride is the distance between rows in pixels.
//
// Every intermediate value is single precision, as the program has always
// merged; the row and column fractions are divided in double precision before
// they are stored.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vltdlx32 {

struct QuadMergeTarget {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    std::ptrdiff_t stride = 0;   // pixels from one row to the next
};

struct QuadMergeSource {
    const std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    std::ptrdiff_t stride = 0;
};

struct QuadMergeInput {
    // The rectangle: columns x0 + 1 .. x0 + w and rows y0 + 1 .. y0 + h,
    // counted from 1, clipped to the destination.
    std::int32_t x0 = 0, y0 = 0, w = 0, h = 0;
    // Where the rectangle's upper-left, upper-right, lower-right and
    // lower-left corner pixels fall in the source, pixels counted from 0.
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    std::int16_t mode = 0;   // 0 copy, 1 add (average), 2 multiply, 3 AND; others copy
    float contrast = 1, brightness = 1;
    bool nearest = false;    // nearest pixel as it is; else bilinear with contrast and brightness
};

// Progress, window events and the user's stop are looked at once per this
// many destination rows, not per pixel.
inline constexpr int kQuadMergeRowsPerYield = 32;

namespace quadmerge_detail {

inline float channel(std::uint32_t pixel, int shift) { return float((pixel >> shift) & 0xFFu); }

// NaN (a contrast of no number) counts as 0.
inline float clampByte(float v) { return v >= 0.0f ? std::min(v, 255.0f) : 0.0f; }

// Position of `i` between `first` and `last` as 0..1. A rectangle one pixel
// wide or high has first == last and samples its first corner.
inline float fraction(std::int64_t i, std::int64_t first, std::int64_t last) {
    return last == first ? 0.0f : float(double(i - first) / double(last - first));
}

// Single-precision steps land a hair below whole source positions (64 comes
// out as 63.99999): nearest sampling would then take the pixel to the left
// or above, shifting a 1:1 copy by a column.
inline constexpr float kWholeSlack = 0.001f;

} // namespace quadmerge_detail

// Merges the quadrilateral into the rectangle. After every 32nd destination
// row r (counted from 1) it calls yield(r); a false answer ends the merge
// there (false is returned). The merge also ends, true, at the first row
// that receives no pixel after rows that did: a convex quadrilateral has then
// been passed. A row is left at its first miss after a hit. Pixels outside
// the source keep their colour.
template <class Yield>
bool MergeQuad(const QuadMergeTarget& dst, const QuadMergeSource& src, const QuadMergeInput& in, Yield&& yield) {
    using namespace quadmerge_detail;
    const int ws = src.width, hs = src.height;
    if (ws < 1 || hs < 1 || in.w < 1 || in.h < 1) return true;
    const float offset = (in.brightness - in.contrast) * 128.0f;
    const std::int64_t firstRow = std::int64_t(in.y0) + 1, lastRow = std::int64_t(in.y0) + in.h;
    const std::int64_t firstColumn = std::int64_t(in.x0) + 1, lastColumn = std::int64_t(in.x0) + in.w;
    const auto S = [&](int column, int row) { return src.pixels[std::ptrdiff_t(row - 1) * src.stride + (column - 1)]; };
    bool started = false;
    for (std::int64_t r = std::max<std::int64_t>(1, firstRow); r <= std::min<std::int64_t>(dst.height, lastRow); ++r) {
        const float t = fraction(r, firstRow, lastRow);
        const float lx = in.x1 + (in.x4 - in.x1) * t + 1, ly = in.y1 + (in.y4 - in.y1) * t + 1;
        const float rx = in.x2 + (in.x3 - in.x2) * t + 1, ry = in.y2 + (in.y3 - in.y2) * t + 1;
        std::uint32_t* rowPixels = dst.pixels + std::ptrdiff_t(r - 1) * dst.stride;
        bool rowHit = false;
        for (std::int64_t k = std::max<std::int64_t>(1, firstColumn); k <= std::min<std::int64_t>(dst.width, lastColumn);
             ++k) {
            const float s = fraction(k, firstColumn, lastColumn);
            const float x = lx + s * (rx - lx), y = ly + s * (ry - ly);
            if (!(x >= 1 && x <= float(ws) && y >= 1 && y <= float(hs))) {
                if (rowHit) break;
                continue;
            }
            const int i = in.nearest ? std::min(ws, int(std::floor(x + kWholeSlack))) : int(std::floor(x));
            const int j = in.nearest ? std::min(hs, int(std::floor(y + kWholeSlack))) : int(std::floor(y));
            const int i2 = std::min(ws, i + 1), j2 = std::min(hs, j + 1);
            const float fx = x - float(i), fy = y - float(j);
            std::uint32_t& d = rowPixels[k - 1];
            std::uint32_t merged = d & 0xFF000000u;
            for (int shift : {0, 8, 16}) {
                float value = 0;
                if (in.nearest) {
                    value = channel(S(i, j), shift);
                } else {
                    value = ((channel(S(i2, j), shift) * fx + channel(S(i, j), shift) * (1 - fx)) * (1 - fy) +
                             (channel(S(i2, j2), shift) * fx + channel(S(i, j2), shift) * (1 - fx)) * fy) *
                                in.contrast +
                            offset;
                }
                const float old = channel(d, shift);
                switch (in.mode) {
                case 1: value = (old + value) * 0.5f; break;
                case 2: value = old * value / 255.0f; break;
                case 3: value = float(std::uint32_t(std::nearbyint(clampByte(value))) & std::uint32_t(old)); break;
                default: break;
                }
                // nearbyint rounds halves to the even neighbour in the default mode.
                merged |= std::uint32_t(std::nearbyint(clampByte(value))) << shift;
            }
            d = merged;
            rowHit = true;
        }
        if (rowHit) started = true;
        if (r % kQuadMergeRowsPerYield == 0 && !yield(std::int32_t(r))) return false;
        if (!rowHit && started) return true;
    }
    return true;
}

} // namespace vltdlx32
