#pragma once
// Pixel buffers as the library's picture functions receive them: 32-bit
// pixels 0x00RRGGBB, a width, a height and a stride in bytes, and the colour
// helpers they share.
#include <algorithm>
#include <cstdint>

namespace vltdlx32 {

// True for a buffer that can be walked: pixels, at least one of them, and a
// stride (bytes) that holds a row in whole pixels.
inline bool UsablePixels(const void* pixels, std::int32_t width, std::int32_t height, std::int32_t stride_bytes) {
    return pixels != nullptr && width >= 1 && height >= 1 && stride_bytes % 4 == 0 &&
           std::int64_t(stride_bytes) >= std::int64_t(width) * 4;
}

struct ConstPixels {
    const std::uint32_t* pixels;
    std::int32_t width, height, strideWords;
    // The pixel at (x, y), taking the nearest edge pixel for a position off
    // the buffer: a source a pixel or two smaller than the grid still colours
    // every cell.
    std::uint32_t clampedAt(std::int32_t x, std::int32_t y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return pixels[std::int64_t(y) * strideWords + x];
    }
};

struct Pixels {
    std::uint32_t* pixels;
    std::int32_t width, height, strideWords;
    std::uint32_t* row(std::int32_t y) const { return pixels + std::int64_t(y) * strideWords; }
};

// A Windows RGB value (red in the low byte) as a pixel (blue in the low byte).
inline std::uint32_t PixelFromRgb(std::int32_t rgb) {
    const std::uint32_t v = std::uint32_t(rgb);
    return ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}

// Brightness 0..255 of a pixel: the ITU-R BT.601 luma weights, rounded.
inline std::uint32_t Luminance(std::uint32_t pixel) {
    const std::uint32_t r = (pixel >> 16) & 0xFFu, g = (pixel >> 8) & 0xFFu, b = pixel & 0xFFu;
    return (299u * r + 587u * g + 114u * b + 500u) / 1000u;
}

// The same brightness in every channel that `mask` has set.
inline std::uint32_t GreyInChannels(std::uint32_t level, std::uint32_t mask) {
    return ((level << 16) | (level << 8) | level) & mask;
}

// The channels (0xFF per byte) in which a pixel value is not zero.
inline std::uint32_t ChannelMask(std::uint32_t pixel) {
    std::uint32_t mask = 0;
    for (int shift : {0, 8, 16})
        if ((pixel >> shift) & 0xFFu) mask |= 0xFFu << shift;
    return mask;
}

} // namespace vltdlx32
