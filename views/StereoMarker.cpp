/*
 * Turns one shared cursor position and depth into the rectangles of four squares. MoveStereoMarker
 * changes the state and StereoMarkerGeometry only reads it, so a move has to come first for the
 * squares to follow.
 */
#include "views/StereoMarker.h"

#include <algorithm>
#include <cmath>

namespace views {

namespace {
constexpr int kSmall_px = 9, kLarge_px = 11;
constexpr int kSmallHalf_px = 4, kLargeHalf_px = 5;
int floorInt(double v) { return int(std::floor(v)); }
} // namespace

float StereoDepthScale(float minx_m, float maxx_m) {
    // Ten pixels of disparity across the drawing range.
    constexpr float kLeastRange_m = 1.0f, kRangeToDepthScale = 10.0f;
    // A range of 500 m gives 50 m per pixel; the floor of 1 m keeps a flat map at 0.1 instead of
    // zero.
    return std::max(kLeastRange_m, std::fabs(maxx_m - minx_m)) / kRangeToDepthScale;
}

StereoMarkerState& stereoMarker() {
    static StereoMarkerState m;
    return m;
}

void MoveStereoMarker(StereoMarkerState& m, float x, float y, float depthStep, bool relative) {
    if (relative) {
        m.x += x;
        m.y += y;
        m.depth = std::clamp(depthStep + m.depth, kLeastStereoDepth_px, kLargestStereoDepth_px);
    } else {
        m.x = x;
        m.y = y;
    }
}

StereoMarkerSquares StereoMarkerGeometry(const StereoMarkerState& m) {
    const double X = m.x, Y = m.y, D = m.depth;
    StereoMarkerSquares s;
    // Floor, not truncation, keeps the separation right for negative depths: 5 puts the centres at
    // +3 and -2, -3 puts them at -1 and +2.
    const int redLeft = floorInt((D + 1) / 2) + floorInt(X) - kSmallHalf_px;
    const int cyanLeft = floorInt(X) - floorInt(D / 2) - kSmallHalf_px;
    const int top = floorInt(Y) - kSmallHalf_px;
    s.red = QRect(redLeft, top, kSmall_px, kSmall_px);
    s.cyan = QRect(cyanLeft, top, kSmall_px, kSmall_px);
    s.cyanFrame = QRect(redLeft - 1, floorInt(Y) - kLargeHalf_px, kLarge_px, kLarge_px);
    s.redFrame = QRect(cyanLeft - 1, s.cyanFrame.top(), kLarge_px, kLarge_px);
    return s;
}

} // namespace views
