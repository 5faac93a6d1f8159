#include "pictures/MergePixels.h"

#include "core/TaskControl.h"
#include "vltdlx32/QuadMerge.h"

namespace pictures {

void MergePixels(PixelArray& destination, std::int32_t x0, std::int32_t y0, std::int32_t w, std::int32_t h,
                 const PixelArray& source, const SourceQuad& q, std::int16_t mode, float contrast, float brightness,
                 bool noProgress, bool nearest) {
    if (destination.width() < 1 || destination.height() < 1 || source.width() < 1 || source.height() < 1) return;
    const vltdlx32::QuadMergeTarget target{destination.row(1), destination.width(), destination.height(),
                                           destination.width()};
    const vltdlx32::QuadMergeSource from{source.row(1), source.width(), source.height(), source.width()};
    const vltdlx32::QuadMergeInput in{x0,   y0,   w,    h,    q.x1,     q.y1,     q.x2,       q.y2,
                                      q.x3, q.y3, q.x4, q.y4, mode, contrast, brightness, nearest};
    // Merging outside a task (a test, a routine of its own) is not stopped.
    const bool inTask = TaskGoesOn();
    vltdlx32::MergeQuad(target, from, in, [&](std::int32_t row) {
        if (!noProgress) ProgressCallback(row);
        JobYield(false);
        return !(inTask && StopAsked());
    });
}

} // namespace pictures
