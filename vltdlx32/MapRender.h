#pragma once
// The 2D map renderer behind fastdraw: one colour per elevation cell, lit by a
// lamp at the light azimuth, with contour lines.
//
// Picture row y (0 at the top) shows grid row rows - 1 - y: the grid's row 0
// lies on the map's south edge, the picture is north-up.
//
// Per cell:
//   base colour   by the mode (below), from the elevation alone
//   relief        shade = 1 + gain * (L / L_flat - 1), where L is the
//                 Lambert light on the cell's surface and L_flat the light on
//                 level ground, so level ground keeps its base colour exactly
//                 and gain = contrast / kContrastPerGain sets how strongly
//                 slopes show; the gray, coloured and rainbow modes use it
//   brightness    k = min(1, max(0.4, bri * 1.2 / 100)), the factor the
//                 elevation legend uses for the same colours
//   pixel         base * k * shade, each component rounded and held in 0..255
//   contour lines a cell on the upper side of a contour (one of its four
//                 neighbours lies in a lower band of the interval) is darkened
//   no data       cells below kLowestValidElevation_m (voids of the tiles)
//                 take kNoDataColour, without relief or contours
//
// Modes (Mapmode):
//   0 gray scaled slope         white base: the relief alone, in grays
//   1 coloured slope, absolute  hypsometric tints at fixed elevations
//                               (water blue up to 0 m)
//   2 coloured slope, relative  the same tints spread over minx..maxx
//   3 X-ray                     gray level by elevation over minx..maxx,
//                               contrast stretching it around the middle
//                               gray, no relief
//   4 X-ray inverted            the same, high ground dark
//   5 rainbow                   the 12 colours of the elevation scale:
//                               colour 0 below threshold 0, colour i from
//                               threshold i-1, colour 11 from threshold 10;
//                               smooth: colours 1..10 blend toward the next
//                               one up to their upper threshold
//   other values                as 0
//
// Light [Lambert's cosine law on the surface normal from Horn's 3 x 3 slope
// estimate, B. K. P. Horn, "Hill shading and the reflectance map", Proc. IEEE
// 69(1), 1981, eq. for p and q from the eight neighbours]: the lamp stands at
// the light azimuth (compass degrees) kLightElevation_deg above the horizon.
// Cells are square, size * 1000 / (rows - 1) metres a side, as the map's
// corners are computed; edge cells repeat their neighbours, and no-data
// neighbours count as the cell itself.
#include "vltdlx32/vltdlx32_map.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vltdlx32 {

inline constexpr int kElevationColours = 12;
inline constexpr int kElevationThresholds = 11;

// Cells below this are voids (SRTM -32768, DTED -32767, GTOPO30 ocean -9999).
inline constexpr int kLowestValidElevation_m = -999;

struct Rgb8 {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb8&) const = default;
};

inline constexpr Rgb8 kNoDataColour{0, 0, 0};

// The lamp's height above the horizon.
inline constexpr double kLightElevation_deg = 45.0;
// Contrast (percent) that gives relief gain 1.
inline constexpr double kContrastPerGain = 12.0;
// Cell size used when the header's size cannot give one (a single row).
inline constexpr double kFallbackCellSize_m = 30.0;

struct MapRenderInput {
    vlt_map_header header{};
    const std::int16_t* cells = nullptr;   // columns * rows, column fastest, row 0 south
    int columns = 0;
    int rows = 0;
    std::array<std::int16_t, kElevationThresholds> thresholds{};
    std::array<Rgb8, kElevationColours> colours{};
    bool smooth = true;             // blended rainbow colours, else flat bands
    float contourInterval_m = 0;    // the interval of contour bit 8
};

class MapRenderer {
public:
    explicit MapRenderer(const MapRenderInput& in);

    // Fills one picture row (0 at the top) of columns pixels as blue, green,
    // red bytes, the order of a 24-bit BMP row.
    void renderRow(int pictureRow, std::uint8_t* bgr) const;

    // The base colour of an elevation before brightness, relief and contours.
    Rgb8 baseColour(int elevation_m) const;

private:
    struct Contour {
        int interval_m;
        float factor;   // what a contour pixel's colour is multiplied by
    };

    // The eight neighbours of a cell, north row first, no-data already
    // replaced by the centre's elevation.
    struct Neighbours {
        int nw, n, ne, w, e, sw, s, se;
    };

    // The base colour times brightness of an elevation, blue, green, red and
    // a fourth lane that fills the pixel loops' 16-byte loads.
    struct alignas(16) BaseBgr {
        float b, g, r, unused;
    };

    int gridRow(int pictureRow) const { return m_in.rows - 1 - pictureRow; }
    void renderCell(int column, int row, std::uint8_t* bgr) const;
    void renderInside(const std::int16_t* south, const std::int16_t* line, const std::int16_t* north,
                      int first, int end, std::uint8_t* bgr) const;
    float shadeAt(int column, int row, int centre_m) const;
    float shadeFrom(const Neighbours& around) const;
    float contourFactor(int column, int row, int centre_m) const;
    float contourFrom(int lowestNeighbour_m, int centre_m) const;
    int cell(int column, int row, int centre_m) const;

    MapRenderInput m_in;
    bool m_relief = true;
    float m_gain = 0;
    float m_brightness = 1;
    // The lamp, as the terms of L = (a0 - ax * p - ay * q) / sqrt(1 + p^2 + q^2)
    // divided by L_flat = a0, p and q the slopes east and north.
    float m_lightEast = 0;
    float m_lightNorth = 0;
    float m_inv8CellSize = 0;   // 1 / (8 * cell size in m)
    std::vector<Contour> m_contours;
    // For every valid elevation (indexed as m_lut) and contour, the lowest
    // elevation of its band: a neighbour below it lies in a lower band.
    static constexpr std::size_t kMaxContours = 4;
    std::vector<std::array<std::int16_t, kMaxContours>> m_bandFloors;
    // The smallest factor of a set of contours, by the byte mask the pixel
    // loops compare the band floors into (two bits a contour).
    static constexpr int kCrossingMask = (1 << (2 * kMaxContours)) - 1;
    std::array<float, kCrossingMask + 1> m_crossingFactor{};
    // Base colour times brightness for every valid elevation, as floats,
    // after one black entry that the pixel loops use for no-data cells.
    std::vector<BaseBgr> m_lut;
};

// Renders the grid into rows of a bottom-up 24-bit BMP pixel block (row
// stride padded to 4 bytes), using up to `threads` worker threads (0: one for
// each core the process may run on). `rowsDone` is called on the caller's thread with the
// number of rows finished so far, at least once every kRowsPerReport rows;
// when it answers false the work stops and the function answers false.
// The pixels do not depend on the number of threads.
inline constexpr int kRowsPerReport = 8;
bool RenderMapPixels(const MapRenderInput& in, std::vector<std::uint8_t>& bmpRows,
                     bool (*rowsDone)(void* context, int rows), void* context, unsigned threads = 0);

// fastdraw's answers.
namespace FastDrawResult {
inline constexpr std::int32_t Stopped = 0;
inline constexpr std::int32_t Done = 1;
inline constexpr std::int32_t BadArguments = -1;   // no grid, or a picture size other than the grid's
inline constexpr std::int32_t WriteFailed = -2;    // the BMP file could not be written
inline constexpr std::int32_t NoMemory = -3;
} // namespace FastDrawResult

} // namespace vltdlx32
