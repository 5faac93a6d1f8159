#include "overlays/ElevationContours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace overlays {

namespace {

// Levels are kept well inside 64 bits so that no conversion overflows.
constexpr double kLevelLimit = 4.0e18;

} // namespace

bool ValidContourInterval(double interval_m) { return std::isfinite(interval_m) && interval_m > 0; }

std::int64_t ContourLevel(float elevation_m, float interval_m) {
    // The quotient of two single-precision values; where that overflows (an
    // interval below about 1e-34 m) the double quotient keeps levels apart.
    double q = double(elevation_m / interval_m);
    if (!std::isfinite(q)) q = double(elevation_m) / double(interval_m);
    return std::int64_t(std::clamp(std::floor(q), -kLevelLimit, kLevelLimit));
}

std::uint8_t BlendAdd(int pixel, int colour) {
    const int sum = pixel + colour;
    const int half = sum >> 1;
    // An odd sum ends in .5: to the even neighbour.
    return std::uint8_t((sum & 1) && (half & 1) ? half + 1 : half);
}

std::uint8_t BlendMultiply(int pixel, int colour) {
    // p * k / 255 never ends in exactly .5 (255 is odd), so rounding up from
    // .5 and to even agree.
    return std::uint8_t((pixel * colour + 127) / 255);
}

bool PaintContours(const terrain::ElevationGrid& grid, PixelArray& pixels, const CellSpan& span,
                   const ContourStyle& style, const TerrainProgress& progress, const CellHoldsGround& ground) {
    if (!ValidContourInterval(style.interval_m)) return false;
    const int lastRow = grid.lastRow();
    // The 256 blended values of each channel, once.
    std::array<std::array<std::uint8_t, 256>, 3> blend{};
    const std::uint32_t colour = PixelBytesOf(style.colour);
    for (int ch = 0; ch < 3; ++ch) {
        const int k = int((colour >> (8 * ch)) & 0xFFu);
        for (int p = 0; p < 256; ++p) blend[ch][p] = style.add ? BlendAdd(p, k) : BlendMultiply(p, k);
    }
    // Levels of one grid row, from the first column's west neighbour on.
    const int from = std::max(span.firstColumn - 1, 0);
    const int to = span.lastColumn;
    std::vector<std::int64_t> here(std::size_t(std::max(to - from + 1, 0)));
    std::vector<std::int64_t> south(here.size());
    std::vector<std::uint8_t> groundHere(here.size(), 1), groundSouth(here.size(), 1);
    auto levelsOf = [&](int row, std::vector<std::int64_t>& out, std::vector<std::uint8_t>& holds) {
        for (int x = from; x <= to; ++x) {
            out[std::size_t(x - from)] = ContourLevel(float(grid(x, row)), style.interval_m);
            holds[std::size_t(x - from)] = !ground || ground(x, row) ? 1 : 0;
        }
    };
    for (int y = span.firstRow; y <= span.lastRow; ++y) {
        const int g = lastRow - y;
        levelsOf(g, here, groundHere);
        levelsOf(std::max(0, g - 1), south, groundSouth);
        if (y < pixels.height()) {
            const int lastX = std::min(to, pixels.width() - 1);
            for (int x = span.firstColumn; x <= lastX; ++x) {
                const std::size_t at = std::size_t(x - from);
                const std::size_t west = std::size_t(std::max(0, x - 1) - from);
                // A void is compared with nothing, and nothing with a void.
                if (!groundHere[at]) continue;
                const std::int64_t a = here[at];
                const bool westDiffers = groundHere[west] && here[west] != a;
                const bool southDiffers = groundSouth[at] && south[at] != a;
                if (!westDiffers && !southDiffers) continue;
                std::uint32_t& p = PixelAt(pixels, x, y);
                p = (p & 0xFF000000u) | std::uint32_t(blend[2][(p >> 16) & 0xFF]) << 16 |
                    std::uint32_t(blend[1][(p >> 8) & 0xFF]) << 8 | blend[0][p & 0xFF];
            }
        }
        if (progress && !progress(y)) return false;
    }
    return true;
}

} // namespace overlays
