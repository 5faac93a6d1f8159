// The terrain colourings of map pictures as engines: the block of cells a
// selection gives, elevation bands, floods (against a breadth-first search
// written here), contour blending and levels, and relief shadows.
#include "overlays/ElevationContours.h"
#include "overlays/ReliefShadow.h"
#include "overlays/StrataFlood.h"
#include "overlays/TerrainPixels.h"
#include "tests/overlays/TerrainGrids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

using namespace overlays;
using terraintest::MakeGrid;

namespace {

const TerrainProgress kGoOn = [](int) { return true; };

// ---- The block of cells ----

struct SpanCase {
    const char* what;
    // Active flag, left, top, width, height, in picture pixels counted from 0. The last cell is
    // first + size - 1: left 2 and width 4 give columns 2 to 5.
    SelectionRect selection;
    CellSpan expected;
};

TEST(TerrainWorkSpan, IsTheSelectionPartOnTheGrid) {
    const SpanCase cases[] = {
        {"no selection", {false, 3, 3, 4, 4}, {0, 19, 0, 9}},
        {"inside", {true, 2, 3, 4, 5}, {2, 5, 3, 7}},
        {"partly outside", {true, -5, 7, 10, 10}, {0, 4, 7, 9}},
        {"wholly outside", {true, 30, 20, 5, 5}, {30, 19, 20, 9}},
        {"halves to even", {true, 2.5, 3.5, 3, 3}, {2, 4, 4, 6}},
    };
    for (const SpanCase& c : cases) {
        // The first two arguments are the last column and row, not the counts, so this grid has 20
        // columns and 10 rows.
        const CellSpan s = TerrainWorkSpan(19, 9, c.selection);
        EXPECT_EQ(s.firstColumn, c.expected.firstColumn) << c.what;
        EXPECT_EQ(s.lastColumn, c.expected.lastColumn) << c.what;
        EXPECT_EQ(s.firstRow, c.expected.firstRow) << c.what;
        EXPECT_EQ(s.lastRow, c.expected.lastRow) << c.what;
    }
    EXPECT_TRUE(TerrainWorkSpan(19, 9, {true, 30, 20, 5, 5}).empty());
}

// ---- Strata ----

struct StrataCase {
    const char* what;
    float minimum, maximum;
    SelectionRect selection;
};

TEST(Strata, PaintsExactlyTheCellsOfTheBandInTheBlock) {
    const auto grid = MakeGrid(23, 17, [](int c, int r) { return (c * 7 + r * 13) % 40 - 5; });
    const std::int32_t colour = 0x204080;   // red 0x80, green 0x40, blue 0x20
    const StrataCase cases[] = {
        {"band", 3, 12, {}},
        {"min = max", 7, 7, {}},
        {"min > max", 12, 3, {}},
        {"negative band", -5, -1, {}},
        {"selection partly outside", 0, 20, {true, 15, -4, 20, 10}},
        {"selection wholly outside", 0, 20, {true, 40, 40, 5, 5}},
    };
    for (bool solid : {true, false}) {
        for (const StrataCase& c : cases) {
            PixelArray pixels = terraintest::PatternPixels(23, 17);
            const PixelArray before = pixels;
            const CellSpan span = TerrainWorkSpan(22, 16, c.selection);
            ASSERT_TRUE(PaintStrata(grid, pixels, span, {c.minimum, c.maximum, colour, solid}, kGoOn));
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 23; ++x) {
                    // Grid rows count up from the south and picture rows down from the top, so
                    // picture row 0 is grid row 16. The pixel array adds a third convention: its
                    // indexes start at 1, hence x + 1 and y + 1.
                    const int e = grid(x, 16 - y);
                    const bool inBlock = x >= span.firstColumn && x <= span.lastColumn && y >= span.firstRow &&
                                         y <= span.lastRow;
                    const bool inBand = e >= c.minimum && e <= c.maximum;
                    const std::uint32_t old = before(x + 1, y + 1);
                    // Pixels hold red in the high colour byte and the program colour in the low
                    // one, so 0x204080 is painted as 0x804020. Solid replaces the whole pixel; the
                    // tint keeps only the bits that pixel and colour share, so a red byte 0xC8
                    // becomes 0xC8 & 0x80 = 0x80.
                    const std::uint32_t want = !(inBlock && inBand) ? old
                                               : solid              ? 0x804020u
                                                                    : (old & 0x804020u);
                    ASSERT_EQ(pixels(x + 1, y + 1), want) << c.what << " solid " << solid << " at " << x << "," << y;
                }
        }
    }
}

TEST(Strata, ATintOfWhiteChangesNothingAndOfBlackBlackensTheBand) {
    const auto grid = MakeGrid(8, 6, [](int c, int) { return c; });
    PixelArray pixels = terraintest::PatternPixels(8, 6);
    const PixelArray before = pixels;
    PaintStrata(grid, pixels, TerrainWorkSpan(7, 5, {}), {0, 100, 0xFFFFFF, false}, kGoOn);
    EXPECT_EQ(pixels, before);
    // The band 2 to 4 takes columns 2 to 4, which are pixels 3 to 5. Pixel 3 checks that the lower
    // limit belongs to the band and pixel 6, elevation 5, that the upper one ends it.
    PaintStrata(grid, pixels, TerrainWorkSpan(7, 5, {}), {2, 4, 0, false}, kGoOn);
    for (int y = 1; y <= 6; ++y) {
        EXPECT_EQ(pixels(3, y) & 0xFFFFFF, 0u);
        EXPECT_EQ(pixels(6, y), before(6, y));
    }
}

TEST(Strata, AStopAnswersFalseAtTheRowItCameAt) {
    const auto grid = MakeGrid(8, 6, [](int, int) { return 1; });
    PixelArray pixels = terraintest::PatternPixels(8, 6);
    std::vector<int> rows;
    // The callback is given picture rows from 0. Its refusal at row 2 must end the painting there,
    // so no row after 2 is asked about and the function answers false.
    EXPECT_FALSE(PaintStrata(grid, pixels, TerrainWorkSpan(7, 5, {}), {0, 2, 0, true}, [&](int y) {
        rows.push_back(y);
        return y < 2;
    }));
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2}));
}

TEST(Strata, APictureTwoPixelsNarrowerAndLowerIsPaintedWhereItHasPixels) {
    const auto grid = MakeGrid(10, 8, [](int, int) { return 5; });
    PixelArray pixels = terraintest::PatternPixels(8, 6);
    ASSERT_TRUE(PaintStrata(grid, pixels, TerrainWorkSpan(9, 7, {}), {0, 9, 0x0000FF, true}, kGoOn));
    for (int y = 1; y <= 6; ++y)
        for (int x = 1; x <= 8; ++x) ASSERT_EQ(pixels(x, y), 0xFF0000u);
}

// ---- Flood ----

// The flooded cells by a plain breadth-first search over the 8 neighbours.
std::vector<std::uint8_t> ReferenceFlood(const terrain::ElevationGrid& g, int sx, int sy, float height) {
    std::vector<std::uint8_t> mark(std::size_t(g.columns() * g.rows()), 0);
    // A height of 0 or more floods up to seed elevation plus height. A negative one switches to
    // flat mode, in which its size plays no part and only cells at exactly the seed's elevation
    // are taken.
    const float level = height >= 0 ? g(sx, sy) + height : float(g(sx, sy));
    auto ok = [&](int c, int r) { return height >= 0 ? g(c, r) <= level : float(g(c, r)) == level; };
    std::deque<std::pair<int, int>> queue{{sx, sy}};
    // Cells are marked when queued, not when taken out, so a cell with several flooded neighbours
    // enters the queue once.
    mark[std::size_t(sy * g.columns() + sx)] = 1;
    while (!queue.empty()) {
        const auto [c, r] = queue.front();
        queue.pop_front();
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int nc = c + dc, nr = r + dr;
                // contains comes first, as the mark index is valid only for cells on the grid. The
                // step with dc and dr both 0 drops out here because the cell is already marked.
                if (!g.contains(nc, nr) || mark[std::size_t(nr * g.columns() + nc)] || !ok(nc, nr)) continue;
                mark[std::size_t(nr * g.columns() + nc)] = 1;
                queue.push_back({nc, nr});
            }
    }
    return mark;
}

void ExpectSameFlood(const terrain::ElevationGrid& g, int sx, int sy, float height, const char* what) {
    const FloodRegion region = FloodFrom(g, sx, sy, height, kGoOn);
    ASSERT_FALSE(region.stopped);
    EXPECT_EQ(region.mark, ReferenceFlood(g, sx, sy, height)) << what << " seed " << sx << "," << sy << " h " << height;
    std::int64_t count = 0;
    for (auto m : region.mark) count += m;
    EXPECT_EQ(region.cells, count) << what;
}

TEST(Flood, MatchesABreadthFirstSearch) {
    // Two basins joined only where two low cells touch at a corner.
    const auto diagonal = MakeGrid(9, 7, [](int c, int r) {
        if (c < 4 && r < 3) return 1;
        // This cell touches the first basin at (3, 2) and the second at (5, 4) by corners alone;
        // with four neighbours the flood would end after the first basin's 12 cells.
        if (c == 4 && r == 3) return 1;
        if (c > 4 && r > 3) return 1;
        return 9;
    });
    ExpectSameFlood(diagonal, 0, 0, 0, "diagonal link");
    EXPECT_TRUE(FloodFrom(diagonal, 0, 0, 0, kGoOn).flooded(8, 6));
    // A seed whose neighbours are all higher: the seed alone.
    const auto pit = MakeGrid(5, 5, [](int c, int r) { return c == 2 && r == 2 ? 0 : 10; });
    ExpectSameFlood(pit, 2, 2, 3, "pit");
    EXPECT_EQ(FloodFrom(pit, 2, 2, 3, kGoOn).cells, 1);
    // Flat mode: only the cells at the seed's elevation, not lower ones.
    const auto terraces = MakeGrid(12, 10, [](int c, int r) { return (c + r) % 3 == 0 ? 4 : (c < 6 ? 2 : 4); });
    // Seed elevation is 4. Flat mode passes over the cells at 2, while height 0 is no flat mode:
    // its level 4 takes them too, so the second flood fills all 120 cells.
    ExpectSameFlood(terraces, 0, 0, -1, "flat");
    ExpectSameFlood(terraces, 0, 0, 0, "relative");
    // Random terrain, many seeds and heights.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 40; ++trial) {
        const auto g = MakeGrid(17 + trial % 5, 13 + trial % 7, [&](int, int) { return int(rng() % 6); });
        const int sx = int(rng() % unsigned(g.columns())), sy = int(rng() % unsigned(g.rows()));
        // Heights run through -1, 0, 1 and 2, so one trial in four is in flat mode.
        ExpectSameFlood(g, sx, sy, float(trial % 4) - 1, "random");
    }
}

TEST(Flood, ASerpentineBasinIsFilledToItsEnd) {
    // A one-cell-wide channel winding back and forth through walls.
    const int side = 61;
    const auto g = MakeGrid(side, side, [](int c, int r) {
        if (r % 2 == 0) return 0;                         // channel rows
        // Odd rows are walls with one gap, east in row 1, west in row 3 and so on in turn, which
        // forces the flood along the full width of each row between two walls.
        const bool gapAtEast = (r / 2) % 2 == 0;
        return (gapAtEast ? c == side - 1 : c == 0) ? 0 : 100;
    });
    ExpectSameFlood(g, 0, 0, 5, "serpentine");
    // The last wall, row 59, opens at the west, so (0, 60) is reached only after all 30 walls.
    EXPECT_TRUE(FloodFrom(g, 0, 0, 5, kGoOn).flooded(0, side - 1));
}

TEST(Flood, TheSeedIsClampedAndAStopIsReported) {
    const auto g = MakeGrid(6, 4, [](int c, int) { return c; });
    ExpectSameFlood(g, 5, 3, 0, "corner");
    EXPECT_EQ(FloodFrom(g, 99, -7, 0, kGoOn).mark, ReferenceFlood(g, 5, 0, 0));
    std::vector<int> counts;
    const FloodRegion done = FloodFrom(g, 0, 0, 100, [&](int n) {
        counts.push_back(n);
        return true;
    });
    EXPECT_EQ(counts, (std::vector<int>{64, 96}));
    // This answers false at 96, the last call of the run above, and the region still has to be
    // reported as stopped.
    EXPECT_TRUE(FloodFrom(g, 0, 0, 100, [](int n) { return n < 96; }).stopped);
}

TEST(Flood, PaintsOnlyFloodedCellsThatHaveAPixel) {
    const auto g = MakeGrid(6, 5, [](int c, int) { return c < 3 ? 0 : 9; });
    const FloodRegion region = FloodFrom(g, 0, 0, 1, kGoOn);
    PixelArray pixels = terraintest::PatternPixels(4, 3);   // two narrower and lower
    const PixelArray before = pixels;
    PaintFlood(region, pixels, 0x00FF00);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixels(x + 1, y + 1), x < 3 ? 0x00FF00u : before(x + 1, y + 1)) << x << "," << y;
}

// Two basins at 0 m joined only by a corridor of void cells holding the
// fill (0, or -32768): with the ground rule the flood stays in its basin and
// never marks a void; a seed on a void floods nothing and says so.
TEST(Flood, NeitherSpreadsIntoNorStartsFromACellWithoutGround) {
    for (const int fill : {0, -32768}) {
        SCOPED_TRACE(fill);
        const auto corridor = [](int c, int r) { return r == 3 && c >= 4 && c <= 6; };
        const auto g = MakeGrid(11, 7, [&](int c, int r) {
            if (corridor(c, r)) return fill;
            return c <= 3 || c >= 7 ? 0 : 50;
        });
        const CellHoldsGround ground = [&](int c, int r) { return !corridor(c, r); };
        // The level is 10, above either fill and below the wall at 50, so elevation alone would
        // let the flood through; only the ground rule closes the corridor.
        const FloodRegion west = FloodFrom(g, 0, 0, 10, kGoOn, ground);
        EXPECT_FALSE(west.seedWithoutGround);
        EXPECT_EQ(west.cells, 4 * 7) << "the west basin alone";
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 11; ++c) EXPECT_EQ(west.flooded(c, r), c <= 3) << c << "," << r;
        // Without the rule the fill joins the basins: what the rule prevents.
        EXPECT_EQ(FloodFrom(g, 0, 0, 10, kGoOn).cells, 2 * 4 * 7 + 3);

        const FloodRegion fromVoid = FloodFrom(g, 5, 3, 100, kGoOn, ground);
        EXPECT_TRUE(fromVoid.seedWithoutGround);
        EXPECT_EQ(fromVoid.cells, 0);
        // Counts the marks themselves as well, since a zero in cells alone would not show that the
        // seed was left unmarked.
        EXPECT_EQ(std::count(fromVoid.mark.begin(), fromVoid.mark.end(), 1), 0);
    }
}

// ---- Contours ----

TEST(ContourBlend, AddAndMultiplyRoundHalvesToEven) {
    struct Case { int p, k, add, multiply; };
    const Case cases[] = {
        {255, 255, 255, 255}, {200, 255, 228, 200},   // white: Multiply leaves the pixel
        {200, 0, 100, 0},     {201, 0, 100, 0},       // black: Add halves, 100.5 to 100
        {203, 0, 102, 0},     {1, 0, 0, 0},           // 101.5 to 102, 0.5 to 0
        {3, 0, 2, 0},         {128, 128, 128, 64},
    };
    for (const Case& c : cases) {
        // Add is the mean of the two bytes and Multiply is p * k / 255: for 200 and 255 the mean
        // 227.5 goes to the even 228, and 128 x 128 / 255 = 64.25 gives 64.
        EXPECT_EQ(BlendAdd(c.p, c.k), c.add) << c.p << " " << c.k;
        EXPECT_EQ(BlendMultiply(c.p, c.k), c.multiply) << c.p << " " << c.k;
    }
}

TEST(ContourLevels, RoundDownAndReachFarBeyondSixteenBits) {
    // -1 / 50 must round down to -1. Cut toward zero it would be 0, the level of 0 to 49 m, and
    // the contour at sea level would vanish.
    EXPECT_EQ(ContourLevel(-1, 50), -1);
    EXPECT_EQ(ContourLevel(0, 50), 0);
    EXPECT_EQ(ContourLevel(49, 50), 0);
    EXPECT_EQ(ContourLevel(50, 50), 1);
    EXPECT_EQ(ContourLevel(3000, 0.01f), 300000);
    EXPECT_NE(ContourLevel(3000, 0.001f), ContourLevel(3001, 0.001f));
    // Levels near 1e12 and 2e12 are past 32 bits as well; held at a common limit, the two would
    // come out equal.
    EXPECT_NE(ContourLevel(1, 1e-12f), ContourLevel(2, 1e-12f));
    for (double bad : {0.0, -5.0, std::nan(""), double(INFINITY)}) EXPECT_FALSE(ValidContourInterval(bad)) << bad;
    EXPECT_TRUE(ValidContourInterval(0.001));
}

// Contour pixels by the definition: the level differs from the west or the
// south neighbour (each clamped to the grid).
bool OnContour(const terrain::ElevationGrid& g, int x, int y, float interval) {
    const int R = g.lastRow(), row = R - y;
    const auto a = ContourLevel(g(x, row), interval);
    // In column 0 and grid row 0 the clamp makes the cell its own neighbour, so the grid's west
    // and south edges draw no contour of themselves.
    return a != ContourLevel(g(std::max(0, x - 1), row), interval) ||
           a != ContourLevel(g(x, std::max(0, row - 1)), interval);
}

TEST(Contours, MarkTheLevelChangesWithTheBlend) {
    const auto g = terraintest::Rolling(40, 30);
    for (float interval : {50.0f, 7.5f, 0.25f, 5000.0f}) {
        PixelArray pixels = terraintest::PatternPixels(40, 30);
        const PixelArray before = pixels;
        ASSERT_TRUE(PaintContours(g, pixels, TerrainWorkSpan(39, 29, {}), {interval, 0, true}, kGoOn));
        int marked = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const std::uint32_t old = before(x + 1, y + 1);
                const std::uint32_t halved = std::uint32_t(BlendAdd((old >> 16) & 255, 0)) << 16 |
                                             std::uint32_t(BlendAdd((old >> 8) & 255, 0)) << 8 | BlendAdd(old & 255, 0);
                const bool on = OnContour(g, x, y, interval);
                marked += on;
                ASSERT_EQ(pixels(x + 1, y + 1), on ? halved : old) << interval << " at " << x << "," << y;
            }
        if (interval > 1000) EXPECT_EQ(marked, 0);   // no negative elevations
        else EXPECT_GT(marked, 0);
    }
}

// A void on flat ground: its fill (0 or -32768 under ground at 120 m)
// would draw a ring round it; cells without ground are compared with
// nothing, so not one pixel is marked.
TEST(Contours, AVoidOnFlatGroundDrawsNoRing) {
    for (const int fill : {0, -32768}) {
        SCOPED_TRACE(fill);
        const auto hole = [](int c, int r) { return c >= 4 && c <= 6 && r >= 3 && r <= 5; };
        // At interval 50 the ground is level 2, the fill 0 is level 0 and -32768 is level -656, so
        // read as elevations the hole's edge is a level change.
        const auto g = MakeGrid(11, 9, [&](int c, int r) { return hole(c, r) ? fill : 120; });
        const CellHoldsGround ground = [&](int c, int r) { return !hole(c, r); };
        PixelArray pixels = terraintest::PatternPixels(11, 9);
        const PixelArray before = pixels;
        ASSERT_TRUE(PaintContours(g, pixels, TerrainWorkSpan(10, 8, {}), {50, 0, false}, kGoOn, ground));
        EXPECT_EQ(pixels, before);
        // Read raw, the fill rings the hole.
        ASSERT_TRUE(PaintContours(g, pixels, TerrainWorkSpan(10, 8, {}), {50, 0, false}, kGoOn));
        EXPECT_NE(pixels, before);
    }
}

TEST(Contours, NegativeElevationsAreALevelBelowZero) {
    // With interval 1000, -1 is level -1 and 0 is level 0, so the change lies between columns 1
    // and 2. A cell is compared with its west neighbour, so column 2, pixel 3, takes the mark and
    // pixel 2 stays.
    const auto g = MakeGrid(4, 1, [](int c, int) { return c < 2 ? -1 : 0; });
    PixelArray pixels = terraintest::PatternPixels(4, 1);
    PaintContours(g, pixels, TerrainWorkSpan(3, 0, {}), {1000, 0xFFFFFF, false}, kGoOn);
    const PixelArray before = terraintest::PatternPixels(4, 1);
    EXPECT_EQ(pixels, before);   // Multiply by white: unchanged even where marked
    PaintContours(g, pixels, TerrainWorkSpan(3, 0, {}), {1000, 0, false}, kGoOn);
    EXPECT_EQ(pixels(3, 1) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixels(2, 1), before(2, 1));
}

TEST(Contours, ASelectionComparesWithTheCellsJustOutsideIt) {
    // Levels change between columns 4 and 5 and between rows 3 and 4 (south up).
    const auto g = MakeGrid(10, 8, [](int c, int r) { return (c >= 5 ? 100 : 0) + (r >= 4 ? 100 : 0); });
    PixelArray pixels = terraintest::PatternPixels(10, 8);
    const PixelArray before = pixels;
    // Pixel rows 1..4 are grid rows 6..3; columns 5..7.
    ASSERT_TRUE(PaintContours(g, pixels, TerrainWorkSpan(9, 7, {true, 5, 1, 3, 4}), {50, 0, false}, kGoOn));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool marked = pixels(x + 1, y + 1) != before(x + 1, y + 1);
            const bool inside = x >= 5 && x <= 7 && y >= 1 && y <= 4;
            // Column 5 differs from column 4, which lies outside the selection, and so is marked
            // all the way down. Picture row 3 is grid row 4 and differs from grid row 3 to its
            // south. The other cells of the block match both neighbours.
            EXPECT_EQ(marked, inside && (x == 5 || y == 3)) << x << "," << y;
        }
}

TEST(Contours, APictureTwoPixelsNarrowerIsPaintedWithoutError) {
    const auto g = terraintest::Cone(30, 300, 20);
    PixelArray pixels = terraintest::PatternPixels(28, 30);
    const PixelArray before = pixels;
    ASSERT_TRUE(PaintContours(g, pixels, TerrainWorkSpan(29, 29, {}), {50, 0, false}, kGoOn));
    EXPECT_NE(pixels, before);
}

// ---- Relief shadows ----

ShadowMask MaskOf(const terrain::ElevationGrid& g, double az, double el, double cell_m = 30) {
    return ComputeShadowMask(g, {az, el, cell_m}, nullptr);
}

int Shadowed(const ShadowMask& m) {
    int n = 0;
    for (auto s : m.shadowed) n += s;
    return n;
}

TEST(Shadow, BrightnessFromTheReductionFactor) {
    struct Case { double reduction, brightness; };
    // Brightness is 1 - reduction / 100 held between 0 and 1, so 150 gives 0 and not -0.5, and -5
    // gives 1 and not 1.05.
    for (const Case& c : {Case{0, 1}, Case{30, 0.7}, Case{100, 0}, Case{150, 0}, Case{-5, 1}})
        EXPECT_DOUBLE_EQ(ShadowBrightness(c.reduction), c.brightness) << c.reduction;
}

TEST(Shadow, DarkeningByReduction) {
    ShadowMask mask;
    mask.columns = 3;
    mask.rows = 2;
    // Row by row from the top, three cells each: pixels (1, 1), (3, 1) and (3, 2) are in shadow,
    // and (2, 1) is lit and must keep its value whatever the factor.
    mask.shadowed = {1, 0, 1, 0, 0, 1};
    struct Case { double reduction; std::uint32_t shadowedPixel; };
    // Pixel bytes 200, 101, 3: 30 % gives 140, 70.7 -> 71, 2.1 -> 2.
    for (const Case& c : {Case{0, 0xC86503u}, Case{100, 0}, Case{-5, 0xC86503u}, Case{30, 0x8C4702u}}) {
        PixelArray pixels;
        pixels.redim(3, 2);
        for (int y = 1; y <= 2; ++y)
            for (int x = 1; x <= 3; ++x) pixels(x, y) = 0xC86503u;
        ASSERT_TRUE(DarkenShadows(mask, ShadowBrightness(c.reduction), pixels, kGoOn));
        EXPECT_EQ(pixels(1, 1), c.shadowedPixel) << c.reduction;
        EXPECT_EQ(pixels(3, 2), c.shadowedPixel) << c.reduction;
        EXPECT_EQ(pixels(2, 1), 0xC86503u) << c.reduction;
    }
}

TEST(Shadow, NoShadowWithTheLightOverhead) {
    // At 90 degrees the terrain height counts with the cosine, about 6e-17, so even 2000 m adds
    // nothing against the way gained along the sweep line and no sample falls below an earlier
    // one.
    EXPECT_EQ(Shadowed(MaskOf(terraintest::Cone(41, 2000, 200), 315, 90)), 0);
    EXPECT_EQ(Shadowed(MaskOf(terraintest::Rolling(50, 40), 30, 90)), 0);
}

TEST(Shadow, AFlatGridAtTheHorizonIsShadowedBeyondThePointNearestTheCentre) {
    const auto flat = MakeGrid(41, 41, [](int, int) { return 100; });
    // Light from the north: each column is a sweep line; from the middle row
    // on southward every sample is lower than one before it. Samples lie
    // north of the last row, which no sample reaches.
    const ShadowMask m = MaskOf(flat, 0, 0, 1000);
    // With the light at 0 degrees only the earth's curvature tells samples apart: about 0.157 m
    // per squared cell from the centre at 1000 m cells, so 0.63 m at two rows past row 20. Rows 20
    // and 21 are left open, because the samples need not fall on the middle row itself.
    for (int y = 0; y < 40; ++y)
        for (int x = 5; x <= 35; ++x) {
            if (y <= 19) {
                EXPECT_FALSE(m.at(x, y)) << x << "," << y;
            } else if (y >= 22) {
                EXPECT_TRUE(m.at(x, y)) << x << "," << y;
            }
        }
}

TEST(Shadow, EachSideOfAPeakAwayFromTheLightIsShadowed) {
    const auto peak = terraintest::Cone(41, 1000, 100);   // steep: 100 m per 30 m cell
    struct Case { double az; int dx, dy; };   // the shaded side, in pixels from the top
    for (const Case& c : {Case{0, 0, 1}, Case{90, -1, 0}, Case{180, 0, -1}, Case{270, 1, 0}}) {
        const ShadowMask m = MaskOf(peak, c.az, 20);
        // At 20 degrees the light sinks about 11 m per 30 m cell and the cone falls 100 m, so the
        // far slope is dark from the top. The test starts two cells out, clear of the summit,
        // where rounding samples to cells blurs the border.
        for (int d = 2; d <= 8; ++d) {
            EXPECT_TRUE(m.at(20 + c.dx * d, 20 + c.dy * d)) << c.az << " shaded side " << d;
            EXPECT_FALSE(m.at(20 - c.dx * d, 20 - c.dy * d)) << c.az << " lit side " << d;
        }
    }
}

TEST(Shadow, ABlockOnFlatGroundCastsAShadowOfItsHeightOverTheAngle) {
    // A 60 m block of 3 x 3 cells, 30 m cells, light from the west at 45°:
    // 60 / (tan 45° x 30) = 2 cells of shadow east of it.
    const auto g = MakeGrid(41, 21, [](int c, int r) { return c >= 10 && c <= 12 && r >= 9 && r <= 11 ? 60 : 0; });
    // The second angle has a tangent of 0.5, which gives 60 / (0.5 x 30) = 4 cells.
    for (const auto& [elevation, cells] : {std::pair{45.0, 2}, std::pair{26.56505117707799, 4}}) {
        const ShadowMask m = ComputeShadowMask(g, {270, elevation, 30}, nullptr);
        int length = 0;
        while (m.at(13 + length, 10)) ++length;
        // One cell of slack, because the shadow's end is found by samples 0.707 cell apart and
        // rounded to whole cells.
        EXPECT_NEAR(length, cells, 1) << elevation;
        EXPECT_FALSE(m.at(9, 10));
    }
}

TEST(Shadow, EverySweepStaysInsideTheGrid) {
    // Address sanitizer watches the reads: samples on the north and east
    // edges must not reach beyond the last row or column.
    const auto g = MakeGrid(9, 7, [](int c, int r) { return (c * 31 + r * 17) % 50; });
    for (int az = 0; az < 360; az += 3) {
        const ShadowMask m = MaskOf(g, az, 5);
        EXPECT_EQ(int(m.shadowed.size()), 63);
    }
    const auto tiny = MakeGrid(1, 1, [](int, int) { return 0; });
    EXPECT_EQ(Shadowed(MaskOf(tiny, 0, 10)), 0);
}

TEST(Shadow, AStopEndsTheSweep) {
    int lines = 0;
    // Called once for each sweep line; the third answer is false, and the count of 3 shows that no
    // line follows it.
    const ShadowMask m = ComputeShadowMask(terraintest::Rolling(30, 30), {315, 10, 30}, [&](double) { return ++lines < 3; });
    EXPECT_TRUE(m.stopped);
    EXPECT_EQ(lines, 3);
}

} // namespace
