// The relief shadow sweep, which works through its samples in blocks four at
// a time and skips the samples of a line that fall off the grid, against the
// plain sweep it replaced (kept here, sample by sample): the same mask to the
// bit and the same progress fractions, over lights from every side and grids
// from the smallest to a few hundred cells, flat, spiky and random.
#include "overlays/ReliefShadow.h"
#include "tests/overlays/TerrainGrids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace overlays;

namespace {

// The sweep one sample at a time, as it was written first.
ShadowMask ReferenceShadowMask(const terrain::ElevationGrid& grid, const ShadowLight& light,
                               std::vector<double>& fractions) {
    constexpr double kRadiansPerDegree = 0.017453292519943278;
    constexpr double kEarthRadius_km = 6367.0;
    constexpr double kSweepStep = 0.707;
    constexpr double kNoLightLine = -100000000.0;
    ShadowMask mask;
    mask.columns = grid.columns();
    mask.rows = grid.rows();
    mask.shadowed.assign(std::size_t(mask.columns) * std::size_t(mask.rows), 0);
    const int C = grid.lastColumn(), R = grid.lastRow();
    if (C < 1 || R < 1) return mask;
    const double sa = std::sin(light.azimuth_deg * kRadiansPerDegree);
    const double ca = std::cos(light.azimuth_deg * kRadiansPerDegree);
    const double se = std::sin(light.elevation_deg * kRadiansPerDegree);
    const double ce = std::cos(light.elevation_deg * kRadiansPerDegree);
    const double m = light.cellSize_m;
    const double k = m * m / kEarthRadius_km / 1000.0;
    double minU = 0, maxU = 0, minV = 0, maxV = 0;
    for (const auto& [x, y] : std::array<std::pair<double, double>, 3>{{{double(C), 0.0}, {double(C), double(R)}, {0.0, double(R)}}}) {
        const double u = -x * sa + y * ca, v = -x * ca - y * sa;
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
    const double halfC = C / 2.0, halfR = R / 2.0;
    const double spanV = maxV - minV;
    for (double v = minV - 1; v <= maxV + 1; v += kSweepStep) {
        double top = kNoLightLine;
        for (double u = minU - 1; u <= maxU + 1; u += kSweepStep) {
            const double x = -u * sa - v * ca, y = u * ca - v * sa;
            if (!(x >= 0 && x < C && y >= 0 && y < R)) continue;
            const float r = float(R - y);
            const float xf = float(x);
            int i = int(xf), j = int(r);
            float fx = xf - float(i), fy = r - float(j);
            if (j >= R) {
                j = R - 1;
                fy = 1.0f;
            }
            if (i >= C) {
                i = C - 1;
                fx = 1.0f;
            }
            const float z00 = grid(i, j), z10 = grid(i + 1, j), z01 = grid(i, j + 1), z11 = grid(i + 1, j + 1);
            double z = ((1 - fx) * z00 + fx * z10) * (1 - fy) + ((1 - fx) * z01 + fx * z11) * fy;
            z -= ((y - halfR) * (y - halfR) + (x - halfC) * (x - halfC)) * k;
            const double h = u * se * m + z * ce;
            if (h < top) {
                const int px = int(std::nearbyint(x)), py = int(std::nearbyint(y));
                mask.shadowed[std::size_t(py) * std::size_t(mask.columns) + std::size_t(px)] = 1;
            } else {
                top = h;
            }
        }
        fractions.push_back(spanV > 0 ? (v - minV) / spanV : 1.0);
    }
    return mask;
}

struct Terrain {
    const char* name;
    terrain::ElevationGrid (*make)(int columns, int rows);
};

const Terrain kTerrains[] = {
    {"flat", [](int c, int r) { return terraintest::MakeGrid(c, r, [](int, int) { return 100; }); }},
    // Lone needles up to 8 km on a plain below sea level: long shadows that
    // end on the grid's edges.
    {"spiky",
     [](int c, int r) {
         std::mt19937 random(17);
         return terraintest::MakeGrid(c, r, [&](int, int) { return random() % 11 == 0 ? int(random() % 8000) : -40; });
     }},
    {"random",
     [](int c, int r) {
         std::mt19937 random(5);
         return terraintest::MakeGrid(c, r, [&](int, int) { return int(random() % 3000) - 500; });
     }},
    {"rolling", terraintest::Rolling},
};

// Both scans: the widest this processor has (eight lanes on most) and the
// four-lane one every x86-64 processor has.
constexpr ShadowScan kScans[] = {ShadowScan::Widest, ShadowScan::FourLanes};

std::string Describe(const char* terrain, const terrain::ElevationGrid& g, const ShadowLight& l,
                     ShadowScan scan = ShadowScan::Widest) {
    return std::string(terrain) + " " + std::to_string(g.columns()) + "x" + std::to_string(g.rows()) + " az " +
           std::to_string(l.azimuth_deg) + " el " + std::to_string(l.elevation_deg) + " cell " +
           std::to_string(l.cellSize_m) + " m" + (scan == ShadowScan::FourLanes ? " (four lanes)" : "");
}

TEST(ShadowSweep, TheMaskAndProgressAreThoseOfThePlainSweep) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const double azimuths[] = {0, 45, 90, 135, 180, 225, 270, 315, 33.3, 359.9, 0.01, 90.0001, -45, 753.3};
    const double elevations[] = {0, 1.5, 15, 60, 89.9, 90};
    const double cells_m[] = {0.01, 30, 5000};
    const std::array<int, 2> shapes[] = {{2, 2}, {3, 2}, {2, 3}, {9, 7}, {1, 5}, {40, 11}, {13, 64}, {301, 203}};
    int compared = 0;
    for (const Terrain& t : kTerrains)
        for (const auto& [columns, rows] : shapes) {
            const terrain::ElevationGrid g = t.make(columns, rows);
            for (double az : azimuths)
                for (double el : elevations)
                    for (double cell_m : cells_m) {
                        // The largest grid with fewer lights: it is slow under the sanitizers.
                        if (columns > 100 && (cell_m != 30 || (el != 1.5 && el != 15))) continue;
                        const ShadowLight light{az, el, cell_m};
                        std::vector<double> expectedFractions, fractions;
                        const ShadowMask expected = ReferenceShadowMask(g, light, expectedFractions);
                        for (const ShadowScan scan : kScans) {
                            fractions.clear();
                            const ShadowMask mask = ComputeShadowMask(
                                g, light,
                                [&](double f) {
                                    fractions.push_back(f);
                                    return true;
                                },
                                scan);
                            ASSERT_EQ(mask.shadowed, expected.shadowed) << Describe(t.name, g, light, scan);
                            ASSERT_EQ(fractions, expectedFractions) << Describe(t.name, g, light, scan);
                            EXPECT_FALSE(mask.stopped);
                            ++compared;
                        }
                    }
        }
    // Lights that are no number cast no shadow in either.
    const terrain::ElevationGrid g = terraintest::Rolling(30, 20);
    for (const ShadowLight& light : {ShadowLight{nan, 15, 30}, ShadowLight{315, nan, 30}, ShadowLight{315, 15, nan}}) {
        std::vector<double> expectedFractions, fractions;
        const ShadowMask expected = ReferenceShadowMask(g, light, expectedFractions);
        const ShadowMask mask = ComputeShadowMask(g, light, [&](double f) {
            fractions.push_back(f);
            return true;
        });
        EXPECT_EQ(mask.shadowed, expected.shadowed) << Describe("rolling", g, light);
        EXPECT_EQ(fractions, expectedFractions) << Describe("rolling", g, light);
    }
    EXPECT_GT(compared, 0);
}

// A tower in the middle with the light low: long runs of shadowed samples
// behind it, to the grid's far edge, from every side.
TEST(ShadowSweep, ALongShadowIsCastAsByThePlainSweep) {
    const terrain::ElevationGrid g = terraintest::MakeGrid(150, 90, [](int c, int r) {
        return std::hypot(c - 75, r - 45) < 10 ? 3000 : 0;
    });
    for (double az : {0.0, 90.0, 180.0, 270.0, 45.0, 200.5}) {
        const ShadowLight light{az, 2, 30};
        std::vector<double> expectedFractions;
        const ShadowMask expected = ReferenceShadowMask(g, light, expectedFractions);
        for (const ShadowScan scan : kScans) {
            const ShadowMask mask = ComputeShadowMask(g, light, nullptr, scan);
            EXPECT_EQ(mask.shadowed, expected.shadowed) << az << (scan == ShadowScan::FourLanes ? " four lanes" : "");
            EXPECT_GT(std::count(mask.shadowed.begin(), mask.shadowed.end(), 1), 600) << az;
        }
    }
}

// Darkening, which passes over lit cells eight at a time, against darkening
// each shadowed cell's pixel in turn: runs of lit and shadowed cells of every
// length, across row ends, on pictures narrower, as wide as and wider than
// the mask.
TEST(ShadowSweep, DarkeningMatchesThePlainPixelLoop) {
    std::mt19937 random(11);
    ShadowMask mask;
    mask.columns = 37;
    mask.rows = 23;
    for (int y = 0; y < mask.rows; ++y) {
        bool shadow = false;
        for (int x = 0; x < mask.columns; ++x) {
            if (random() % 9 == 0) shadow = !shadow;
            mask.shadowed.push_back(shadow ? 1 : 0);
        }
    }
    const double brightness = ShadowBrightness(35);
    for (const auto& [width, height] : {std::pair{37, 23}, std::pair{30, 20}, std::pair{45, 30}, std::pair{7, 23}}) {
        PixelArray pixels = terraintest::PatternPixels(width, height);
        PixelArray expected = pixels;
        for (int y = 0; y < std::min(mask.rows, height); ++y)
            for (int x = 0; x < std::min(mask.columns, width); ++x)
                if (mask.at(x, y)) {
                    std::uint32_t& p = expected(x + 1, y + 1);
                    auto dark = [&](int shift) { return std::uint32_t(std::nearbyint(((p >> shift) & 0xFF) * brightness)) << shift; };
                    p = (p & 0xFF000000u) | dark(16) | dark(8) | dark(0);
                }
        ASSERT_TRUE(DarkenShadows(mask, brightness, pixels, [](int) { return true; }));
        EXPECT_EQ(pixels, expected) << width << "x" << height;
    }
}

} // namespace
