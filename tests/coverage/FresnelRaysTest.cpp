// The ray walker of the Fresnel clearance plot on grids of our own: the
// clearance ratio against tests/coverage/fresnel_reference.py, the sectors,
// the distance ring, and solid and masked painting.
#include "coverage/FresnelRays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace coverage;

namespace {

constexpr std::uint32_t kMapPixel = 0x00C0A080;   // red C0, green A0, blue 80
constexpr std::int32_t kRedOnly = 0x0000FF;       // red in the low byte

// A square grid of side n, centre in the middle, cells of `cell` km.
struct Grid {
    int side = 0;
    std::vector<float> ground;   // [row * side + column], row 0 south
    float at(float column, float row) const {
        const int c = int(std::floor(column)), r = int(std::floor(row));
        if (c < 0 || r < 0 || c >= side || r >= side) return 0;
        return ground[std::size_t(r) * std::size_t(side) + std::size_t(c)];
    }
};

FresnelRayInputs flatInputs(const Grid& g) {
    FresnelRayInputs in;
    in.lastColumn = g.side - 1;
    in.lastRow = g.side - 1;
    in.centreX = (g.side - 1) / 2;
    in.centreY = (g.side - 1) / 2;
    in.transmitterTop_m = 10;
    in.receiverHeight_m = 10;
    in.frequency_GHz = 2;
    in.earthFactor = EffectiveEarthFactor(301);
    in.cellSize_km = 0.05;
    in.minDistance_km = 0.001;
    in.maxDistance_km = 1000;
    in.colour = kRedOnly;
    in.solid = true;
    in.elevation = [&g](float c, float r) { return g.at(c, r); };
    return in;
}

PixelArray mapPixels(int side) {
    PixelArray p;
    p.redim(side, side);
    for (int r = 1; r <= side; ++r)
        for (int c = 1; c <= side; ++c) p(c, r) = kMapPixel;
    return p;
}

bool painted(const PixelArray& p, int x, int y) { return p(x + 1, y + 1) != kMapPixel; }

Grid flatGrid(int side) { return Grid{side, std::vector<float>(std::size_t(side) * std::size_t(side), 0.0f)}; }

} // namespace

TEST(FresnelFormulas, EffectiveEarthAndFirstZone) {
    EXPECT_NEAR(EffectiveEarthFactor(301), 4.0 / 3.0, 1e-4);
    EXPECT_NEAR(FirstFresnelRadius_m(5, 5, 1), 27.35, 0.005);
}

TEST(FresnelRays, SectorTest) {
    struct Case {
        double az, min, max;
        bool in;
    } cases[] = {
        {0, 0, 360, true},     {359.9, 0, 360, true}, {10, 300, 60, true},  {300, 300, 60, true},
        {60, 300, 60, false},  {180, 300, 60, false}, {90, 90, 90, false},  {45, 10, 80, true},
        {80, 10, 80, true},    {9.9, 10, 80, false},
    };
    for (const Case& c : cases) EXPECT_EQ(RayInSector(c.az, c.min, c.max), c.in) << c.az << " in " << c.min << ".." << c.max;
}

// Flat ground at 0 m, both antennas 10 m, 2 GHz, 50 m cells: the ratio falls
// with distance; the reference script paints steps 48..149 of a ray.
TEST(FresnelRays, FlatGroundPaintsTheRingBetweenTheCrossings) {
    const Grid g = flatGrid(401);
    FresnelRays rays(flatInputs(g));
    PixelArray pixels = mapPixels(401);
    ASSERT_TRUE(rays.run(pixels, {}, {}));
    const int cx = 200, cy = 200;
    const auto firstPainted = [&](int dx, int dy) {
        for (int a = 1; a < 200; ++a)
            if (painted(pixels, cx + a * dx, cy + a * dy)) return a;
        return -1;
    };
    const auto lastPainted = [&](int dx, int dy) {
        for (int a = 199; a > 0; --a)
            if (painted(pixels, cx + a * dx, cy + a * dy)) return a;
        return -1;
    };
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        EXPECT_NEAR(firstPainted(dx, dy), 48, 1) << dx << "," << dy;
        EXPECT_NEAR(lastPainted(dx, dy), 149, 1) << dx << "," << dy;
    }
    // The cells next to the centre have no intermediate point: rejected.
    EXPECT_EQ(rays.decision(cx + 2, cy + 1), CellDecision::Rejected);
    EXPECT_FALSE(painted(pixels, cx + 1, cy));
    // Inside the ring nothing, on it everything, in every direction.
    EXPECT_FALSE(painted(pixels, cx + 20, cy + 20));
    EXPECT_TRUE(painted(pixels, cx + 60, cy - 60));
    EXPECT_EQ(pixels(cx + 1 + 100, cy + 1), 0x00FF0000u);   // solid: red in the pixel's red byte
}

// A ridge 15 m high 30 cells east of the centre; transmitter 30 m, receiver
// 15 m, 5 GHz. Only the ray due east is used, so each cell of the centre
// row is judged on the grid's own columns.
TEST(FresnelRays, RidgeCellByCellAgainstTheReference) {
    Grid g{101, std::vector<float>(101 * 101)};
    for (int r = 0; r < 101; ++r)
        for (int c = 0; c < 101; ++c)
            g.ground[std::size_t(r * 101 + c)] = float(int(200.0 + 15.0 * std::exp(-std::pow((c - 80) / 6.0, 2))));
    FresnelRayInputs in = flatInputs(g);
    in.transmitterTop_m = g.at(50, 50) + 30;
    in.receiverHeight_m = 15;
    in.frequency_GHz = 5;
    in.minAzimuth_deg = 89.9;
    in.maxAzimuth_deg = 90.1;
    FresnelRays rays(in);
    PixelArray pixels = mapPixels(101);
    ASSERT_TRUE(rays.run(pixels, {}, {}));
    for (int a = 1; a < 49; ++a) EXPECT_EQ(painted(pixels, 50 + a, 50), a >= 39 && a <= 48) << "step " << a;
    // Nothing off the ray.
    EXPECT_FALSE(painted(pixels, 90, 40));
}

TEST(FresnelRays, SectorsOfTheWholePlot) {
    const Grid g = flatGrid(201);
    const auto plot = [&](double min, double max) {
        FresnelRayInputs in = flatInputs(g);
        in.minAzimuth_deg = min;
        in.maxAzimuth_deg = max;
        PixelArray pixels = mapPixels(201);
        FresnelRays rays(in);
        EXPECT_TRUE(rays.run(pixels, {}, {}));
        return pixels;
    };
    const int d = 60;
    const PixelArray all = plot(0, 360);
    ASSERT_TRUE(painted(all, 100, 100 - d));   // north
    EXPECT_TRUE(painted(all, 100 + d, 100));   // east
    EXPECT_TRUE(painted(all, 100, 100 + d));   // south
    EXPECT_TRUE(painted(all, 100 - d, 100));   // west
    const PixelArray north = plot(300, 60);
    EXPECT_TRUE(painted(north, 100, 100 - d));
    EXPECT_TRUE(painted(north, 100 + 30, 100 - d));
    EXPECT_FALSE(painted(north, 100 + d, 100));
    EXPECT_FALSE(painted(north, 100, 100 + d));
    EXPECT_FALSE(painted(north, 100 - d, 100));
    const PixelArray none = plot(90, 90);
    EXPECT_EQ(none, mapPixels(201));
}

TEST(FresnelRays, ADistanceRingPaintsOnlyBetweenItsRadii) {
    const Grid g = flatGrid(401);
    FresnelRayInputs in = flatInputs(g);
    in.minAzimuth_deg = 0;
    in.maxAzimuth_deg = 360;
    in.minDistance_km = 5;
    in.maxDistance_km = 7;
    FresnelRays rays(in);
    PixelArray pixels = mapPixels(401);
    ASSERT_TRUE(rays.run(pixels, {}, {}));
    // 50 m cells: 5 km is step 100, 7 km step 140; the band alone would paint 48..149.
    EXPECT_FALSE(painted(pixels, 200 + 98, 200));
    EXPECT_TRUE(painted(pixels, 200 + 102, 200));
    EXPECT_TRUE(painted(pixels, 200 + 138, 200));
    EXPECT_FALSE(painted(pixels, 200 + 142, 200));
    EXPECT_EQ(rays.decision(200 + 1 + 60, 200 + 1), CellDecision::Undecided);
    EXPECT_EQ(rays.decision(200 + 1 + 145, 200 + 1), CellDecision::Undecided);
}

TEST(FresnelRays, MaskedModeAndsEachColourByte) {
    const Grid g = flatGrid(401);
    FresnelRayInputs in = flatInputs(g);
    in.solid = false;
    in.colour = 0x00F0F00F;   // red 0F, green F0, blue F0
    FresnelRays rays(in);
    PixelArray pixels = mapPixels(401);
    ASSERT_TRUE(rays.run(pixels, {}, {}));
    // Pixel bytes: red C0 & 0F, green A0 & F0, blue 80 & F0.
    EXPECT_EQ(pixels(200 + 1 + 100, 200 + 1), 0x0000A080u);
    EXPECT_EQ(pixels(200 + 1 + 10, 200 + 1), kMapPixel);
}

TEST(FresnelRays, AStopEndsAfterTheRayAndKeepsWhatItPainted) {
    const Grid g = flatGrid(201);
    FresnelRays rays(flatInputs(g));
    PixelArray pixels = mapPixels(201);
    int rays_done = 0;
    std::vector<int> sidesDone;
    const bool finished = rays.run(
        pixels, [&](int side, double) { return ++rays_done < 250 && side >= 1; },
        [&](int side) { sidesDone.push_back(side); });
    EXPECT_FALSE(finished);
    EXPECT_EQ(rays_done, 250);
    EXPECT_EQ(sidesDone, std::vector<int>{1});
    EXPECT_TRUE(painted(pixels, 100, 100 - 60));    // north: side 1
    EXPECT_FALSE(painted(pixels, 100 - 60, 100));   // west: side 4, never reached
}
