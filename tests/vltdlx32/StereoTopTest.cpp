// top3d through its C edge: no disparity on ground at the base, the red and
// cyan pictures of a plateau shifted by its disparity, a source smaller than
// the grid, and a stop part-way.
#include "vltdlx32/vltdlx32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kUnwritten = 0xDEADBEEFu;

struct Case {
    int columns, rows;
    std::vector<std::int16_t> cells;
    std::vector<std::uint32_t> source;   // top-down
    int sourceWidth, sourceHeight;
    std::vector<std::uint32_t> target;
    Case(int c, int r, const std::function<int(int, int)>& elevation, int sourceLess = 0)
        : columns(c), rows(r), cells(std::size_t(c) * r), sourceWidth(c - sourceLess), sourceHeight(r - sourceLess),
          target(std::size_t(c) * r, kUnwritten) {
        for (int y = 0; y < r; ++y)
            for (int x = 0; x < c; ++x) cells[std::size_t(y) * c + x] = std::int16_t(elevation(x, y));
        // Vertical stripes of random colours: the same texture in every row.
        std::mt19937 random(11);
        std::vector<std::uint32_t> stripe(static_cast<std::size_t>(sourceWidth));
        for (auto& p : stripe) p = random() & 0x00FFFFFFu;
        source.resize(std::size_t(sourceWidth) * sourceHeight);
        for (int y = 0; y < sourceHeight; ++y)
            for (int x = 0; x < sourceWidth; ++x) source[std::size_t(y) * sourceWidth + x] = stripe[std::size_t(x)];
    }
    std::int32_t run(float scale, float base) {
        const vlt_grid_i16 g{cells.data(), columns, rows};
        return top3d(&g, source.data(), sourceWidth, sourceHeight, sourceWidth * 4, target.data(), columns, rows,
                     columns * 4, scale, base);
    }
    std::uint32_t at(int x, int y) const { return target[std::size_t(y) * columns + x]; }
};

int red(std::uint32_t p) { return int((p >> 16) & 0xFF); }
int green(std::uint32_t p) { return int((p >> 8) & 0xFF); }
int blue(std::uint32_t p) { return int(p & 0xFF); }

class Top3D : public ::testing::Test {
protected:
    void SetUp() override { callback(0); }
    void TearDown() override { callback(0); }
};

TEST_F(Top3D, GroundAtTheBaseIsGrey) {
    Case c(120, 80, [](int, int) { return 250; });
    ASSERT_EQ(c.run(12.5f, 250), 1);
    for (std::uint32_t p : c.target) {
        ASSERT_EQ(p >> 24, kUnwritten >> 24);   // the fourth byte is the target's own
        ASSERT_EQ(red(p), green(p));
        ASSERT_EQ(green(p), blue(p));
    }
}

TEST_F(Top3D, APlateauTenDepthScalesUpShiftsRedTenPixelsRightOfCyan) {
    const float base = 100, scale = 7.5f;
    Case c(240, 60, [&](int x, int) { return x >= 60 && x < 180 ? int(base + 10 * scale) : int(base); });
    ASSERT_EQ(c.run(scale, base), 1);
    // Cross-correlation of the red row against the cyan row inside the plateau.
    int best = 0;
    double bestScore = -1;
    for (int shift = -20; shift <= 20; ++shift) {
        double score = 0;
        for (int y = 0; y < c.rows; ++y)
            for (int x = 80; x < 160; ++x) {
                const double r = red(c.at(x, y)) - 128.0, g = green(c.at(x - shift, y)) - 128.0;
                score += r * g;
            }
        if (score > bestScore) bestScore = score, best = shift;
    }
    EXPECT_EQ(best, 10);
}

TEST_F(Top3D, ASourceTwoPixelsSmallerIsReadWithinItsBounds) {
    Case c(90, 70, [](int x, int y) { return (x * 31 + y * 17) % 900; }, 2);
    ASSERT_EQ(c.run(9.0f, 0), 1);
    for (std::uint32_t p : c.target) ASSERT_NE(p, kUnwritten);
}

TEST_F(Top3D, StopsWhenTheProgressFunctionSaysSoKeepingTheRowsDrawn) {
    static std::vector<std::int32_t> counts;
    counts.clear();
    callback(reinterpret_cast<intptr_t>(+[](std::int32_t n) -> std::int32_t {
        counts.push_back(n);
        return n < 5 ? 1 : 0;
    }));
    Case c(50, 40, [](int, int) { return 0; });
    EXPECT_EQ(c.run(1.0f, 0), 0);
    EXPECT_EQ(counts.back(), 5);
    for (int x = 0; x < c.columns; ++x) {
        EXPECT_NE(c.at(x, 5), kUnwritten);
        EXPECT_EQ(c.at(x, 6), kUnwritten);
    }
}

TEST_F(Top3D, ReportsRowsUpToTheLastRowIndex) {
    static std::int32_t last = -1;
    callback(reinterpret_cast<intptr_t>(+[](std::int32_t n) -> std::int32_t {
        last = n;
        return 1;
    }));
    Case c(30, 25, [](int, int) { return 0; });
    c.run(1.0f, 0);
    EXPECT_EQ(last, 24);
}

} // namespace
