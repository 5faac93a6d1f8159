#include "overlays/StrataFlood.h"

#include <algorithm>

namespace overlays {

namespace {

// A progress call every this many cells of a flood, so that Stop acts
// during a large one.
constexpr std::int64_t kFloodCellsPerProgress = 1 << 16;

// Progress counts of the flood: while it grows, and the two closing steps.
constexpr int kFloodGrowing = 32, kFloodClosing = 64, kFloodDone = 96;

} // namespace

bool PaintStrata(const terrain::ElevationGrid& grid, PixelArray& pixels, const CellSpan& span,
                 const StrataBand& band, const TerrainProgress& progress, const CellHoldsGround& ground) {
    const int lastRow = grid.lastRow();
    const std::uint32_t colour = PixelBytesOf(band.colour);
    for (int y = span.firstRow; y <= span.lastRow; ++y) {
        if (y < pixels.height()) {
            const int row = lastRow - y;
            const int lastX = std::min(span.lastColumn, pixels.width() - 1);
            for (int x = span.firstColumn; x <= lastX; ++x) {
                const float e = float(grid(x, row));
                if (e < band.minimum_m || e > band.maximum_m) continue;
                if (ground && !ground(x, row)) continue;
                std::uint32_t& p = PixelAt(pixels, x, y);
                if (band.solid) SetPixelColour(p, colour);
                else p &= colour | 0xFF000000u;   // a tint: white takes the colour, dark stays dark
            }
        }
        if (progress && !progress(y)) return false;
    }
    return true;
}

float FloodLevel(const terrain::ElevationGrid& grid, int seedColumn, int seedRow, float height_m) {
    const float seed = float(grid(seedColumn, seedRow));
    return height_m >= 0 ? seed + height_m : seed;
}

FloodRegion FloodFrom(const terrain::ElevationGrid& grid, int seedColumn, int seedRow, float height_m,
                      const TerrainProgress& progress, const CellHoldsGround& ground) {
    FloodRegion region;
    region.columns = grid.columns();
    region.rows = grid.rows();
    if (grid.empty()) return region;
    region.mark.assign(std::size_t(region.columns) * std::size_t(region.rows), 0);
    const int sx = std::clamp(seedColumn, 0, grid.lastColumn());
    const int sy = std::clamp(seedRow, 0, grid.lastRow());
    const auto hasGround = [&ground](int c, int r) { return !ground || ground(c, r); };
    // A fill value is no height to rise from.
    if (!hasGround(sx, sy)) {
        region.seedWithoutGround = true;
        return region;
    }
    const bool flat = height_m < 0;
    const float level = FloodLevel(grid, sx, sy, height_m);
    // A void is no low ground: its fill (0, -32768) would carry the water
    // into it and through it.
    auto qualifies = [&](int c, int r) {
        const float e = float(grid(c, r));
        return (flat ? e == level : e <= level) && hasGround(c, r);
    };
    auto marked = [&](int c, int r) -> std::uint8_t& {
        return region.mark[std::size_t(r) * std::size_t(region.columns) + std::size_t(c)];
    };

    // Scanline fill: a run of a row is filled at once; the rows above and
    // below are scanned one cell beyond each end of the run (the diagonal
    // neighbours), and each unmarked qualifying run met there is queued once
    // by one of its cells.
    struct Seed { int column, row; };
    std::vector<Seed> pending{{sx, sy}};   // the seed always qualifies: level >= its elevation
    std::int64_t nextReport = kFloodCellsPerProgress;
    while (!pending.empty()) {
        const Seed s = pending.back();
        pending.pop_back();
        if (marked(s.column, s.row)) continue;   // filled by another run since it was queued
        marked(s.column, s.row) = 1;
        ++region.cells;
        int left = s.column, right = s.column;
        while (left > 0 && !marked(left - 1, s.row) && qualifies(left - 1, s.row)) {
            marked(--left, s.row) = 1;
            ++region.cells;
        }
        while (right < grid.lastColumn() && !marked(right + 1, s.row) && qualifies(right + 1, s.row)) {
            marked(++right, s.row) = 1;
            ++region.cells;
        }
        const int scanFrom = std::max(left - 1, 0), scanTo = std::min(right + 1, grid.lastColumn());
        for (int r : {s.row - 1, s.row + 1}) {
            if (r < 0 || r > grid.lastRow()) continue;
            bool inRun = false;
            for (int c = scanFrom; c <= scanTo; ++c) {
                const bool open = !marked(c, r) && qualifies(c, r);
                if (open && !inRun) pending.push_back({c, r});
                inRun = open;
            }
        }
        if (region.cells >= nextReport) {
            nextReport = region.cells + kFloodCellsPerProgress;
            if (progress && !progress(kFloodGrowing)) {
                region.stopped = true;
                return region;
            }
        }
    }
    for (int count : {kFloodClosing, kFloodDone}) {
        if (progress && !progress(count)) {
            region.stopped = true;
            return region;
        }
    }
    return region;
}

void PaintFlood(const FloodRegion& region, PixelArray& pixels, std::int32_t colour) {
    const std::uint32_t bytes = PixelBytesOf(colour);
    const int lastRow = region.rows - 1;
    for (int r = 0; r < region.rows; ++r) {
        const int y = lastRow - r;
        if (y >= pixels.height()) continue;
        const int columns = std::min(region.columns, pixels.width());
        for (int c = 0; c < columns; ++c)
            if (region.flooded(c, r)) SetPixelColour(PixelAt(pixels, c, y), bytes);
    }
}

} // namespace overlays
