// drawpic3D through its C edge: where the sky line, a cone and the target
// marker land, the channels of a stereo eye, an early stop, and eyes or
// sources that reach past the grid (AddressSanitizer watches those reads).
#include "vltdlx32/vltdlx32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The earth's curvature as the visual coverage counts it: bulge d (D - d) / this.
constexpr double kTwiceEarthRadius_m = 12'750'000.0;
constexpr std::uint32_t kUnwritten = 0xDEADBEEFu;   // no output pixel has a fourth byte

std::int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
const std::int32_t kSky = rgb(166, 202, 240), kOffMap = rgb(20, 100, 20);
constexpr std::uint32_t kSkyPixel = (166u << 16) | (202u << 8) | 240u;

struct Terrain {
    int columns, rows;
    std::vector<std::int16_t> cells;
    std::vector<std::uint32_t> source;   // bottom-up, one pixel per post
    int sourceWidth, sourceHeight;
    Terrain(int c, int r, const std::function<double(int, int)>& elevation, int sourceLess = 0)
        : columns(c), rows(r), cells(std::size_t(c) * r), sourceWidth(c - sourceLess), sourceHeight(r - sourceLess) {
        for (int y = 0; y < r; ++y)
            for (int x = 0; x < c; ++x) cells[std::size_t(y) * c + x] = std::int16_t(std::lround(elevation(x, y)));
        std::mt19937 random(7);
        source.resize(std::size_t(sourceWidth) * sourceHeight);
        for (auto& p : source) p = random() & 0x00FFFFFFu;
    }
    vlt_grid_i16 grid() { return vlt_grid_i16{cells.data(), columns, rows}; }
};

struct Picture {
    int width, height;
    std::vector<std::uint32_t> pixels;
    Picture(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h, kUnwritten) {}
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    int cy() const { return int(std::nearbyint(height / 2.0)); }
    int cx() const { return int(std::nearbyint(width / 2.0)); }
};

struct View {
    float size_km, fov_rad;
    float ox, oy, oElev, tx, ty, tElev;
    std::int32_t c1 = kSky, c2 = kOffMap, c3 = 0;
};

std::int32_t render(Terrain& t, Picture& p, const View& v) {
    const vlt_grid_i16 g = t.grid();
    return drawpic3D(&g, t.source.data(), t.sourceWidth, t.sourceHeight, t.sourceWidth * 4, p.pixels.data(),
                     p.width, p.height, p.width * 4, v.size_km, v.fov_rad, 0.5f, v.ox, v.oy, v.oElev, v.tx, v.ty,
                     v.tElev, v.c1, v.c2, v.c3);
}

// Topmost row of column x that is not sky.
int skyLine(const Picture& p, int x) {
    for (int y = 0; y < p.height; ++y)
        if (p.at(x, y) != kSkyPixel) return y;
    return p.height;
}

class NoProgressFunction : public ::testing::Test {
protected:
    void SetUp() override { callback(0); }
    void TearDown() override { callback(0); }
};

using DrawPic3D = NoProgressFunction;

TEST_F(DrawPic3D, FlatSeaFrom100mPutsTheSkyLineWhereDipAndPitchSay) {
    // 80 km square at 100 m a cell: the sea horizon (35.7 km away) lies on the map all round.
    Terrain sea(801, 801, [](int, int) { return 0.0; });
    Picture p(320, 200);
    const double fov = 40 * kPi / 180;
    const View v{80.0f, float(fov), 400, 400, 100, 400, 100, 0};   // target 30 km north, at sea level
    render(sea, p, v);
    const double f = p.width / fov;
    const double target_m = 30'000;
    const double tanPitch = (0 - target_m * target_m / kTwiceEarthRadius_m - 100) / target_m;
    const double dip = 2 * std::sqrt(100 / kTwiceEarthRadius_m);   // tangent of the dip to the sea horizon
    const double expected = p.cy() - f * (-dip - tanPitch);
    for (int x = 0; x < p.width; x += 7) EXPECT_NEAR(skyLine(p, x), expected, 1.0) << "column " << x;
}

TEST_F(DrawPic3D, AConeIsAsWideAsTheAngleItSpans) {
    // Flat ground, 50 m cells; a 3000 m cone of 2 km base radius 20 km north of an eye 2 m up.
    const double cell_m = 50, radius_m = 2000, height_m = 3000;
    const int cols = 601, rows = 601;
    const double coneX = 300, coneY = 450;   // grid row (south 0): 400 cells north of the eye
    Terrain t(cols, rows, [&](int x, int y) {
        const double r_m = std::hypot(x - coneX, y - coneY) * cell_m;
        return std::max(0.0, height_m * (1 - r_m / radius_m));
    });
    Picture p(320, 200);
    const double fov = 20 * kPi / 180;
    const View v{float((rows - 1) * cell_m / 1000), float(fov), 300, 550, 2, 300, float(rows - 1 - coneY), 2};
    render(t, p, v);
    const double f = p.width / fov, d_m = 400 * cell_m;
    const double tanPitch = (2 - d_m * d_m / kTwiceEarthRadius_m - 2) / d_m;
    for (int row : {p.cy() - 10, p.cy() - 30}) {
        int width = 0;
        for (int x = 0; x < p.width; ++x) width += p.at(x, row) != kSkyPixel;
        // The cone's height seen at that row, and its radius there.
        const double e = (p.cy() - row) / f + tanPitch;
        const double h = 2 + e * d_m + d_m * d_m / kTwiceEarthRadius_m;
        const double r = radius_m * (1 - h / height_m);
        // Three pixels: half a pixel at each edge, and the tangent points lie a
        // little nearer than the cone's axis (asin against atan, 0.5 %).
        EXPECT_NEAR(width, 2 * std::atan(r / d_m) / fov * p.width, 3.0) << "row " << row;
    }
}

struct WallCase {
    const char* name;
    double wall_m;
};

class MarkerRow : public ::testing::TestWithParam<WallCase> {
protected:
    void SetUp() override { callback(0); }
};

// A wall across the path halfway between an eye and a target both 50 m up
// over flat ground, 20 km apart with 50 m cells; the line of sight, with the
// earth's bulge at the wall, decides whether the target is seen.
TEST_P(MarkerRow, IsAtOrBelowTheCentreExactlyWhenTheLineOfSightClears) {
    const double wall_m = GetParam().wall_m;
    const int cols = 201, rows = 501;
    Terrain t(cols, rows, [&](int, int y) { return y >= 245 && y <= 255 ? wall_m : 0.0; });
    Picture p(320, 200);
    const double cell_m = 50;
    const View v{float((rows - 1) * cell_m / 1000), float(40 * kPi / 180), 100, 450, 50, 100, 50, 50};
    const std::int32_t r = render(t, p, v);
    // The line of sight over the wall, cell by cell along the path.
    const double D = 400 * cell_m;
    bool clear = true;
    for (int k = 1; k < 400; ++k) {
        const double d = k * cell_m;
        const int gridRow = 50 + k;
        const double ground = gridRow >= 245 && gridRow <= 255 ? wall_m : 0.0;
        if (ground + d * (D - d) / kTwiceEarthRadius_m > 50 + (50 - 50) * d / D) clear = false;
    }
    EXPECT_EQ(r >= p.cy(), clear) << "row " << r << ", centre " << p.cy();
}

INSTANTIATE_TEST_SUITE_P(Walls, MarkerRow,
                         ::testing::Values(WallCase{"no_wall", 0}, WallCase{"below_the_line", 35},
                                           WallCase{"just_below_the_bulged_line", 40},
                                           WallCase{"above_the_bulged_line", 45}, WallCase{"tall", 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawPic3D, EachStereoEyeHoldsOnlyItsOwnChannels) {
    Terrain t(301, 301, [](int x, int y) { return 300 * std::sin(x / 20.0) * std::cos(y / 25.0) + 300; });
    struct Eye {
        std::int32_t c1, c2, c3;
        std::uint32_t forbidden;
    };
    for (const Eye& eye : {Eye{rgb(200, 0, 0), rgb(50, 0, 0), rgb(255, 0, 0), 0x0000FFFFu},
                           Eye{rgb(0, 200, 200), rgb(0, 50, 50), rgb(0, 255, 255), 0x00FF0000u}}) {
        Picture p(160, 100);
        // The eye stands off the grid so that the off-map colour shows too.
        View v{15.0f, float(60 * kPi / 180), -20, 320, 900, 150, 100, 200};
        v.c1 = eye.c1;
        v.c2 = eye.c2;
        v.c3 = eye.c3;
        render(t, p, v);
        int lit = 0;
        for (std::uint32_t px : p.pixels) {
            ASSERT_EQ(px & eye.forbidden, 0u);
            lit += (px & ~eye.forbidden & 0x00FFFFFFu) != 0;
        }
        EXPECT_GT(lit, int(p.pixels.size()) / 2);
    }
}

TEST_F(DrawPic3D, AStopAtTheFirstCallReturnsAtOnce) {
    static int calls = 0;
    calls = 0;
    callback(reinterpret_cast<intptr_t>(+[](std::int32_t) -> std::int32_t {
        ++calls;
        return 0;
    }));
    Terrain t(101, 101, [](int, int) { return 10.0; });
    Picture p(64, 40);
    render(t, p, View{5.0f, 1.0f, 50, 90, 100, 50, 10, 10});
    EXPECT_EQ(calls, 1);
    for (int y = 0; y < p.height; ++y) {
        EXPECT_NE(p.at(0, y), kUnwritten);
        for (int x = 1; x < p.width; ++x) ASSERT_EQ(p.at(x, y), kUnwritten);
    }
}

TEST_F(DrawPic3D, ReportsProgressUpToThePictureWidth) {
    static std::vector<std::int32_t> counts;
    counts.clear();
    callback(reinterpret_cast<intptr_t>(+[](std::int32_t n) -> std::int32_t {
        counts.push_back(n);
        return 1;
    }));
    Terrain t(101, 101, [](int, int) { return 10.0; });
    Picture p(64, 40);
    render(t, p, View{5.0f, 1.0f, 50, 90, 100, 50, 10, 10});
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), p.width);
}

TEST_F(DrawPic3D, EyesOffTheGridAndASmallerSourceReadNothingOutside) {
    // A source two pixels smaller than the grid, eyes beyond every edge:
    // every pixel is still written, and AddressSanitizer sees no stray read.
    Terrain t(121, 81, [](int x, int y) { return (x * 7 + y * 13) % 400; }, 2);
    for (const auto& eye : {std::pair{-40.0f, 40.0f}, std::pair{160.0f, -30.0f}, std::pair{60.0f, 200.0f},
                            std::pair{-1e4f, -1e4f}}) {
        Picture p(97, 61);
        render(t, p, View{4.0f, 1.2f, eye.first, eye.second, 500, 60, 40, 100});
        for (std::uint32_t px : p.pixels) ASSERT_NE(px, kUnwritten);
    }
}

TEST_F(DrawPic3D, RefusesBadArgumentsWithoutWriting) {
    Terrain t(11, 11, [](int, int) { return 0.0; });
    Picture p(8, 8);
    vlt_grid_i16 g = t.grid();
    EXPECT_EQ(drawpic3D(nullptr, t.source.data(), 11, 11, 44, p.pixels.data(), 8, 8, 32, 1, 1, 0.5f, 5, 5, 10, 5, 0,
                        0, 0, 0, 0),
              -1);
    EXPECT_EQ(drawpic3D(&g, t.source.data(), 11, 11, 40, p.pixels.data(), 8, 8, 32, 1, 1, 0.5f, 5, 5, 10, 5, 0, 0,
                        0, 0, 0),
              -1);   // a stride shorter than a row
    EXPECT_EQ(drawpic3D(&g, t.source.data(), 11, 11, 44, p.pixels.data(), 8, 8, 32, 1, 1, 0.5f, NAN, 5, 10, 5, 0,
                        0, 0, 0, 0),
              -1);
    for (std::uint32_t px : p.pixels) EXPECT_EQ(px, kUnwritten);
}

} // namespace
