#pragma once
// Redrawing one picture into another through four corner points: a
// rectangle of the destination is filled with samples taken inside a
// quadrilateral of the source, so that an image of any geometry (a map
// tile, a raster sheet, a land-cover rendering) lands on the right pixels.
#include "pictures/PixelArray.h"

#include <cstdint>

namespace pictures {

// How a sample meets the pixel already there.
namespace MergeMode {
inline constexpr std::int16_t Copy = 0;
inline constexpr std::int16_t Add = 1;        // the average of old and new
inline constexpr std::int16_t Multiply = 2;
inline constexpr std::int16_t Bitwise = 3;    // AND
} // namespace MergeMode

// Where the destination rectangle's upper-left, upper-right, lower-right and
// lower-left corners fall in the source, in source pixels counted from 0.
struct SourceQuad {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
};

// Fills columns x0 + 1 .. x0 + w and rows y0 + 1 .. y0 + h of `destination`
// (clipped to it) from the quadrilateral of `source`. nearest takes the
// nearest source pixel as it is; otherwise samples are bilinear and a value
// v becomes contrast * (v - 128) + 128 * brightness. The result is merged by
// `mode` (any other value copies), clamped to 0..255 and rounded (halves to
// even); the fourth byte of a pixel is never written. Pixels that fall
// outside the source stay. Inside a running task it lets window events run
// every 32 rows (reporting progress unless noProgress) and returns when the
// task is stopped.
void MergePixels(PixelArray& destination, std::int32_t x0, std::int32_t y0, std::int32_t w, std::int32_t h,
                 const PixelArray& source, const SourceQuad& quad, std::int16_t mode, float contrast,
                 float brightness, bool noProgress, bool nearest);

} // namespace pictures
