// The computation library's 2D map renderer: colours by mode, relief,
// contours, no-data cells, and fastdraw's file and progress behaviour.
#include "core/ComputationLibrary.h"
#include "vltdlx32/MapRender.h"
#include "vltdlx32/vltdlx32.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QCryptographicHash>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <vector>

using namespace vltdlx32;

namespace {

// Renders small made-up elevation grids and compares the colours with values worked out by hand or
// with stored digests. flatMap and inputFor prepare the input, which points into the Map's cells,
// so the Map must outlive it. Single pixels and rows come from MapRenderer, whole pictures from
// RenderMapPixels with its threads and progress reports, and FastDrawCall goes through the built
// library to a BMP file. Grid row 0 is the southern one while picture row 0 is the northern one,
// so rows are mirrored between the two.
struct Map {
    int columns = 0, rows = 0;
    std::vector<std::int16_t> cells;
    // Cells are stored row by row: with 5 columns, at(2, 1) is cells[7]. Column and row must lie
    // inside the grid, as nothing checks them here.
    std::int16_t& at(int c, int r) { return cells[std::size_t(r) * columns + c]; }
};

Map flatMap(int columns, int rows, int elevation) {
    return Map{columns, rows, std::vector<std::int16_t>(std::size_t(columns) * rows, std::int16_t(elevation))};
}

// Gives the settings shared by most tests: light from 315 degrees and an elevation range of 0 to
// 1000 m. Mind the order of the last two parameters, contrast before brightness.
MapRenderInput inputFor(const Map& m, std::int16_t mode, float con = 30, float bri = 100) {
    MapRenderInput in;
    in.header.Mapmode = mode;
    in.header.con = con;
    in.header.bri = bri;
    in.header.light = 315;
    in.header.size = 10;
    in.header.minx = 0;
    in.header.maxx = 1000;
    // Only the pointer is kept, so m must stay alive and its cells must not be resized while the
    // input is in use.
    in.cells = m.cells.data();
    in.columns = m.columns;
    in.rows = m.rows;
    // Thresholds at 0, 100, 200 and so on. Colour i belongs to the band that ends at threshold i,
    // so 350 m, between thresholds 3 and 4, takes colour 4.
    for (int i = 0; i < kElevationThresholds; ++i) in.thresholds[std::size_t(i)] = std::int16_t(100 * i);
    for (int i = 0; i < kElevationColours; ++i)
        in.colours[std::size_t(i)] = {std::uint8_t(20 * i), std::uint8_t(200 - 15 * i), std::uint8_t(7 * i + 3)};
    return in;
}

// Picture pixel (x, y) of a rendering as red, green, blue.
Rgb8 pixelOf(const MapRenderInput& in, int x, int y) {
    std::vector<std::uint8_t> row(std::size_t(in.columns) * 3);
    // renderRow writes three bytes a pixel in the order blue, green, red, without row padding; the
    // return below turns them round.
    MapRenderer(in).renderRow(y, row.data());
    return {row[3 * std::size_t(x) + 2], row[3 * std::size_t(x) + 1], row[3 * std::size_t(x)]};
}

// Must stay the same formula as the colour table in inputFor, since tests compare rendered bands
// with it.
Rgb8 colour(int i) { return {std::uint8_t(20 * i), std::uint8_t(200 - 15 * i), std::uint8_t(7 * i + 3)}; }

struct ModeCase {
    const char* name;
    std::int16_t mode;
    int elevation;
    // Brightness stands before contrast here, the reverse of inputFor's parameters; the test body
    // swaps them.
    float bri;
    float con;
    Rgb8 expected;
};

// Level ground shows its base colour times the brightness factor exactly.
class LevelGround : public ::testing::TestWithParam<ModeCase> {};

TEST_P(LevelGround, ShowsTheBaseColourOfItsMode) {
    const ModeCase& c = GetParam();
    const Map m = flatMap(5, 4, c.elevation);
    // Pixel (2, 1) has neighbours on all sides. On level ground only the brightness factor acts:
    // 0.84 x 255 = 214.2 shows as 214.
    EXPECT_EQ(pixelOf(inputFor(m, c.mode, c.con, c.bri), 2, 1), c.expected) << c.name;
}

// X-ray gray follows the place in the 0 to 1000 m range: 500 m gives 127.5, shown as 128. At
// contrast 60 the distance from the middle doubles, so 750 m goes from 0.75 to 1.0 and shows
// white. An elevation equal to a threshold belongs to the band above it, hence colour 4 at 300 m.
INSTANTIATE_TEST_SUITE_P(
    Modes, LevelGround,
    ::testing::Values(
        ModeCase{"gray full brightness", 0, 300, 100, 30, {255, 255, 255}},
        // bri 70: factor 0.84
        ModeCase{"gray default brightness", 0, 300, 70, 30, {214, 214, 214}},
        // bri 10: factor held at 0.4
        ModeCase{"gray darkest", 0, 300, 10, 30, {102, 102, 102}},
        ModeCase{"absolute tint, water", 1, 0, 100, 30, {100, 150, 205}},
        ModeCase{"absolute tint, 500 m", 1, 500, 100, 30, {215, 210, 130}},
        ModeCase{"relative tint, bottom", 2, 0, 100, 30, {88, 150, 80}},
        ModeCase{"relative tint, top", 2, 1000, 100, 30, {245, 245, 245}},
        ModeCase{"x-ray bottom", 3, 0, 100, 30, {0, 0, 0}},
        ModeCase{"x-ray top", 3, 1000, 100, 30, {255, 255, 255}},
        ModeCase{"x-ray middle", 3, 500, 100, 30, {128, 128, 128}},
        // contrast 60 stretches twice around the middle gray
        ModeCase{"x-ray stretched", 3, 750, 100, 60, {255, 255, 255}},
        ModeCase{"x-ray inverted bottom", 4, 0, 100, 30, {255, 255, 255}},
        ModeCase{"rainbow below threshold 0", 5, -50, 100, 30, colour(0)},
        ModeCase{"rainbow above threshold 10", 5, 5000, 100, 30, colour(11)},
        ModeCase{"rainbow at a threshold, blended", 5, 300, 100, 30, colour(4)},
        ModeCase{"unknown mode draws gray", 9, 300, 100, 30, {255, 255, 255}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "x-ray top" becomes
        // "x_ray_top". The cast to unsigned char is needed because isalnum is undefined for
        // negative values.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(MapRenderer, RainbowBandsAreFlatWhenStratifiedAndBlendedOtherwise) {
    Map m = flatMap(3, 1, 350);   // halfway between thresholds 3 and 4: colour 4
    MapRenderInput in = inputFor(m, 5, 0, 100);
    // Without smoothing a band has one colour throughout, so 350 and 399 m must agree.
    in.smooth = false;
    EXPECT_EQ(MapRenderer(in).baseColour(350), colour(4));
    EXPECT_EQ(MapRenderer(in).baseColour(399), colour(4));
    // Halfway between colour 4 (80, 140, 31) and colour 5 (100, 125, 38) lies (90, 132.5, 34.5),
    // which rounds to the values expected below.
    in.smooth = true;
    // Colour 4 at 300 m blends toward colour 5 at 400 m.
    EXPECT_EQ(MapRenderer(in).baseColour(350), (Rgb8{90, 133, 35}));
    // At the threshold itself the blend has arrived at the next colour, so neighbouring bands meet
    // without a jump.
    EXPECT_EQ(MapRenderer(in).baseColour(400), colour(5));
    // Colours 0 and 11 stay plain.
    EXPECT_EQ(MapRenderer(in).baseColour(-1), colour(0));
    // 1000 m equals the last threshold and already counts as above it.
    EXPECT_EQ(MapRenderer(in).baseColour(1000), colour(11));
}

TEST(MapRenderer, SlopesFacingTheLightAreBrighterThanLevelGroundAndTheOthersDarker) {
    // A ridge running north-south: the west flank faces the light from the
    // north-west (315 degrees), the east flank turns away from it.
    Map m = flatMap(21, 9, 0);
    // Columns 5 and 15 are both 500 m high, so any difference between them comes from the slope
    // alone.
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.columns; ++c) m.at(c, r) = std::int16_t(1000 - 100 * std::abs(c - 10));
    // Mode 0 at brightness 70 gives 214 on level ground, the value both flanks are measured
    // against.
    const MapRenderInput in = inputFor(m, 0, 30, 70);
    const Rgb8 west = pixelOf(in, 5, 4);
    const Rgb8 east = pixelOf(in, 15, 4);
    EXPECT_GT(west.r, 214);
    EXPECT_LT(east.r, 214);
    EXPECT_EQ(west.r, west.g);   // still gray
    // Without contrast the relief goes: every cell its base colour.
    const MapRenderInput flat = inputFor(m, 0, 0, 70);
    EXPECT_EQ(pixelOf(flat, 5, 4), (Rgb8{214, 214, 214}));
    EXPECT_EQ(pixelOf(flat, 15, 4), (Rgb8{214, 214, 214}));
}

TEST(MapRenderer, XRayShowsNoRelief) {
    Map m = flatMap(21, 3, 0);
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.columns; ++c) m.at(c, r) = std::int16_t(50 * c);
    // The same contrast of 30 that gives relief in the gray mode must leave this steady slope
    // untouched.
    const MapRenderInput in = inputFor(m, 3, 30, 100);
    EXPECT_EQ(pixelOf(in, 10, 1), (Rgb8{128, 128, 128}));   // 500 m, mid gray, slope or not
}

TEST(MapRenderer, VoidCellsTakeTheNoDataColourAndDoNotShadeTheirNeighbours) {
    Map m = flatMap(5, 5, 200);
    // -32768 marks a cell without data.
    m.at(2, 2) = -32768;
    const MapRenderInput in = inputFor(m, 5, 50, 100);
    EXPECT_EQ(pixelOf(in, 2, 2), kNoDataColour);
    // 200 m sits on threshold 2 and takes colour 3. Were the void read as an elevation, these
    // neighbours would be shaded like the brink of a deep pit.
    EXPECT_EQ(pixelOf(in, 1, 2), colour(3));   // the neighbour stays level ground
    EXPECT_EQ(pixelOf(in, 2, 1), colour(3));
    // -999 is still an elevation.
    m.at(2, 2) = -999;
    // Below threshold 0 it takes the lowest band's colour, not kNoDataColour.
    EXPECT_EQ(MapRenderer(inputFor(m, 5)).baseColour(-999), colour(0));
}

TEST(MapRenderer, ContourLinesDarkenTheUpperSideOfEachInterval) {
    // Rising 4 m per column: a 10 m contour between 8 and 12 m, 16 and 20 m...
    Map m = flatMap(12, 3, 0);
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.columns; ++c) m.at(c, r) = std::int16_t(4 * c);
    MapRenderInput in = inputFor(m, 3, 30, 100);   // x-ray: no relief to mix in
    // Bit 1 of c1 switches on the 10 m contours.
    in.header.c1 = 1;
    // The comparison needs each renderer to keep the c1 it was built with, because the input is
    // changed before the second one is made.
    const MapRenderer withContours(in);
    in.header.c1 = 0;
    const MapRenderer without(in);
    std::vector<std::uint8_t> a(3 * 12), b(3 * 12);
    withContours.renderRow(1, a.data());
    without.renderRow(1, b.data());
    // Looking at the first byte of each pixel is enough, as x-ray pixels are gray.
    std::vector<int> darkened;
    for (int x = 0; x < 12; ++x)
        if (a[3 * std::size_t(x)] < b[3 * std::size_t(x)]) darkened.push_back(x);
    // 12 m (column 3) is the first cell of the band 10..19, 20 m (5), 32 m (8), 40 m (10).
    EXPECT_EQ(darkened, (std::vector<int>{3, 5, 8, 10}));
    // The chosen interval (bit 8) counts only when one was set.
    in.header.c1 = 8;
    // With the interval at 0 the bit must draw nothing, so the row equals the one without
    // contours.
    in.contourInterval_m = 0;
    std::vector<std::uint8_t> c(3 * 12);
    MapRenderer(in).renderRow(1, c.data());
    EXPECT_EQ(c, b);
}

TEST(MapRenderer, AnyIntervalWiderThanTheElevationsDrawsTheSameSingleContour) {
    // Intervals that once wrapped to 0 in the integer conversion and divided
    // by it: infinite, 2^32 and beyond. All of them draw the 0 m line alone.
    Map m = flatMap(30, 12, 0);
    // Rises 300 m a column, from -100 m in column 13 to 200 m in column 14, where the single 0 m
    // line falls.
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.columns; ++c) m.at(c, r) = std::int16_t(300 * c - 4000);
    MapRenderInput in = inputFor(m, 3, 30, 100);
    in.header.c1 = 8;
    // Wider than the 16-bit elevations reach, so 0 is the only multiple within range. This picture
    // is the reference for the intervals below.
    in.contourInterval_m = 40000;
    std::vector<std::uint8_t> wide;
    // A null progress function is allowed: the rendering then runs to its end.
    ASSERT_TRUE(RenderMapPixels(in, wide, nullptr, nullptr, 1));
    in.header.c1 = 0;
    std::vector<std::uint8_t> plain;
    ASSERT_TRUE(RenderMapPixels(in, plain, nullptr, nullptr, 1));
    // Without this check the comparisons below could pass with no contour drawn in any of the
    // pictures.
    EXPECT_NE(wide, plain);   // the 0 m line is drawn
    in.header.c1 = 8;
    for (float interval_m : {65536.0f, 4294967296.0f, 1e30f, std::numeric_limits<float>::infinity()}) {
        in.contourInterval_m = interval_m;
        std::vector<std::uint8_t> pixels;
        ASSERT_TRUE(RenderMapPixels(in, pixels, nullptr, nullptr, 2)) << interval_m;
        EXPECT_EQ(pixels, wide) << interval_m;
    }
}

TEST(MapRenderer, PictureRowsRunNorthToSouth) {
    Map m = flatMap(2, 3, 0);
    // Grid row 2 of 3 is the northernmost and appears as picture row 0: white for 1000 m, with
    // black for 0 m at the bottom.
    m.at(0, 2) = 1000;   // north-west cell
    const MapRenderInput in = inputFor(m, 3, 30, 100);
    EXPECT_EQ(pixelOf(in, 0, 0), (Rgb8{255, 255, 255}));
    EXPECT_EQ(pixelOf(in, 0, 2), (Rgb8{0, 0, 0}));
}

// A progress function that answers yes to each report, so the rendering is not stopped.
bool keepGoing(void*, int) { return true; }

TEST(RenderMapPixels, ThePixelsDoNotDependOnTheNumberOfThreads) {
    Map m = flatMap(157, 131, 0);
    // Rough ground whose values lie between -100 and 1199 m, so they can fall below the first
    // threshold and above the last.
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.columns; ++c) m.at(c, r) = std::int16_t((c * 37 + r * r * 11) % 1300 - 100);
    MapRenderInput in = inputFor(m, 5, 40, 80);
    in.header.c1 = 3;
    std::vector<std::uint8_t> one, many;
    ASSERT_TRUE(RenderMapPixels(in, one, keepGoing, nullptr, 1));
    ASSERT_TRUE(RenderMapPixels(in, many, keepGoing, nullptr, 7));
    EXPECT_EQ(one, many);
    // Rows padded to whole words, bottom row (grid row 0) first.
    const std::size_t stride = (157 * 3 + 3) & ~std::size_t(3);
    EXPECT_EQ(one.size(), stride * 131);
    std::vector<std::uint8_t> southRow(157 * 3);
    // Picture row 130 is the southernmost of 131 and must come first in the buffer. The comparison
    // covers its 471 colour bytes, not the padding.
    MapRenderer(in).renderRow(130, southRow.data());
    EXPECT_TRUE(std::equal(southRow.begin(), southRow.end(), one.begin()));
}

// Renderings fingerprinted before the renderer took its shortcut through
// the inside of the grid: every mode, relief and contours, no-data cells on
// the edges and inside, and grids of one to three cells a side, where every
// cell is an edge cell. Each must stay the same to the byte.
struct RenderCase {
    const char* name;
    int columns, rows;
    std::int16_t mode;
    float con;
    // Goes into the header's c1; 15 sets the bits 1, 2, 4 and 8 together, the last one with the 25
    // m interval set in the test.
    int contourBits;
    bool smooth;
    bool holes;
    // Digest of the whole pixel buffer. Changing the elevation formula, inputFor or the test's
    // fixed settings makes these values invalid.
    const char* sha1;
};

class SameRendering : public ::testing::TestWithParam<RenderCase> {};

TEST_P(SameRendering, AsBeforeToTheByte) {
    const RenderCase& c = GetParam();
    Map m = flatMap(c.columns, c.rows, 0);
    for (int r = 0; r < m.rows; ++r)
        for (int col = 0; col < m.columns; ++col) {
            // Waves of up to 400 m either way plus a fine pattern of 0 to 96 m around a base of
            // 300 m, so elevations stay between -100 and 796 m and cross many bands.
            int e = int(400 * std::sin(col * 0.21) * std::cos(r * 0.17)) + (col * 13 + r * 7) % 97 + 300;
            // Besides scattered cells, the whole western column and northern row become voids. In
            // the one_column case that is every cell, and in two_by_two only cell (1, 0) keeps its
            // elevation.
            if (c.holes && ((col * 31 + r * 17) % 23 == 0 || col == 0 || r == m.rows - 1)) e = -32768;
            m.at(col, r) = std::int16_t(e);
        }
    MapRenderInput in = inputFor(m, c.mode, c.con, 90);
    in.header.c1 = std::int16_t(c.contourBits);
    in.contourInterval_m = 25;
    in.smooth = c.smooth;
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(RenderMapPixels(in, pixels, keepGoing, nullptr, 3));
    // Row padding is hashed as well, so the padding bytes have to be the same in each run.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(pixels.data()), qsizetype(pixels.size())), QCryptographicHash::Sha1);
    EXPECT_EQ(digest.toHex().toStdString(), c.sha1);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, SameRendering,
    ::testing::Values(RenderCase{"rainbow_relief_contours", 157, 131, 5, 40, 15, true, false, "74336f467eb8add9f176c85cc449146c1e6ae46e"},
                      RenderCase{"rainbow_holes", 157, 131, 5, 40, 15, true, true, "9d2f55204109eb052c24dd3506efc7915aacf774"},
                      RenderCase{"bands_no_relief", 90, 70, 5, 0, 3, false, true, "7b36e057e91307595fd80443d04e991ab8fc3e07"},
                      RenderCase{"tints", 64, 48, 1, 60, 0, true, true, "bb40a1530ee768dc96a2bbb245a669db5d69a7a1"},
                      RenderCase{"scaled_tints", 64, 48, 2, 25, 4, true, false, "9e3a071f3f9ee90571c680f74020366b77a35802"},
                      RenderCase{"xray", 50, 40, 3, 80, 8, true, true, "741b70260b41703e81bc2f61b79c13cc3457d640"},
                      RenderCase{"negative", 50, 40, 4, 100, 1, true, false, "4d8d2552f6bb8595ab273ed18df833e259477051"},
                      RenderCase{"one_cell", 1, 1, 5, 40, 15, true, false, "f46c9e23d1bb0c25ae6eee37adb2b7d3d22f7279"},
                      RenderCase{"two_by_two", 2, 2, 5, 40, 15, true, true, "0c2813aa103449ae612e9c101a76c945c5002e0a"},
                      RenderCase{"three_by_three", 3, 3, 5, 40, 15, true, false, "01b8432b5999c574d4e68427221d75cb9e04ccc9"},
                      RenderCase{"one_row", 40, 1, 5, 40, 15, true, false, "631e28b4615e3e8fbada14b5d289888e7a6d0b23"},
                      RenderCase{"one_column", 1, 40, 5, 40, 15, true, true, "9797edf8d0eed36b1cf92547816051c8af4e45ee"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StopAfter {
    int reports = 0;
    // Reports answered with yes before the first no.
    int allowed = 0;
    int lastRows = 0;
};

// Counts first and compares afterwards: with 2 allowed, reports 1 and 2 continue and report 3
// stops. The counter has no lock, so the test relies on reports arriving one at a time, even from
// several threads.
bool stopAfter(void* context, int rows) {
    auto* s = static_cast<StopAfter*>(context);
    s->lastRows = rows;
    return ++s->reports <= s->allowed;
}

TEST(RenderMapPixels, StopsWhenTheProgressAnswersNoAndReportsRowsOtherwise) {
    const Map m = flatMap(64, 200, 10);
    const MapRenderInput in = inputFor(m, 0);
    std::vector<std::uint8_t> pixels;
    // Stops at the third report. With a single thread the rows are counted in order, so the total
    // at that moment is known exactly.
    StopAfter third{0, 2, 0};
    EXPECT_FALSE(RenderMapPixels(in, pixels, stopAfter, &third, 1));
    EXPECT_EQ(third.reports, 3);
    EXPECT_EQ(third.lastRows, 3 * kRowsPerReport);
    for (unsigned threads : {1u, 4u}) {
        StopAfter first{0, 0, 0};
        EXPECT_FALSE(RenderMapPixels(in, pixels, stopAfter, &first, threads)) << threads;
        // After a no there must be no further report, not even from the other threads.
        EXPECT_EQ(first.reports, 1) << threads;
        StopAfter run{0, 1000, 0};
        EXPECT_TRUE(RenderMapPixels(in, pixels, stopAfter, &run, threads)) << threads;
        EXPECT_EQ(run.lastRows, 200) << threads;   // the last report counts every row
    }
}

// ---- fastdraw through the built library, as the program binds it ----

using FastDraw = decltype(&fastdraw);
using Callback = decltype(&callback);

// Globals, because the library's progress function receives only a number and no context pointer.
int g_progressCalls = 0;
// Number of the report that is answered with 0, meaning stop; a negative value lets the drawing
// finish.
int g_stopAt = -1;
std::int32_t countingProgress(std::int32_t) {
    ++g_progressCalls;
    return (g_stopAt >= 0 && g_progressCalls >= g_stopAt) ? 0 : 1;
}

class FastDrawCall : public ::testing::Test {
protected:
    void SetUp() override {
        // Looked up by name in the built library. FastDraw is a pointer type while the lookup
        // wants the function type itself, hence remove_pointer_t.
        draw = complib::Function<std::remove_pointer_t<FastDraw>>("fastdraw");
        ASSERT_NE(draw, nullptr);
        auto* registerProgress = complib::Function<std::remove_pointer_t<Callback>>("callback");
        ASSERT_NE(registerProgress, nullptr);
        // The address travels as an integer and stays registered in the library beyond this test
        // unless TearDown clears it.
        registerProgress(reinterpret_cast<intptr_t>(&countingProgress));
        g_progressCalls = 0;
        g_stopAt = -1;
        map = flatMap(33, 21, 0);
        // Rises to 30 x 32 + 10 x 20 = 1160 m in the north-east, past the last threshold.
        for (int r = 0; r < map.rows; ++r)
            for (int c = 0; c < map.columns; ++c) map.at(c, r) = std::int16_t(30 * c + 10 * r);
        header.Mapmode = 5;
        header.con = 30;
        header.bri = 100;
        header.light = 335;
        header.size = 10;
        header.maxx = 1000;
        // An arbitrary mark that shows whether the call writes to the caller's header.
        header.reserved = 7;
        for (int i = 0; i < 11; ++i) thresholds[i] = std::int16_t(100 * i);
        for (int i = 0; i < 12; ++i) {
            red[i] = std::int16_t(20 * i);
            green[i] = 100;
            blue[i] = 300;   // held at 255
        }
    }
    void TearDown() override {
        // Looked up again and checked, because TearDown also runs when SetUp ended early at a
        // failed assertion.
        if (auto* registerProgress = complib::Function<std::remove_pointer_t<Callback>>("callback"))
            registerProgress(0);
    }
    // Width and height are passed separately from the grid's own size, so that a test can make
    // them disagree.
    std::int32_t call(const QString& path, int width, int height) {
        vlt_grid_i16 grid{map.cells.data(), map.columns, map.rows};
        // The encoded path needs a named variable: constData() points into it during the call.
        const QByteArray p = QFile::encodeName(path);
        return draw(&header, &grid, p.constData(), 0, 0, std::int16_t(width), std::int16_t(height), thresholds,
                    red, green, blue, -1, 0);
    }

    QTemporaryDir dir;
    FastDraw draw = nullptr;
    Map map;
    vlt_map_header header{};
    std::int16_t thresholds[11]{};
    std::int16_t red[12]{}, green[12]{}, blue[12]{};
};

TEST_F(FastDrawCall, WritesABmpOfTheGridSizeAndLeavesTheHeaderAsItWas) {
    const QString bmp = dir.filePath("map.bmp");
    // 1 means the picture was written, 0 that progress stopped it.
    EXPECT_EQ(call(bmp, 33, 21), 1);
    QImage image(bmp, "bmp");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(33, 21));
    EXPECT_EQ(header.Mapmode, 5);
    EXPECT_EQ(header.bri, 100.0f);
    EXPECT_EQ(header.maxx, 1000.0f);
    EXPECT_EQ(header.reserved, 7);
    EXPECT_GE(g_progressCalls, 1);
    // The south-west cell (0 m) is at the picture's lower left; blue is held at 255.
    EXPECT_EQ(qBlue(image.pixel(0, 20)), 255);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"map.bmp"});   // no part file left
}

TEST_F(FastDrawCall, AStopLeavesNoFile) {
    const QString bmp = dir.filePath("stopped.bmp");
    // The very first report is answered with stop.
    g_stopAt = 1;
    EXPECT_EQ(call(bmp, 33, 21), 0);
    EXPECT_FALSE(QFileInfo::exists(bmp));
    // Looks at the whole folder, so a partly written file under another name would be found too.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(FastDrawCall, ASizeOtherThanTheGridsOrAFolderThatCannotBeWrittenLeavesNoFile) {
    const QString bmp = dir.filePath("wrong.bmp");
    // One column fewer than the grid has.
    EXPECT_EQ(call(bmp, 32, 21), FastDrawResult::BadArguments);
    EXPECT_FALSE(QFileInfo::exists(bmp));
    EXPECT_EQ(call(dir.filePath("no/such/folder/map.bmp"), 33, 21), FastDrawResult::WriteFailed);
}

} // namespace
