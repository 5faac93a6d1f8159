#pragma once
// Merging one picture box into another by the computation library: the
// warping of one picture window into another and the merge dialog hand their
// work to it here.
#include "pictures/MergePixels.h"

#include <cstdint>
#include <optional>

class PictureBox;

namespace pictures {

// Draws the quadrilateral of `source`'s image into the rectangle x0, y0, w, h
// of `destination`'s image, bilinear, merged by `mode` with contrast and
// brightness exactly as MergePixels does, through the library's
// mergemultiply, and repaints the destination. switchProgressOff: the
// library's progress function is cleared for the call and registered again
// after it. Errors are not the caller's concern; the library's answer (1
// done, 0 stopped, -1 bad buffers) is returned for those who look, nothing
// when the library or its function could not be bound.
std::optional<std::int32_t> MergePicturesDll(PictureBox* destination, std::int32_t x0, std::int32_t y0,
                                             std::int32_t w, std::int32_t h, const PictureBox* source,
                                             const SourceQuad& quad, std::int16_t mode, float contrast,
                                             float brightness, bool switchProgressOff);

} // namespace pictures
