/*
 * Compares RoundToWhole and ElevationSampler bit for bit with reference code: std::nearbyint for
 * the rounding, and PlainInterpolation, which reads the grids and settings in state() directly,
 * for the sampling. A sampler case first fills those shared grids from a fixed seed, then builds
 * the sampler, then puts the same points to both. Floats are compared through bit_cast, because ==
 * takes -0 and +0 as equal.
 */
#include "terrain/ElevationSampler.h"

#include "TerrainFixture.h"
#include "terrain/RawCellReaders.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace terrain;
using terraintest::TerrainTest;

namespace {

// ---- RoundToWhole ----

// Halves, both signs of zero, the edge of the shortcut (2^22) and values
// past it, where the library rounding takes over.
TEST(RoundToWhole, EqualsNearbyintToTheBit) {
    // Halves go to the even neighbour in the default rounding mode: 0.5 gives 0, 1.5 and 2.5 both
    // give 2. 0.49999997 is the largest float below one half; adding 0.5 to it in float already
    // yields 1, so rounding by add and floor would fail here.
    const float values[] = {0.0f,       -0.0f,      0.3f,       -0.3f,      0.5f,       -0.5f,     1.5f,
                            -1.5f,      2.5f,       -2.5f,      0.49999997f, 12345.5f,  -12346.5f, 327680.4f,
                            -327680.6f, 0x1p22f - 0.5f, -(0x1p22f - 0.5f), 0x1p22f, 0x1p22f + 1, 0x1p23f + 1,
                            3e9f,       -3e9f,      std::numeric_limits<float>::infinity()};
    for (const float v : values)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(RoundToWhole(v)), std::bit_cast<std::uint32_t>(std::nearbyint(v)))
            << v;
    // The range holds every int16 elevation in tenths of a metre, as 32768 * 10 = 327680.
    std::mt19937 random(64);
    std::uniform_real_distribution<float> tenthsOfMetres(-400000.0f, 400000.0f);
    for (int k = 0; k < 200000; ++k) {
        const float v = tenthsOfMetres(random);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(RoundToWhole(v)), std::bit_cast<std::uint32_t>(std::nearbyint(v)))
            << v;
    }
    // NaN is tested apart, since its bit pattern need not match that of nearbyint.
    EXPECT_TRUE(std::isnan(RoundToWhole(std::numeric_limits<float>::quiet_NaN())));
}

// ---- ElevationSampler ----

// Bilinear sampling as written before the sampler, kept here to compare with.
bool PlainInterpolation(float x, float y, float& elevation, std::uint8_t& landCoverClass) {
    const MapState& s = state();
    const ElevationGrid& g = s.elevationGrid.raw(terrain::RawCellReaders::Key());
    // Both outputs are set before the range test, so a point off the map gets class 0 and the
    // no-data elevation along with false.
    landCoverClass = 0;
    elevation = float(s.elevationSources.mapNoData);
    // Written as a negated "inside" test so that NaN, for which every comparison is false, is
    // refused before the conversion to int.
    if (!(x >= 0.0f && x < float(g.columns()) && y >= 0.0f && y < float(g.rows()))) return false;
    const int i = int(std::floor(x));
    const int j = int(std::floor(y));
    if (!g.contains(i, j)) return false;
    const float fx = x - float(i);
    const float fy = y - float(j);
    const LandCoverGrid& lc = s.landCoverGrid;
    // A land cover grid with fewer columns still answers for those it has; points east of them
    // keep class 0.
    if (s.UseLandCover && lc.rows() == g.rows() && lc.contains(i, j)) landCoverClass = lc(i, j);
    // Beyond the last post the neighbour is the post itself: with 37 columns, x = 36.5 gives i =
    // i1 = 36, so the elevation stays level up to the edge.
    const int i1 = std::min(i + 1, g.lastColumn());
    const int j1 = std::min(j + 1, g.lastRow());
    const float e = fy * (fx * float(g(i1, j1)) + (1 - fx) * float(g(i, j1))) +
                    (1 - fy) * (fx * float(g(i1, j)) + (1 - fx) * float(g(i, j)));
    elevation = std::nearbyint(e * 10.0f) / 10.0f;
    return true;
}

struct SamplerCase {
    const char* name;
    int columns, rows;
    bool useLandCover;
    int landCoverColumns;   // 0: the elevation grid's shape
};
// GoogleTest finds this by its name and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const SamplerCase& c, std::ostream* os) { *os << c.name; }

class Sampler : public TerrainTest, public ::testing::WithParamInterface<SamplerCase> {};

// Random grids over the whole int16 range, points inside, on the edges and
// off the map: the same answer, elevation and class as the plain code.
TEST_P(Sampler, EqualsThePlainInterpolationToTheBit) {
    const SamplerCase& c = GetParam();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> metres(-32768, 32767);
    std::uniform_int_distribution<int> classes(0, 15);
    state().UseLandCover = c.useLandCover;
    makeGrid(c.columns, c.rows, [&](int, int) { return metres(random); });
    if (c.landCoverColumns > 0) {
        ASSERT_TRUE(state().landCoverGrid.reallocate(c.landCoverColumns, c.rows));
    }
    for (std::uint8_t& cls : state().landCoverGrid.cells()) cls = std::uint8_t(classes(random));
    state().elevationSources.mapNoData = -9999;

    const ElevationSampler sampler;
    std::uniform_real_distribution<float> across(-1.5f, float(c.columns) + 1.5f);
    std::uniform_real_distribution<float> up(-1.5f, float(c.rows) + 1.5f);
    const auto same = [&](float x, float y) {
        // The two sides start from different values, so an output that one of them leaves
        // unwritten shows up as a difference.
        float e1 = 1, e2 = 2;
        std::uint8_t c1 = 99, c2 = 98;
        const bool in1 = sampler.sample(x, y, e1, c1);
        const bool in2 = PlainInterpolation(x, y, e2, c2);
        EXPECT_EQ(in1, in2) << x << "," << y;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(e1), std::bit_cast<std::uint32_t>(e2)) << x << "," << y;
        EXPECT_EQ(c1, c2) << x << "," << y;
        // EXPECT does not end the test, so the result lets the loops stop at the first mismatch.
        return in1 == in2 && std::bit_cast<std::uint32_t>(e1) == std::bit_cast<std::uint32_t>(e2) && c1 == c2;
    };
    for (int k = 0; k < 100000; ++k)
        if (!same(across(random), up(random))) return;
    const float w = float(c.columns), h = float(c.rows);
    // nextafter(w, 0) is the last float still on the map, while w itself is off it.
    for (const float x : {0.0f, -0.0f, std::nextafter(0.0f, -1.0f), w - 1, std::nextafter(w, 0.0f), w})
        for (const float y : {0.0f, std::nextafter(0.0f, -1.0f), h - 1, std::nextafter(h, 0.0f), h})
            if (!same(x, y)) return;
    same(NAN, 1);
    same(1, NAN);
}

INSTANTIATE_TEST_SUITE_P(Grids, Sampler,
                         ::testing::Values(SamplerCase{"square_with_land_cover", 37, 37, true, 0},
                                           SamplerCase{"wide_without_land_cover", 61, 9, false, 0},
                                           SamplerCase{"land_cover_narrower", 23, 11, true, 17},
                                           SamplerCase{"one_column", 1, 13, true, 0}));

} // namespace
