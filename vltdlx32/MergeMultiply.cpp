// mergemultiply: the program's picture merge on the caller's pixel buffers.
#include "vltdlx32/PixelImage.h"
#include "vltdlx32/Progress.h"
#include "vltdlx32/QuadMerge.h"
#include "vltdlx32/VectorState.h"
#include "vltdlx32/vltdlx32.h"

extern "C" VLTDLX32_API int32_t mergemultiply(uint32_t* destination, int32_t destinationWidth,
                                              int32_t destinationHeight, int32_t destinationStride,
                                              const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight,
                                              int32_t sourceStride, int32_t x0, int32_t y0, int32_t w, int32_t h,
                                              float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                              float y4, int16_t mode, float contrast, float brightness) {
    vltdlx32::ClearUpperVectors();
    if (!vltdlx32::UsablePixels(destination, destinationWidth, destinationHeight, destinationStride) ||
        !vltdlx32::UsablePixels(source, sourceWidth, sourceHeight, sourceStride))
        return -1;
    const vltdlx32::QuadMergeTarget target{destination, destinationWidth, destinationHeight, destinationStride / 4};
    const vltdlx32::QuadMergeSource from{source, sourceWidth, sourceHeight, sourceStride / 4};
    const vltdlx32::QuadMergeInput in{x0, y0, w, h, x1, y1, x2, y2, x3, y3, x4, y4, mode, contrast, brightness, false};
    return vltdlx32::MergeQuad(target, from, in, [](std::int32_t row) { return vltdlx32::ReportProgress(row); }) ? 1
                                                                                                                : 0;
}
