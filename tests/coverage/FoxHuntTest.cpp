// Fox-hunt wedges drawn into a white picture: tints combined by AND, side
// edges alternating white and black over all wedges of a Draw, the far edge
// inverted, short wedges, edges at bearing +- width / 2 through north, and
// a wedge that leaves the picture.
#include "coverage/FoxHunt.h"

#include "coordinates/SphereGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace coverage;

namespace {

// North-up, 45..46 N, 7..8 E, 400 x 400 pixels: a step of 6 pixels is
// about 1.667 km.
const PictureGeoRef kPicture{1, 7, 46, 8, 46, 8, 45, 7, 45, 400, 400};
constexpr double kLat = 45.5, kLon = 7.5;

class Fox : public ::testing::Test {
protected:
    QImage image{400, 400, QImage::Format_RGB32};
    double step = FoxStepLength_km(kPicture);
    void SetUp() override { image.fill(Qt::white); }

    FoxWedge wedge(double bearing, double width, double distance_km, int row = 1) const {
        FoxWedge w;
        w.lat_deg = kLat;
        w.lon_deg = kLon;
        w.bearing_deg = bearing;
        w.width_deg = width;
        w.maxDistance_km = distance_km;
        w.step_km = step;
        w.fill = FoxRowColour(row);
        return w;
    }
    QPoint pixelAt(double d_km, double azimuth) const {
        float lat = 0, lon = 0, x = 0, y = 0;
        EXPECT_TRUE(DestinationPoint(kLat, kLon, d_km, azimuth, lat, lon));
        GeoToPicture(kPicture, lon, lat, x, y);
        return QPoint(int(std::nearbyint(x)), int(std::nearbyint(y)));
    }
    // Whether a pixel of that colour lies within one pixel of p.
    bool near(QPoint p, QRgb colour) const {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (image.valid(p.x() + dx, p.y() + dy) && image.pixel(p.x() + dx, p.y() + dy) == colour) return true;
        return false;
    }
};

TEST_F(Fox, StepIsSixPixelsNorthSouthAndAtLeastTenMetres) {
    EXPECT_NEAR(step, 6 * M_PI / 180 * 6367 / 400, 1e-6);
    PictureGeoRef tiny = kPicture;
    tiny.lat1 = tiny.lat2 = 45.00001f;
    EXPECT_DOUBLE_EQ(FoxStepLength_km(tiny), 0.01);
}

TEST_F(Fox, OverlappingRowsCombineTheirTintsByAnd) {
    int edges = 0;
    DrawFoxWedge(image, kPicture, wedge(90, 40, 60, 1), edges);
    DrawFoxWedge(image, kPicture, wedge(90, 40, 60, 2), edges);
    EXPECT_EQ(image.pixel(pixelAt(30, 90)), qRgb(192, 255, 192));
    EXPECT_EQ(FoxRowColour(1) & FoxRowColour(2), qRgb(192, 255, 192));
}

TEST_F(Fox, SideEdgesAlternateWhiteAndBlackAcrossWedges) {
    // Between three and four steps: two pieces, then the far edge.
    int edges = 0;
    const FoxWedgeResult r = DrawFoxWedge(image, kPicture, wedge(90, 90, 3.5 * step), edges);
    EXPECT_EQ(r.piecesPainted, 2);
    EXPECT_TRUE(r.farEdgeDrawn);
    EXPECT_EQ(edges, 2);
    // Piece 1 (steps 1 to 2) has white edges, piece 2 (2 to 3) black ones.
    const QPoint mid1 = (pixelAt(1.5 * step, 45) + pixelAt(1.5 * step, 45)) / 2;
    const QPoint mid2 = pixelAt(2.5 * step, 45);
    EXPECT_FALSE(near(mid1, qRgb(0, 0, 0)));
    EXPECT_TRUE(near(mid2, qRgb(0, 0, 0)));
    // The next wedge of the same Draw goes on counting: its first piece is
    // white again after two, black after three.
    QImage before = image;
    int odd = 3;
    DrawFoxWedge(image, kPicture, wedge(270, 90, 2.5 * step), odd);
    EXPECT_EQ(odd, 4);
    EXPECT_TRUE(near(pixelAt(1.5 * step, 225), qRgb(0, 0, 0)));
}

TEST_F(Fox, ShortWedgesDrawNothingOrOnlyTheFarEdge) {
    int edges = 0;
    // Within one step: nothing.
    FoxWedgeResult r = DrawFoxWedge(image, kPicture, wedge(350, 30, step), edges);
    EXPECT_EQ(r.piecesPainted, 0);
    EXPECT_FALSE(r.farEdgeDrawn);
    QImage white(400, 400, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(image, white);
    // Within two: the far edge at one step, inverted, between the edge
    // azimuths 335 and 365 = 5.
    r = DrawFoxWedge(image, kPicture, wedge(350, 30, 1.5 * step), edges);
    EXPECT_EQ(r.piecesPainted, 0);
    EXPECT_TRUE(r.farEdgeDrawn);
    EXPECT_EQ(edges, 0);
    EXPECT_TRUE(near(pixelAt(step, 335), qRgb(0, 0, 0)));
    EXPECT_TRUE(near(pixelAt(step, 5), qRgb(0, 0, 0)));
    EXPECT_FALSE(near(pixelAt(step, 320), qRgb(0, 0, 0)));
}

TEST_F(Fox, AWedgeThatLeavesThePictureEndsWithoutAFarEdge) {
    int edges = 0;
    const FoxWedgeResult r = DrawFoxWedge(image, kPicture, wedge(0, 10, 500), edges);
    EXPECT_GT(r.piecesPainted, 5);
    EXPECT_FALSE(r.farEdgeDrawn);
    // An observer off the picture starts painting where the wedge enters.
    QImage fresh(400, 400, QImage::Format_RGB32);
    fresh.fill(Qt::white);
    FoxWedge outside = wedge(0, 20, 200);
    outside.lat_deg = 44.8;
    const FoxWedgeResult in = DrawFoxWedge(fresh, kPicture, outside, edges);
    EXPECT_GT(in.piecesPainted, 5);
}

TEST(FoxRowsState, RowsStartEmptyAndKeepTheirColours) {
    EXPECT_EQ(FoxRowColour(1), qRgb(255, 255, 192));
    EXPECT_EQ(FoxRowColour(6), qRgb(208, 208, 255));
    EXPECT_EQ(FoxRows().size(), 6u);
}

} // namespace
