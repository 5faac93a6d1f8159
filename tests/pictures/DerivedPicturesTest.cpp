// The geometry of pictures made from pictures: turned and stretched, fitted,
// projected and orthorectified, with the rotate dialog's reading of its boxes.
#include "pictures/DerivedPictures.h"

#include "pictures/PictureVariables.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace pictures;

namespace {

// A north-up picture w x h whose corner pixel centres lie on west..east and north..south.
PictureGeoRef northUp(float w, float h, float west, float east, float north, float south) {
    PictureGeoRef g;
    g.Pictype = PicType::NorthUpMap;
    g.lon1 = west, g.lat1 = north;
    g.lon2 = east, g.lat2 = north;
    g.lon3 = east, g.lat3 = south;
    g.lon4 = west, g.lat4 = south;
    g.ScaleWidth = w;
    g.ScaleHeight = h;
    return g;
}

struct Corner {
    float lon, lat;
};
void expectCorners(const PictureGeoRef& g, Corner c1, Corner c2, Corner c3, Corner c4, float tol = 1e-5f) {
    EXPECT_NEAR(g.lon1, c1.lon, tol);
    EXPECT_NEAR(g.lat1, c1.lat, tol);
    EXPECT_NEAR(g.lon2, c2.lon, tol);
    EXPECT_NEAR(g.lat2, c2.lat, tol);
    EXPECT_NEAR(g.lon3, c3.lon, tol);
    EXPECT_NEAR(g.lat3, c3.lat, tol);
    EXPECT_NEAR(g.lon4, c4.lon, tol);
    EXPECT_NEAR(g.lat4, c4.lat, tol);
}

const PictureGeoRef kSource = northUp(40, 30, 7, 8, 47, 46);
constexpr Corner kUpperLeft{7, 47}, kUpperRight{8, 47}, kLowerRight{8, 46}, kLowerLeft{7, 46};

TEST(RotateStretchGeometry, AngleZeroFactorOneGivesTheSourceBack) {
    const NewPictureGeometry g = RotateStretchGeometry(kSource, 0, 1);
    EXPECT_EQ(g.width_px, 40);
    EXPECT_EQ(g.height_px, 30);
    EXPECT_EQ(g.geo.Pictype, PicType::Calibrated);
    expectCorners(g.geo, kUpperLeft, kUpperRight, kLowerRight, kLowerLeft, 0);
}

// Clockwise: a quarter turn brings the lower-left corner to the upper left.
TEST(RotateStretchGeometry, QuarterAndHalfTurns) {
    const NewPictureGeometry q = RotateStretchGeometry(kSource, 90, 1);
    EXPECT_EQ(q.width_px, 30);
    EXPECT_EQ(q.height_px, 40);
    expectCorners(q.geo, kLowerLeft, kUpperLeft, kUpperRight, kLowerRight);
    const NewPictureGeometry h = RotateStretchGeometry(kSource, 180, 1);
    EXPECT_EQ(h.width_px, 40);
    EXPECT_EQ(h.height_px, 30);
    expectCorners(h.geo, kLowerRight, kLowerLeft, kUpperLeft, kUpperRight);
    const NewPictureGeometry back = RotateStretchGeometry(kSource, -90, 1);
    expectCorners(back.geo, kUpperRight, kLowerRight, kLowerLeft, kUpperLeft);
}

// A stretch changes the number of pixels, never the ground covered: the
// corner pixels' centres stay half a new pixel inside the source's edges.
TEST(RotateStretchGeometry, StretchKeepsTheGround) {
    const NewPictureGeometry g = RotateStretchGeometry(kSource, 0, 2);
    EXPECT_EQ(g.width_px, 80);
    EXPECT_EQ(g.height_px, 60);
    // Source pixel -0.25 .. 39.25 across, 1/39 degree a source pixel.
    const float dLon = 0.25f / 39, dLat = 0.25f / 29;
    expectCorners(g.geo, {7 - dLon, 47 + dLat}, {8 + dLon, 47 + dLat}, {8 + dLon, 46 - dLat}, {7 - dLon, 46 - dLat});
}

TEST(RotateStretchGeometry, ThirtyDegreesIsTheTurnedBoundingBox) {
    const NewPictureGeometry g = RotateStretchGeometry(kSource, 30, 1);
    const double a = 30 * std::numbers::pi / 180;
    EXPECT_EQ(g.width_px, std::lround(std::sin(a) * 30 + std::cos(a) * 40));
    EXPECT_EQ(g.height_px, std::lround(std::cos(a) * 30 + std::sin(a) * 40));
    // The turned picture's centre stays where the source's centre is.
    EXPECT_NEAR((g.geo.lon1 + g.geo.lon3) / 2, 7.5, 1e-4);
    EXPECT_NEAR((g.geo.lat1 + g.geo.lat3) / 2, 46.5, 1e-4);
}

// Fitting a fitted picture to the same window gives it back unchanged.
TEST(FitToWindow, RepeatedFitDoesNotDrift) {
    const int innerW = 501, innerH = 401;
    const float f1 = FitToWindowFactor(innerW, innerH, 40, 30);
    EXPECT_FLOAT_EQ(f1, 12.5f);   // 500 / 40: the width limits
    const NewPictureGeometry first = RotateStretchGeometry(kSource, 0, f1);
    EXPECT_EQ(first.width_px, 500);
    EXPECT_EQ(first.height_px, 375);
    const float f2 = FitToWindowFactor(innerW, innerH, int(first.width_px), int(first.height_px));
    EXPECT_FLOAT_EQ(f2, 1.0f);
    const NewPictureGeometry second = RotateStretchGeometry(first.geo, 0, f2);
    EXPECT_EQ(second.width_px, first.width_px);
    EXPECT_EQ(second.height_px, first.height_px);
    expectCorners(second.geo, {first.geo.lon1, first.geo.lat1}, {first.geo.lon2, first.geo.lat2},
                  {first.geo.lon3, first.geo.lat3}, {first.geo.lon4, first.geo.lat4}, 0);
}

TEST(FitToWindow, TheSmallerRatioWinsAndTheWidthOnATie) {
    EXPECT_FLOAT_EQ(FitToWindowFactor(101, 51, 50, 50), 1.0f);   // height limits
    EXPECT_FLOAT_EQ(FitToWindowFactor(51, 101, 50, 50), 1.0f);   // width limits
    EXPECT_FLOAT_EQ(FitToWindowFactor(201, 101, 100, 50), 2.0f); // a tie
    EXPECT_FLOAT_EQ(FitToWindowFactor(21, 11, 40, 30), 1.0f / 3); // a large picture shrinks
}

struct DialogCase {
    const char* angle;
    const char* stretch;
    float angle_deg;
    float factor;
    bool draw;
};
class RotateDialogValues : public ::testing::TestWithParam<DialogCase> {};

TEST_P(RotateDialogValues, AreReadAndClamped) {
    const DialogCase& c = GetParam();
    const RotateStretchRequest r =
        ReadRotateStretch(QString::fromLatin1(c.angle), QString::fromLatin1(c.stretch), QLocale::c());
    EXPECT_FLOAT_EQ(r.angle_deg, c.angle_deg);
    EXPECT_FLOAT_EQ(r.stretch, c.factor);
    EXPECT_EQ(r.draw, c.draw);
}

INSTANTIATE_TEST_SUITE_P(Boxes, RotateDialogValues,
                         ::testing::Values(DialogCase{"abc", "2", 0, 2, true},       // only doubled
                                           DialogCase{"30", "abc", 30, 0.05f, true}, // turned at the least factor
                                           DialogCase{"400", "1", 360, 1, true},
                                           DialogCase{"-500", "1", -360, 1, true},
                                           DialogCase{"0", "50", 0, 20, true},
                                           DialogCase{"0", "0.01", 0, 0.05f, true},
                                           DialogCase{"0", "1", 0, 1, false},        // nothing to do
                                           DialogCase{" 45 ", "1.5", 45, 1.5f, true}));

TEST(RotateDialogValues, FollowTheUsersLocale) {
    const RotateStretchRequest r =
        ReadRotateStretch(QStringLiteral("12,5"), QStringLiteral("1,5"), QLocale(QLocale::German));
    EXPECT_FLOAT_EQ(r.angle_deg, 12.5f);
    EXPECT_FLOAT_EQ(r.stretch, 1.5f);
}

PictureGeoRef quadrilateral(float w, float h, float west, float east, float north, float south) {
    PictureGeoRef g = northUp(w, h, west, east, north, south);
    g.Pictype = PicType::Calibrated;
    g.lon1 += (east - west) / 10;   // a slanted western edge inside the same bounds
    return g;
}

TEST(Orthorectify, SquareGroundPixelsNeverNarrower) {
    // 400 x 300 over 1 degree of longitude and 59.5..60.5: k = cos 60 = 0.5,
    // the width 151 would be below 400, so the height becomes 1 / 0.5 x 399 + 1.
    const std::optional<NewPictureGeometry> g = OrthorectifyGeometry(quadrilateral(400, 300, 10, 11, 60.5f, 59.5f));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width_px, 400);
    EXPECT_EQ(g->height_px, 799);
    EXPECT_EQ(g->geo.Pictype, PicType::NorthUpMap);
    expectCorners(g->geo, {10, 60.5f}, {11, 60.5f}, {11, 59.5f}, {10, 59.5f});
    // A wide picture keeps its height: 10 degrees at the equator over 300 rows.
    const auto wide = OrthorectifyGeometry(quadrilateral(400, 300, 0, 10, 0.5f, -0.5f));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width_px, std::lround(10 / 1.0 * std::cos(0.0) * 299) + 1);
    EXPECT_EQ(wide->height_px, 300);
}

TEST(Orthorectify, RefusesOtherPictures) {
    EXPECT_FALSE(OrthorectifyGeometry(northUp(400, 300, 10, 11, 60.5f, 59.5f)));          // already north-up
    EXPECT_FALSE(OrthorectifyGeometry(quadrilateral(400, 300, -100, 100, 60.5f, 59.5f))); // over 180 degrees
    PictureGeoRef bare = quadrilateral(400, 300, 0, 0, 1, 0);
    bare.lon1 = bare.lon2 = bare.lon3 = bare.lon4 = 0;
    EXPECT_FALSE(OrthorectifyGeometry(bare));
}

// A narrow, tall quadrilateral asks for more rows than 16 bits hold: the size
// comes out whole, and is refused with that size.
TEST(Orthorectify, SizesPast16BitsAreRefusedWithTheirSize) {
    const auto g = OrthorectifyGeometry(quadrilateral(400, 300, 10, 10.001f, 60.5f, 59.5f));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width_px, 400);
    EXPECT_GT(g->height_px, 32767);
    const QString problem = PictureSizeProblem(g->width_px, g->height_px);
    EXPECT_TRUE(problem.contains(QStringLiteral("400 x %1").arg(g->height_px))) << qPrintable(problem);
}

TEST(PictureSize, Limits) {
    EXPECT_TRUE(PictureSizeProblem(1, 1).isEmpty());
    EXPECT_TRUE(PictureSizeProblem(32767, 2000).isEmpty());
    EXPECT_TRUE(PictureSizeProblem(8000, 8000).isEmpty());
    EXPECT_TRUE(PictureSizeProblem(40000, 40000).contains(QStringLiteral("40000 x 40000")));
    EXPECT_FALSE(PictureSizeProblem(32768, 10).isEmpty());
    EXPECT_FALSE(PictureSizeProblem(9000, 9000).isEmpty());   // 81 million pixels
    EXPECT_FALSE(PictureSizeProblem(0, 10).isEmpty());
    // Stretch 20 on a 2000 x 2000 picture.
    const NewPictureGeometry g = RotateStretchGeometry(northUp(2000, 2000, 7, 8, 47, 46), 0, 20);
    EXPECT_TRUE(PictureSizeProblem(g.width_px, g.height_px).contains(QStringLiteral("40000 x 40000")));
}

TEST(Projection, NorthernPolarEdgeIsTheWider) {
    const PictureGeoRef source = northUp(200, 100, 10, 12, 51, 50);
    const auto g = ProjectionGeometry(source);
    ASSERT_TRUE(g);
    const double r = std::numbers::pi / 180;
    const double c = std::abs(2 * 0.5 * (std::cos(51 * r) - std::cos(50 * r)));
    EXPECT_EQ(g->geo.Pictype, PicType::Calibrated);
    expectCorners(g->geo, {float(10 - c), 51}, {float(12 + c), 51}, {12, 50}, {10, 50});
    EXPECT_EQ(g->width_px, std::lround(200 / 2.0 * (2 + c)));
    EXPECT_EQ(g->height_px, 100);
    // The upper edge spans 2c degrees more than the lower one.
    EXPECT_NEAR((g->geo.lon2 - g->geo.lon1) - (g->geo.lon3 - g->geo.lon4), 2 * c, 1e-5);
}

TEST(Projection, SouthernAndEquatorialPicturesWidenTheLowerEdge) {
    const auto south = ProjectionGeometry(northUp(200, 100, 10, 12, -50, -51));
    ASSERT_TRUE(south);
    const double r = std::numbers::pi / 180;
    const double c = std::abs(2 * 0.5 * (std::cos(-50 * r) - std::cos(-51 * r)));
    expectCorners(south->geo, {10, -50}, {12, -50}, {float(12 + c), -51}, {float(10 - c), -51});
    const auto equator = ProjectionGeometry(northUp(200, 100, 10, 12, 1, -1));   // mean exactly 0
    ASSERT_TRUE(equator);
    expectCorners(equator->geo, {10, 1}, {12, 1}, {12, -1}, {10, -1});
}

TEST(Projection, RefusesOtherPictures) {
    EXPECT_FALSE(ProjectionGeometry(northUp(200, 100, -100, 100, 51, 50)));   // over 180 degrees
    PictureGeoRef bare = northUp(200, 100, 0, 0, 1, 0);
    EXPECT_FALSE(ProjectionGeometry(bare));
    PictureGeoRef view = northUp(200, 100, 10, 12, 51, 50);
    view.Pictype = PicType::View3D;
    EXPECT_FALSE(ProjectionGeometry(view));
}

} // namespace
