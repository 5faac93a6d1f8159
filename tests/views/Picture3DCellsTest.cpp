// The cells of a 3D picture: a plan view that reproduces the 2D map, the
// painter's order per sector, cells with a corner behind the eye, a stop
// after the first line.
#include "views/Picture3DCells.h"

#include <QImage>
#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// A grid of (W + 1) x (H + 1) posts at `z` and a source picture with one
// distinct colour per post, top row first.
struct Map {
    terrain::ElevationGrid grid;
    PixelArray source;
    Map(int W, int H, std::int16_t z) {
        EXPECT_TRUE(grid.reallocate(W + 1, H + 1));
        grid.fill(z);
        source.redim(W + 1, H + 1);
        for (int row = 1; row <= H + 1; ++row)
            for (int col = 1; col <= W + 1; ++col) source(col, row) = std::uint32_t(row * 4099 + col * 7) & 0xFFFFFFu;
    }
    // The colour of cell (c, r): its south-west post, counted from the top.
    std::uint32_t cellColour(int c, int r) const { return source(c + 1, grid.rows() - 1 - r + 1); }
};

views::ViewParameters planView(float ofx, float ofy, float hmoy) {
    views::ViewParameters v;
    v.amplx = 1, v.phi = 0, v.theta = 0, v.disto = 1000, v.aper = 1, v.size = 10;
    v.ofx = ofx, v.ofy = ofy, v.PictureWidth = 400, v.PictureHeight = 300, v.hmoy = hmoy;
    return v;
}

std::set<std::uint32_t> coloursIn(const QImage& image) {
    std::set<std::uint32_t> s;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) s.insert(image.pixel(x, y) & 0xFFFFFFu);
    return s;
}

TEST(Render3DCells, APlanFromAboveReproducesThe2DMapOneCellAPixel) {
    const int W = 100, H = 80;
    Map m(W, H, 300);
    const views::ViewParameters v = planView(200, 150, 300);
    const views::ViewTerms t = views::DeriveViewTerms(v, W, H);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 128));
    ASSERT_TRUE(views::Render3DCells(image, m.grid, m.source, t, v.theta, nullptr));
    int same = 0;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            const int x = int(v.ofx + c - t.cc), y = int(v.ofy + t.cr - r - 1);
            same += (image.pixel(x, y) & 0xFFFFFFu) == m.cellColour(c, r);
        }
    EXPECT_GE(same, W * H * 99 / 100);
}

struct OrderCase {
    float theta;
    bool valid, outerRows, outerDown, innerDown;
};

class SectorOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SectorOrder, StartsWithTheFarthestLineAndItsFarEnd) {
    const OrderCase& c = GetParam();
    const views::CellOrder o = views::Cell3DOrder(c.theta);
    EXPECT_EQ(o.valid, c.valid);
    if (!c.valid) return;
    EXPECT_EQ(o.outerRows, c.outerRows);
    EXPECT_EQ(o.outerDown, c.outerDown);
    EXPECT_EQ(o.innerDown, c.innerDown);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, SectorOrder,
    ::testing::Values(OrderCase{0, true, true, true, true}, OrderCase{44.9f, true, true, true, true},
                      OrderCase{45, true, false, true, true}, OrderCase{90, true, false, true, false},
                      OrderCase{135, true, true, false, true}, OrderCase{180, true, true, false, false},
                      OrderCase{225, true, false, false, false}, OrderCase{270, true, false, false, true},
                      OrderCase{315, true, true, true, false}, OrderCase{360, true, true, true, false},
                      OrderCase{360.5f, false, false, false, false}));

TEST(Render3DCells, ProgressCountsTheCellsOfTheLinesDone) {
    // Looking east (sector 45..90) the columns run from the east: after
    // column c, (W - c) x H cells.
    const views::CellOrder o = views::Cell3DOrder(60);
    EXPECT_DOUBLE_EQ(views::Cell3DProgress(o, 99, 100, 80), 1.0 * 80);
    EXPECT_DOUBLE_EQ(views::Cell3DProgress(o, 0, 100, 80), 100.0 * 80);
    EXPECT_DOUBLE_EQ(views::Cell3DProgress(views::Cell3DOrder(0), 79, 100, 80), 100.0 * 1);
}

TEST(Render3DCells, ACellWithACornerBehindTheEyeIsNotDrawn) {
    // Nearly level over a long map with the eye close: the southern cells lie
    // behind the eye.
    const int W = 40, H = 600;
    Map m(W, H, 0);
    views::ViewParameters v = planView(200, 150, 0);
    v.phi = 85, v.disto = 200;
    const views::ViewTerms t = views::DeriveViewTerms(v, W, H);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 128));
    views::Render3DCells(image, m.grid, m.source, t, v.theta, nullptr);
    const std::set<std::uint32_t> shown = coloursIn(image);
    int behind = 0;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            QPoint p;
            const bool all = views::Project3DPoint(t, float(c), float(r), 0, p) &&
                             views::Project3DPoint(t, float(c + 1), float(r), 0, p) &&
                             views::Project3DPoint(t, float(c + 1), float(r + 1), 0, p) &&
                             views::Project3DPoint(t, float(c), float(r + 1), 0, p);
            if (all) continue;
            ++behind;
            ASSERT_EQ(shown.count(m.cellColour(c, r)), 0u) << "cell " << c << ", " << r;
        }
    EXPECT_GT(behind, 0);
}

TEST(Render3DCells, AStopAfterTheFirstLineLeavesThatLineAlone) {
    const int W = 50, H = 40;
    Map m(W, H, 300);
    const views::ViewParameters v = planView(200, 150, 300);
    const views::ViewTerms t = views::DeriveViewTerms(v, W, H);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 128));
    int lines = 0;
    EXPECT_FALSE(views::Render3DCells(image, m.grid, m.source, t, v.theta, [&](int, double) {
        ++lines;
        return false;
    }));
    EXPECT_EQ(lines, 1);
    std::set<std::uint32_t> firstLine{0x808080u};
    for (int c = 0; c < W; ++c) firstLine.insert(m.cellColour(c, H - 1));   // theta 0: the north row first
    for (std::uint32_t colour : coloursIn(image)) EXPECT_EQ(firstLine.count(colour), 1u) << std::hex << colour;
}

TEST(Render3DCells, ASourceTwoPixelsSmallerLendsItsEdgePixels) {
    const int W = 30, H = 20;
    Map m(W, H, 300);
    PixelArray smaller;
    smaller.redim(W - 1, H - 1);
    for (int row = 1; row <= H - 1; ++row)
        for (int col = 1; col <= W - 1; ++col) smaller(col, row) = m.source(col, row);
    const views::ViewParameters v = planView(200, 150, 300);
    const views::ViewTerms t = views::DeriveViewTerms(v, W, H);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 128));
    views::Render3DCells(image, m.grid, smaller, t, v.theta, nullptr);
    // The east column of cells lacks its pixels and takes the picture's last column.
    const int c = W - 1, r = 5;
    const int x = int(v.ofx + c - t.cc), y = int(v.ofy + t.cr - r - 1);
    EXPECT_EQ(image.pixel(x, y) & 0xFFFFFFu, smaller(W - 1, H - r + 1));
}

} // namespace
