#include "pictures/MergePixels.h"

#include "core/TaskControl.h"

#include <algorithm>
#include <cmath>

namespace pictures {
namespace {

constexpr int kRowsPerYield = 32;
constexpr float kWholeSlack = 0.001f;

float channel(std::uint32_t pixel, int shift) { return float((pixel >> shift) & 0xFFu); }

// NaN (a contrast of no number) counts as 0.
float clampByte(float v) { return v >= 0.0f ? std::min(v, 255.0f) : 0.0f; }

// Position of `i` between `first` and `last` as 0..1; a rectangle one pixel
// wide or high samples its first corner.
float fraction(std::int32_t i, std::int32_t first, std::int32_t last) {
    return last == first ? 0.0f : float(double(i - first) / double(last - first));
}

} // namespace

void MergePixels(PixelArray& destination, std::int32_t x0, std::int32_t y0, std::int32_t w, std::int32_t h,
                 const PixelArray& source, const SourceQuad& q, std::int16_t mode, float contrast, float brightness,
                 bool noProgress, bool nearest) {
    const int wd = destination.width(), hd = destination.height();
    const int ws = source.width(), hs = source.height();
    if (ws < 1 || hs < 1 || w < 1 || h < 1) return;
    const float offset = (brightness - contrast) * 128.0f;
    // Merging outside a task (a test, a routine of its own) is not stopped.
    const bool inTask = TaskCode() > 0;
    const std::int64_t firstRow = std::int64_t(y0) + 1, lastRow = std::int64_t(y0) + h;
    const std::int64_t firstColumn = std::int64_t(x0) + 1, lastColumn = std::int64_t(x0) + w;
    bool started = false;
    for (std::int64_t r = std::max<std::int64_t>(1, firstRow); r <= std::min<std::int64_t>(hd, lastRow); ++r) {
        const float t = fraction(std::int32_t(r), std::int32_t(firstRow), std::int32_t(lastRow));
        const float lx = q.x1 + (q.x4 - q.x1) * t + 1, ly = q.y1 + (q.y4 - q.y1) * t + 1;
        const float rx = q.x2 + (q.x3 - q.x2) * t + 1, ry = q.y2 + (q.y3 - q.y2) * t + 1;
        bool rowHit = false;
        for (std::int64_t k = std::max<std::int64_t>(1, firstColumn); k <= std::min<std::int64_t>(wd, lastColumn);
             ++k) {
            const float s = fraction(std::int32_t(k), std::int32_t(firstColumn), std::int32_t(lastColumn));
            const float x = lx + s * (rx - lx), y = ly + s * (ry - ly);
            if (!(x >= 1 && x <= float(ws) && y >= 1 && y <= float(hs))) {
                if (rowHit) break;
                continue;
            }
            // Single-precision steps land a hair below whole source positions
            // (64 comes out as 63.99999): nearest sampling would then take the
            // pixel to the left or above, shifting a 1:1 copy by a column.
            const int i = nearest ? std::min(ws, int(std::floor(x + kWholeSlack))) : int(std::floor(x));
            const int j = nearest ? std::min(hs, int(std::floor(y + kWholeSlack))) : int(std::floor(y));
            std::uint32_t& d = destination(int(k), int(r));
            std::uint32_t merged = d & 0xFF000000u;
            for (int shift : {0, 8, 16}) {
                float value = 0;
                if (nearest) {
                    value = channel(source(i, j), shift);
                } else {
                    const float fx = x - float(i), fy = y - float(j);
                    const int i2 = std::min(ws, i + 1), j2 = std::min(hs, j + 1);
                    value = ((channel(source(i2, j), shift) * fx + channel(source(i, j), shift) * (1 - fx)) * (1 - fy) +
                             (channel(source(i2, j2), shift) * fx + channel(source(i, j2), shift) * (1 - fx)) * fy) *
                                contrast +
                            offset;
                }
                const float old = channel(d, shift);
                switch (mode) {
                case MergeMode::Add: value = (old + value) * 0.5f; break;
                case MergeMode::Multiply: value = old * value / 255.0f; break;
                case MergeMode::Bitwise:
                    value = float(std::uint32_t(std::nearbyint(clampByte(value))) & std::uint32_t(old));
                    break;
                default: break;
                }
                merged |= std::uint32_t(std::nearbyint(clampByte(value))) << shift;
            }
            d = merged;
            rowHit = true;
        }
        if (rowHit) started = true;
        if (r % kRowsPerYield == 0) {
            if (!noProgress) ProgressCallback(std::int32_t(r));
            JobYield(false);
            if (inTask && TaskCode() == 0) return;
        }
        if (!rowHit && started) return;
    }
}

} // namespace pictures
