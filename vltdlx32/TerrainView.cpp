// drawpic3D: the terrain as an observer sees it when looking toward a target.
//
// A column ray-march with a per-column occlusion horizon: every picture
// column is one azimuth (the columns share the field of view evenly, the
// centre column looking straight at the target), and a ray walks along that
// azimuth over the grid from near to far. A sample at horizontal distance d
// with a height rel above the eye (after the earth's curvature) lands on
// the row cy - f (rel / d - tan pitch); whatever rises above the rows
// already covered is painted with the map colour under the sample, so
// nearer terrain hides what lies behind it.
//
//   f        pixels per radian, width / field of view (square pixels at the centre)
//   pitch    the angle from the eye to the target, so the target lands on the centre row
//   drop     d^2 / (2 x 6 375 000 m): the earth's curvature as the visual coverage counts it
#include "vltdlx32/PixelImage.h"
#include "vltdlx32/Progress.h"
#include "vltdlx32/VectorState.h"
#include "vltdlx32/vltdlx32.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using vltdlx32::ConstPixels;
using vltdlx32::Pixels;

// Twice the earth radius the visual coverage counts with (6 375 km): the
// ground drops d^2 / this below a level line.
constexpr double kTwiceEarthRadius_m = 12'750'000.0;

// Bounds kept on the caller's values: a field of view wider than a half
// turn has no pinhole meaning; the near step keeps a ray from crawling or
// leaping over cells.
constexpr double kLeastFieldOfView_rad = 1e-4;
constexpr double kWidestFieldOfView_rad = 3.0;
constexpr double kLeastNearStep_cells = 0.05;
constexpr double kLargestNearStep_cells = 4.0;

// SRTM and the map files mark missing elevations so; they count as sea level.
constexpr std::int16_t kVoidElevation = std::numeric_limits<std::int16_t>::min();

struct Grid {
    const std::int16_t* cells;
    int columns, rows;   // posts: columns x rows
    double elevation(int c, int r) const {
        const std::int16_t v = cells[std::int64_t(r) * columns + c];
        return v == kVoidElevation ? 0.0 : double(v);
    }
    // Bilinear elevation (m) at a position inside the grid.
    double at(double x, double y) const {
        const int c = std::clamp(int(std::floor(x)), 0, columns - 2);
        const int r = std::clamp(int(std::floor(y)), 0, rows - 2);
        const double fx = std::clamp(x - c, 0.0, 1.0), fy = std::clamp(y - r, 0.0, 1.0);
        const double south = elevation(c, r) * (1 - fx) + elevation(c + 1, r) * fx;
        const double north = elevation(c, r + 1) * (1 - fx) + elevation(c + 1, r + 1) * fx;
        return south * (1 - fy) + north * fy;
    }
};

// Where a ray from (x0, y0) along (dx, dy) runs over the grid [0, C] x [0, R]:
// its distances in cells [enter, exit]; enter > exit when it misses.
struct Span {
    double enter, exit;
};
Span raySpan(double x0, double y0, double dx, double dy, double C, double R) {
    double enter = -std::numeric_limits<double>::infinity();
    double exit = std::numeric_limits<double>::infinity();
    auto slab = [&](double p, double d, double hi) {
        if (std::fabs(d) < 1e-12) {
            if (p < 0 || p > hi) enter = std::numeric_limits<double>::infinity();
            return;
        }
        double a = (0 - p) / d, b = (hi - p) / d;
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        exit = std::min(exit, b);
    };
    slab(x0, dx, C);
    slab(y0, dy, R);
    return {enter, exit};
}

struct Camera {
    double x0, y0;           // eye, grid cells (row 0 south)
    double eye_m;            // eye elevation above sea level
    double yaw_rad;          // azimuth of the centre column, clockwise from north
    double tanPitch;
    double f_px;             // pixels per radian
    double radPerColumn;
    int cx, cy;
    double cell_m;
    double nearStep_cells;
    double highest_m;        // the grid's highest elevation
    // Beyond this distance (cells) the highest ground only sinks on the
    // screen (its angle above the eye shrinks, the earth's drop grows), so
    // once it lands below the rows covered nothing farther can show.
    double sinking_cells;

    double drop_m(double d_m) const { return d_m * d_m / kTwiceEarthRadius_m; }
    double row(double elevation_m, double d_cells) const {
        const double d_m = d_cells * cell_m;
        const double rel = elevation_m - drop_m(d_m) - eye_m;
        return cy - f_px * (rel / d_m - tanPitch);
    }
};

// Topmost row the terrain reaches in the centre column between the eye and
// the target, sampled every near step.
std::int32_t markerRow(const Grid& g, const Camera& cam, double dx, double dy, double target_cells, int height) {
    const Span s = raySpan(cam.x0, cam.y0, dx, dy, g.columns - 1, g.rows - 1);
    const double last = std::min(s.exit, target_cells);
    double top = std::numeric_limits<double>::infinity();
    for (double t = std::max(s.enter, cam.nearStep_cells); t <= last; t += cam.nearStep_cells)
        top = std::min(top, cam.row(g.at(cam.x0 + t * dx, cam.y0 + t * dy), t));
    if (last > 0 && last >= s.enter) top = std::min(top, cam.row(g.at(cam.x0 + last * dx, cam.y0 + last * dy), last));
    if (!std::isfinite(top)) return height - 1;   // nothing lies between: the view is clear
    return std::int32_t(std::clamp(std::floor(top), -double(height), 2.0 * height));
}

struct Palette {
    std::uint32_t mask;      // channels this picture may hold
    std::uint32_t sky, offMap, skyline;
    bool eye;                // one stereo eye: map colours become brightness
    std::uint32_t texture(std::uint32_t pixel) const {
        return eye ? vltdlx32::GreyInChannels(vltdlx32::Luminance(pixel), mask) : (pixel & 0x00FFFFFFu);
    }
};

void renderColumn(const Grid& g, const ConstPixels& src, const Pixels& dst, const Camera& cam, const Palette& pal,
                  int u) {
    const double az = cam.yaw_rad + (u - cam.cx) * cam.radPerColumn;
    const double dx = std::sin(az), dy = std::cos(az);
    const Span s = raySpan(cam.x0, cam.y0, dx, dy, g.columns - 1, g.rows - 1);
    int yTop = dst.height;   // rows yTop .. height - 1 are painted
    auto fill = [&](int from, std::uint32_t colour) {
        from = std::max(from, 0);
        for (int y = from; y < yTop; ++y) dst.row(y)[u] = colour;
        yTop = std::min(yTop, from);
    };
    const double start = std::max(s.enter, cam.nearStep_cells);
    bool first = true;
    for (double t = start; t <= s.exit && yTop > 0;) {
        if (t > cam.sinking_cells && cam.row(cam.highest_m, t) >= yTop) break;
        const double x = cam.x0 + t * dx, y = cam.y0 + t * dy;
        const double rowF = cam.row(g.at(x, y), t);
        const int row = rowF < -1.0 ? -1 : int(std::lround(std::min(rowF, 2.0 * dst.height)));
        if (first && s.enter > cam.nearStep_cells) fill(row + 1, pal.offMap);   // the eye stands off the map
        first = false;
        if (row < yTop)
            fill(row, pal.texture(src.clampedAt(int(std::lround(x)), int(std::lround(y)))));
        t += std::max(cam.nearStep_cells, t * cam.radPerColumn);
    }
    if (yTop > 0 && yTop < dst.height) dst.row(yTop)[u] = pal.skyline;
    for (int y = 0; y < yTop; ++y) dst.row(y)[u] = pal.sky;
}

bool finite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

} // namespace

extern "C" VLTDLX32_API int32_t drawpic3D(const vlt_grid_i16* grid, const uint32_t* source, int32_t sourceWidth,
                                          int32_t sourceHeight, int32_t sourceStride, uint32_t* target,
                                          int32_t targetWidth, int32_t targetHeight, int32_t targetStride,
                                          float mapSize_km, float fieldOfView_rad, float nearStep_cells, float ox,
                                          float oy, float oElev_m, float tx, float ty, float tElev_m,
                                          int32_t colour1, int32_t colour2, int32_t colour3) {
    vltdlx32::ClearUpperVectors();
    if (!grid || !grid->cells || grid->columns < 2 || grid->rows < 2) return -1;
    if (!vltdlx32::UsablePixels(source, sourceWidth, sourceHeight, sourceStride) ||
        !vltdlx32::UsablePixels(target, targetWidth, targetHeight, targetStride))
        return -1;
    if (!finite({mapSize_km, fieldOfView_rad, nearStep_cells, ox, oy, oElev_m, tx, ty, tElev_m}) ||
        !(mapSize_km > 0) || !(fieldOfView_rad > 0))
        return -1;

    const Grid g{grid->cells, grid->columns, grid->rows};
    const ConstPixels src{source, sourceWidth, sourceHeight, sourceStride / 4};
    const Pixels dst{target, targetWidth, targetHeight, targetStride / 4};
    const int lastRow = g.rows - 1;

    Camera cam{};
    cam.x0 = ox;
    cam.y0 = lastRow - double(oy);
    cam.eye_m = oElev_m;
    cam.cell_m = double(mapSize_km) * 1000.0 / lastRow;
    cam.nearStep_cells = std::clamp(double(nearStep_cells), kLeastNearStep_cells, kLargestNearStep_cells);
    const double fov = std::clamp(double(fieldOfView_rad), kLeastFieldOfView_rad, kWidestFieldOfView_rad);
    cam.radPerColumn = fov / targetWidth;
    cam.f_px = targetWidth / fov;
    cam.cx = int(std::nearbyint(targetWidth / 2.0));
    cam.cy = int(std::nearbyint(targetHeight / 2.0));
    const double east = double(tx) - cam.x0, north = (lastRow - double(ty)) - cam.y0;
    const double target_cells = std::hypot(east, north);
    cam.yaw_rad = target_cells > 0 ? std::atan2(east, north) : 0.0;
    const double target_m = target_cells * cam.cell_m;
    cam.tanPitch = target_m > 0 ? (tElev_m - cam.drop_m(target_m) - cam.eye_m) / target_m : 0.0;

    cam.highest_m = -std::numeric_limits<double>::infinity();
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) cam.highest_m = std::max(cam.highest_m, g.elevation(c, r));
    cam.sinking_cells = std::sqrt(kTwiceEarthRadius_m * std::max(0.0, cam.eye_m - cam.highest_m)) / cam.cell_m;

    const std::int32_t marker =
        markerRow(g, cam, std::sin(cam.yaw_rad), std::cos(cam.yaw_rad), target_cells, targetHeight);

    Palette pal{};
    const std::uint32_t third = vltdlx32::PixelFromRgb(colour3);
    pal.eye = third != 0;
    pal.mask = pal.eye ? vltdlx32::ChannelMask(third) : 0x00FFFFFFu;
    pal.sky = vltdlx32::PixelFromRgb(colour1) & pal.mask;
    pal.offMap = vltdlx32::PixelFromRgb(colour2) & pal.mask;
    pal.skyline = third & pal.mask;

    for (int u = 0; u < targetWidth; ++u) {
        renderColumn(g, src, dst, cam, pal, u);
        if (!vltdlx32::ReportProgress(u + 1)) break;
    }
    return marker;
}
