// top3d: a red/cyan stereoscopic picture of the 2D map seen from above.
//
// Each target row is the matching grid row seen by two eyes set side by side
// along the rows: a point of elevation z moves sideways by its disparity
// s = round((z - base) / depthScale) pixels, the left eye's (red) picture
// floor((s + 1) / 2) pixels to the right and the right eye's (cyan) picture
// floor(s / 2) pixels to the left. Red then lies s pixels right of cyan, as
// the stereo cursor's two marks do at depth s, so the cursor at depth s sits
// on ground of disparity s. Where two points land on one pixel the higher
// (the nearer to the eyes) covers the other; pixels no point reaches take
// the colour on their left (the first ones: on their right).
#include "vltdlx32/PixelImage.h"
#include "vltdlx32/Progress.h"
#include "vltdlx32/VectorState.h"
#include "vltdlx32/vltdlx32.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using vltdlx32::ConstPixels;
using vltdlx32::Pixels;

constexpr std::uint32_t kRed = 0x00FF0000u;
constexpr std::uint32_t kCyan = 0x0000FFFFu;
// The target's own fourth byte stays: a picture shown while it grows keeps
// the opaque marker its image format wants.
constexpr std::uint32_t kFourthByte = 0xFF000000u;
// Disparities are bounded so that a wild elevation cannot index far away.
constexpr double kLargestDisparity_px = 1.0e6;

// One eye's row: brightness by target column, and the elevation that put it there.
struct EyeRow {
    std::vector<int> level;
    std::vector<double> height;
    void reset(int width) {
        level.assign(std::size_t(width), -1);
        height.assign(std::size_t(width), -std::numeric_limits<double>::infinity());
    }
    void put(int x, int value, double z) {
        if (x < 0 || x >= int(level.size()) || z < height[std::size_t(x)]) return;
        level[std::size_t(x)] = value;
        height[std::size_t(x)] = z;
    }
    // Holes take the value on their left; leading holes the first value.
    void fillHoles() {
        int last = -1;
        for (int& v : level) {
            if (v < 0) v = last;
            else last = v;
        }
        auto first = std::find_if(level.begin(), level.end(), [](int v) { return v >= 0; });
        const int lead = first == level.end() ? 0 : *first;
        for (int& v : level)
            if (v < 0) v = lead;
    }
};

} // namespace

extern "C" VLTDLX32_API int32_t top3d(const vlt_grid_i16* grid, const uint32_t* source, int32_t sourceWidth,
                                      int32_t sourceHeight, int32_t sourceStride, uint32_t* target,
                                      int32_t targetWidth, int32_t targetHeight, int32_t targetStride,
                                      float depthScale, float base_m) {
    vltdlx32::ClearUpperVectors();
    if (!grid || !grid->cells || grid->columns < 1 || grid->rows < 1) return -1;
    if (!vltdlx32::UsablePixels(source, sourceWidth, sourceHeight, sourceStride) ||
        !vltdlx32::UsablePixels(target, targetWidth, targetHeight, targetStride))
        return -1;
    if (!std::isfinite(depthScale) || !(depthScale > 0) || !std::isfinite(base_m)) return -1;

    const ConstPixels src{source, sourceWidth, sourceHeight, sourceStride / 4};
    const Pixels dst{target, targetWidth, targetHeight, targetStride / 4};
    const int lastColumn = grid->columns - 1, lastRow = grid->rows - 1;
    EyeRow left, right;
    for (int y = 0; y < targetHeight; ++y) {
        left.reset(targetWidth);
        right.reset(targetWidth);
        const int r = std::clamp(lastRow - y, 0, lastRow);
        const std::int16_t* cells = grid->cells + std::int64_t(r) * grid->columns;
        for (int x = 0; x < targetWidth; ++x) {
            const double z = cells[std::clamp(x, 0, lastColumn)];
            const double d = std::clamp((z - base_m) / depthScale, -kLargestDisparity_px, kLargestDisparity_px);
            const long long s = std::llround(d);
            const int level = int(vltdlx32::Luminance(src.clampedAt(x, y)));
            // floor((s + 1) / 2) and floor(s / 2) for negative s too.
            const long long redShift = (s + 1 >= 0) ? (s + 1) / 2 : -((-(s + 1) + 1) / 2);
            const long long cyanShift = (s >= 0) ? s / 2 : -((-s + 1) / 2);
            const long long xl = x + redShift, xr = x - cyanShift;
            if (xl >= 0 && xl < targetWidth) left.put(int(xl), level, z);
            if (xr >= 0 && xr < targetWidth) right.put(int(xr), level, z);
        }
        left.fillHoles();
        right.fillHoles();
        std::uint32_t* out = dst.row(y);
        for (int x = 0; x < targetWidth; ++x)
            out[x] = (out[x] & kFourthByte) |
                     vltdlx32::GreyInChannels(std::uint32_t(left.level[std::size_t(x)]), kRed) |
                     vltdlx32::GreyInChannels(std::uint32_t(right.level[std::size_t(x)]), kCyan);
        if (!vltdlx32::ReportProgress(y)) return 0;
    }
    return 1;
}
