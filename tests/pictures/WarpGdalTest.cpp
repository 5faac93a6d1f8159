// Warping one picture into another, against gdalwarp: the same source and
// destination written as GeoTIFF with the same geotransforms, warped by GDAL
// with bilinear resampling, agree within one level per channel away from
// the source's edges; pixels the source does not reach keep their colour; the
// identity and a quarter turn are exact.
#include "pictures/WarpPicture.h"

#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWarp.h"
#include "tests/pictures/RenderFixtures.h"
#include "tests/pictures/WarpFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace pictures;
using namespace warptest;

namespace {

// The world file of a picture whose pixel (i, j) shows source pixel P(i, j):
// x and y size of a pixel, the two rotation terms, the centre of the upper-left pixel.
QByteArray worldFile(const Affine& a) {
    const double A = a.ux * kStep_deg, D = -a.uy * kStep_deg, B = a.vx * kStep_deg, E = -a.vy * kStep_deg;
    QByteArray text;
    for (double v : {A, D, B, E, lonOf(a.ax), latOf(a.ay)}) text += QByteArray::number(v, 'g', 17) + '\n';
    return text;
}

// The image as a GeoTIFF in EPSG:4326, through a PNG with its world file.
void writeGeoTiff(const QImage& image, const Affine& a, const QString& tif) {
    const QString png = tif + QStringLiteral(".png");
    ASSERT_TRUE(image.save(png, "PNG"));
    testsupport::WriteFile(tif + QStringLiteral(".pgw"), worldFile(a));
    ASSERT_EQ(testsupport::RunProgram(QStringLiteral("gdal_translate"),
                                      {QStringLiteral("-q"), QStringLiteral("-a_srs"), QStringLiteral("EPSG:4326"),
                                       png, tif}),
              0);
}

QImage gdalWarp(const QString& folder, const QImage& destination, const Affine& a) {
    const QString src = folder + QStringLiteral("/src.tif"), dst = folder + QStringLiteral("/dst.tif");
    QFile::remove(dst);
    writeGeoTiff(source(), kIdentity, src);
    writeGeoTiff(destination, a, dst);
    EXPECT_EQ(testsupport::RunProgram(QStringLiteral("gdalwarp"),
                                      {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("bilinear"), src, dst}),
              0);
    const QString out = folder + QStringLiteral("/out.png");
    EXPECT_EQ(testsupport::RunProgram(QStringLiteral("gdal_translate"),
                                      {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("PNG"), dst, out}),
              0);
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

int channelDifference(QRgb p, QRgb q) {
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
}

struct WarpCase {
    const char* name;
    Affine a;
    int width, height;
    int tolerance;   // levels per channel where the source is well inside
};

class WarpAgainstGdal : public rendertest::PictureWindowTest, public ::testing::WithParamInterface<WarpCase> {};

TEST_P(WarpAgainstGdal, SamePixelsWithinOneLevel) {
    REQUIRE_TOOL(QStringLiteral("gdalwarp"));
    REQUIRE_TOOL(QStringLiteral("gdal_translate"));
    const WarpCase& c = GetParam();
    frmPic* from = pictureWindow(source(), kIdentity, PicType::NorthUpMap);
    frmPic* into = pictureWindow(filled(c.width, c.height), c.a, PicType::Calibrated);
    ASSERT_TRUE(from && into);
    state().SilentKeep = true;
    WarpPictureInto(from, into, MergeMode::Copy, false);
    const QImage ours = into->Picture1->Picture();
    EXPECT_TRUE(into->PicIsNew);
    // The program's own loop gives the library's pixels.
    QImage engine = filled(c.width, c.height);
    ASSERT_TRUE(WarpImage(source(), GeoRefOf(*from), engine, GeoRefOf(*into)));
    EXPECT_EQ(engine, ours);

    const QImage gdal = gdalWarp(dir.path(), filled(c.width, c.height), c.a);
    ASSERT_EQ(gdal.size(), ours.size());
    int compared = 0, uncovered = 0, worst = 0;
    for (int j = 0; j < c.height; ++j)
        for (int i = 0; i < c.width; ++i) {
            const QPointF p = c.a.at(i, j);
            const bool inside = p.x() >= 1 && p.x() <= kSourceWidth - 2 && p.y() >= 1 && p.y() <= kSourceHeight - 2;
            const bool outside = p.x() < -1 || p.x() > kSourceWidth || p.y() < -1 || p.y() > kSourceHeight;
            if (inside) {
                ++compared;
                worst = std::max(worst, channelDifference(ours.pixel(i, j), gdal.pixel(i, j)));
            } else if (outside) {
                ++uncovered;
                EXPECT_EQ(ours.pixel(i, j), kFill) << i << "," << j;
                EXPECT_EQ(gdal.pixel(i, j), kFill) << i << "," << j;
            }
        }
    EXPECT_GT(compared, 100);
    EXPECT_LE(worst, c.tolerance);
    if (std::string(c.name).find("outside") != std::string::npos) { EXPECT_GT(uncovered, 10); }
}

INSTANTIATE_TEST_SUITE_P(
    Geotransforms, WarpAgainstGdal,
    ::testing::Values(
        // A quarter turn clockwise of the source's western 48 x 48 square:
        // pixel (i, j) shows source (j, 47 - i). (GDAL widens its kernel when
        // a turned destination is narrower than the source window, so the
        // square keeps both at one scale.)
        WarpCase{"quarter_turn", {0, 47, 0, -1, 1, 0}, kSourceHeight, kSourceHeight, 0},
        // Turned by 26.6 degrees and 2.2 times larger, wholly inside.
        WarpCase{"rotated_inside", {15, 2, 0.4, 0.2, -0.2, 0.4}, 51, 51, 1},
        // The same reaching past the source's lower edge.
        WarpCase{"rotated_partly_outside", {40, 20, 0.4, 0.2, -0.2, 0.4}, 51, 51, 1},
        // Twice larger, not turned.
        WarpCase{"scaled", {3, 4, 0.5, 0, 0, 0.5}, 101, 81, 1},
        // Turned the other way, with corners far off the source.
        WarpCase{"rotated_far_outside", {-20, -10, 0.5, 0.25, -0.25, 0.5}, 81, 81, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
