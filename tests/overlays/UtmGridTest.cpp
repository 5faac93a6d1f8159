// The UTM grid against GeographicLib's GeoConvert: the north azimuth against
// the meridian convergence at the picture centre, grid crossings converted
// back to positions and placed on the picture, the signed northings south of
// the equator, and the area, zone and spacing rules.
#include "overlays/UtmGrid.h"

#include "coordinates/CoordinateText.h"
#include "coordinates/GridSystems.h"
#include "core/Language.h"
#include "pictures/GdiLine.h"
#include "tests/overlays/AnnotationFixtures.h"
#include "tests/support/GeographicLibTools.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>

using namespace pictures;
using namespace overlays;
using namespace annotationtest;

namespace {

constexpr std::int32_t kBlue = 0xFF0000;   // program colour: blue in the third byte
// The same blue in Qt's order. Drawing takes kBlue while the pixel checks compare with this value,
// so the two must be changed together.
const QRgb kBlueRgb = qRgb(0, 0, 255);

// The grid definition shipped in GEOSYS.DAT: WGS 84, no false offsets.
GridParameters shippedGrid() {
    const GridDefinition def = ReadGridDefinition(testsupport::SourceDir() + QStringLiteral("/data/GEOSYS.DAT"));
    // EXPECT and not ASSERT, because ASSERT needs a void function and this one returns the grid.
    // After a failure the test runs on with whatever was read.
    EXPECT_TRUE(def.complete) << def.error.toStdString();
    EXPECT_EQ(def.displayName, QStringLiteral("User grid (WGS 84)"));
    GridParameters grid = def.grid;
    ComputeDerivedValues(grid);
    return grid;
}

double angleDifference_deg(double a, double b) {
    // fmod keeps the sign of its dividend, so 720 is added to keep it positive for differences
    // down to -720. 359.9 against 0.1 gives 1079.8, then 359.8, and the shorter way round is 0.2.
    const double d = std::fmod(a - b + 720.0, 360.0);
    return std::min(d, 360.0 - d);
}

TEST(UtmGridPlanning, NorthAzimuthIsTheMeridianConvergenceAtTheCentre) {
    REQUIRE_TOOL(QStringLiteral("GeoConvert"));
    // The expected text has a decimal point, so the locale must not be left to the machine.
    QLocale::setDefault(QLocale::c());
    const GridParameters grid = shippedGrid();
    struct Row {
        const char* name;
        float west;
        const char* expectedText;   // "" when only the convergence is compared
    };
    // Zone 32 has its central meridian at 9 E.
    for (const Row& r : {Row{"on the central meridian", 8.75f, "0.0"}, Row{"east of it", 10.0f, ""},
                         Row{"west of it", 7.5f, ""}}) {
        SCOPED_TRACE(r.name);
        // Half a degree wide, so a west edge of 8.75 puts the centre on 9 E, while 10.0 and 7.5
        // put it 1.25 degrees east and west of the meridian.
        const PictureGeoRef pic = northUp(r.west, r.west + 0.5f, 45.5f, 45.0f, 500, 556);
        const UtmGridPlan plan = PlanUtmGrid(pic, 1, 0, grid);
        ASSERT_EQ(plan.status, UtmPlanStatus::Ready);
        EXPECT_FALSE(plan.adjacentZone);
        float lon0 = 0, lat0 = 0;
        ASSERT_TRUE(PictureToGeo(pic, 250, 278, lon0, lat0));
        // With -c the tool prints the convergence first, then the scale. It reads latitude before
        // longitude, the reverse of the order PictureToGeo fills in.
        const auto gamma = geolibtest::runTool(QStringLiteral("GeoConvert"), {QStringLiteral("-c")},
                                               {QStringLiteral("%1 %2").arg(lat0, 0, 'f', 7).arg(lon0, 0, 'f', 7)});
        ASSERT_EQ(gamma.size(), 1u);
        EXPECT_LT(angleDifference_deg(plan.northAzimuth_deg, gamma[0][0]), 0.02)
            << plan.northAzimuth_deg << " against " << gamma[0][0];
        if (*r.expectedText) { EXPECT_EQ(FormatAzimuth(plan.northAzimuth_deg), QLatin1String(r.expectedText) + DegreeSign()); }
        if (r.west > 9) { EXPECT_GT(plan.northAzimuth_deg, 0.1); }
        // West of the meridian the convergence is negative, here about -0.9 degrees. The wrapped
        // difference above would accept -0.9 as well as 359.1; these bounds insist on the 0 to 360
        // form.
        if (r.west + 0.5f < 9) {
            EXPECT_LT(plan.northAzimuth_deg, 359.9);
            EXPECT_GT(plan.northAzimuth_deg, 355);
        }
    }
}

TEST(UtmGridPlanning, CrossingsConvertedBackLieOnTheDrawnLines) {
    REQUIRE_TOOL(QStringLiteral("GeoConvert"));
    const GridParameters grid = shippedGrid();
    for (const float west : {10.0f, 7.5f}) {
        SCOPED_TRACE(west);
        // The straight lines depart from the true grid lines, which curve on a
        // latitude-longitude picture, by about 0.4 % of the distance from the
        // centre: on a picture of 300 pixels that stays within one pixel.
        const PictureGeoRef pic = northUp(west, west + 0.5f, 45.5f, 45.0f, 300, 334);
        const UtmGridPlan plan = PlanUtmGrid(pic, 1, 0, grid);
        ASSERT_EQ(plan.status, UtmPlanStatus::Ready);
        QImage image(300, 334, QImage::Format_RGB32);
        // A new QImage has undefined contents, so without the fill stray pixels could pass for
        // grid lines.
        image.fill(Qt::white);
        ASSERT_TRUE(DrawUtmGridOn(image, plan, kBlue, {}));
        QStringList lines;
        std::vector<std::pair<double, double>> crossings;
        // Lines lie at whole multiples of the 1000 m spacing, so the centre is rounded to whole
        // kilometres to make each test point a true crossing.
        const double e0 = std::round(plan.e0_m / 1000) * 1000, n0 = std::round(plan.n0_m / 1000) * 1000;
        // 7 by 9 points, 63 in all, reaching 15 km east and west and 20 km north and south on a
        // picture of roughly 39 by 56 km.
        for (int i = -15; i <= 15; i += 5)
            for (int j = -20; j <= 20; j += 5) {
                crossings.push_back({e0 + i * 1000.0, n0 + j * 1000.0});
                lines << QStringLiteral("32n %1 %2").arg(e0 + i * 1000.0, 0, 'f', 0).arg(n0 + j * 1000.0, 0, 'f', 0);
            }
        // The answers come back latitude first, in the order of the input lines, so entry k
        // belongs to crossing k. The extra digits keep output rounding out of the one-pixel
        // comparison.
        const auto positions = geolibtest::runTool(QStringLiteral("GeoConvert"), {QStringLiteral("-p"), QStringLiteral("9")}, lines);
        ASSERT_EQ(positions.size(), crossings.size());
        int inside = 0;
        for (std::size_t k = 0; k < crossings.size(); ++k) {
            float x = 0, y = 0;
            if (!GeoToPicture(pic, float(positions[k][1]), float(positions[k][0]), x, y)) continue;
            ++inside;
            // GeoToPicture gives whole pixels; the unrounded place on this north-up picture:
            const double xExact = (positions[k][1] - pic.lon1) / (pic.lon2 - pic.lon1) * (pic.ScaleWidth - 1);
            // The edges are the centres of the first and last pixels, hence one interval fewer
            // than pixels. lat1 is the top and lat4 the bottom, so y grows southwards.
            const double yExact = (positions[k][0] - pic.lat1) / (pic.lat4 - pic.lat1) * (pic.ScaleHeight - 1);
            const QPointF mapped = UtmToPicture(plan, crossings[k].first, crossings[k].second);
            EXPECT_LE(std::hypot(mapped.x() - xExact, mapped.y() - yExact), 1.0) << crossings[k].first << " " << crossings[k].second;
            // The check before this one tests the plan's arithmetic alone; this one tests that a
            // line was really painted there.
            EXPECT_TRUE(colourNear(image, x, y, kBlueRgb)) << crossings[k].first << " " << crossings[k].second;
        }
        // Crossings off the picture are skipped, so this keeps the loop from passing with little
        // or nothing compared.
        EXPECT_GT(inside, 30);
    }
}

TEST(UtmGridPlanning, SouthOfTheEquatorNorthingsAreSigned) {
    REQUIRE_TOOL(QStringLiteral("GeoConvert"));
    const PictureGeoRef pic = northUp(18.0f, 18.5f, -33.0f, -33.5f, 500, 600);
    const UtmGridPlan plan = PlanUtmGrid(pic, 1, 0, shippedGrid());
    ASSERT_EQ(plan.status, UtmPlanStatus::Ready);
    float lon0 = 0, lat0 = 0;
    PictureToGeo(pic, 250, 300, lon0, lat0);
    const auto utm = geolibtest::runTool(QStringLiteral("GeoConvert"),
                                         {QStringLiteral("-u"), QStringLiteral("-p"), QStringLiteral("0")},
                                         {QStringLiteral("%1 %2").arg(lat0, 0, 'f', 7).arg(lon0, 0, 'f', 7)});
    ASSERT_EQ(utm.size(), 1u);
    ASSERT_EQ(utm[0].size(), 3u);
    EXPECT_NEAR(plan.e0_m, utm[0][1], 1.0);
    // GeoConvert adds 10,000,000 m to southern northings and the plan does not: about 6.32 million
    // there is about -3.68 million here. Both sides are in metres, with the tool's output rounded
    // to whole ones.
    EXPECT_NEAR(plan.n0_m, utm[0][2] - 10'000'000, 1.0);
    EXPECT_LT(plan.n0_m, 0);
    // For a negative multiple of 1000 fmod returns -0.0, which still compares equal to 0.0.
    EXPECT_EQ(std::fmod(plan.nMin_m, 1000.0), 0.0);
    EXPECT_LT(plan.nMin_m, plan.n0_m);
}

TEST(UtmGridPlanning, AreaAndZoneRules) {
    const GridParameters grid = shippedGrid();
    const PictureGeoRef wide = northUp(7.0f, 8.2f, 45.6f, 45.0f, 600, 500);
    EXPECT_EQ(PlanUtmGrid(wide, 0, 0, grid).status, UtmPlanStatus::AreaTooLarge);
    EXPECT_EQ(PlanUtmGrid(wide, 1, 0, grid).status, UtmPlanStatus::Ready);
    EXPECT_EQ(UtmAreaTooLargeText(), QStringLiteral("Area too large to draw a grid"));

    // 5.5 to 6.5 E reaches from zone 31 into zone 32: the grid of the centre's zone covers the picture.
    const PictureGeoRef across = northUp(5.5f, 6.5f, 45.6f, 45.0f, 400, 300);
    const UtmGridPlan plan = PlanUtmGrid(across, 1, 0, grid);
    ASSERT_EQ(plan.status, UtmPlanStatus::Ready);
    EXPECT_TRUE(plan.adjacentZone);
    EXPECT_EQ(UtmAdjacentZoneText(), QStringLiteral("Grid extends to an adjacent zone"));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(DrawUtmGridOn(image, plan, kBlue, {}));
    // Lines are about five pixels apart, so each corner window, clipped to 21 by 21 pixels, should
    // hold several. The western corners lie in zone 31 and show that drawing does not stop at the
    // zone boundary.
    for (const QPoint corner : {QPoint(0, 0), QPoint(399, 0), QPoint(399, 299), QPoint(0, 299)}) {
        int near = 0;
        for (int y = std::max(0, corner.y() - 20); y <= std::min(299, corner.y() + 20); ++y)
            for (int x = std::max(0, corner.x() - 20); x <= std::min(399, corner.x() + 20); ++x)
                near += image.pixel(x, y) == kBlueRgb;
        EXPECT_GT(near, 10) << corner.x() << "," << corner.y();
    }
}

TEST(UtmGridPlanning, SpacingOptions) {
    struct Row {
        int option;
        double other, spacing;
    };
    // Options 0 to 2 have fixed spacings. Option 3 takes the user's value, held between 1 m and
    // 1,000,000 m; NaN, which fails every ordered comparison, must also end at 1.
    for (const Row& r : {Row{0, 0, 100}, Row{1, 0, 1000}, Row{2, 0, 10000}, Row{3, 250, 250}, Row{3, 0, 1},
                         Row{3, -40, 1}, Row{3, 5e6, 1e6}, Row{3, std::nan(""), 1}})
        EXPECT_EQ(UtmSpacing_m(r.option, r.other), r.spacing) << r.option << " " << r.other;
    for (int option = 0; option <= 3; ++option) EXPECT_EQ(UtmSpanLimit_deg(option), 2 * option + 1);
}

TEST(UtmGridPlanning, LinesCloserThanTwoPixelsAreRefused) {
    // One-metre lines on a picture of 80 m per pixel would take minutes and
    // show a solid colour.
    const PictureGeoRef pic = northUp(7.5f, 8.0f, 45.5f, 45.0f, 500, 556);
    EXPECT_EQ(PlanUtmGrid(pic, 3, 1, shippedGrid()).status, UtmPlanStatus::LinesTooDense);
    // 300 m is about 3.8 pixels across and 3 pixels down, above the limit both ways.
    EXPECT_EQ(PlanUtmGrid(pic, 3, 300, shippedGrid()).status, UtmPlanStatus::Ready);
    // 100 m lines would lie 1.3 pixels apart here.
    EXPECT_EQ(PlanUtmGrid(pic, 0, 0, shippedGrid()).status, UtmPlanStatus::LinesTooDense);
}

TEST(UtmGridPlanning, AzimuthMessage) {
    QLocale::setDefault(QLocale::c());
    // A full circle is 6400 mils: 358.6 / 360 * 6400 = 6375.1, shown as 6375.
    EXPECT_EQ(UtmAzimuthMessage(358.6, QStringLiteral("User grid (WGS 84)")),
              QStringLiteral("UTM Grid\r\nNorth Azimuth = 358.6") + DegreeSign() +
                  QStringLiteral(" (6375 mils)\r\nUser grid (WGS 84)\r\n"));
    EXPECT_EQ(UtmAzimuthMessage(0.0004, QStringLiteral("UTM")),
              QStringLiteral("UTM Grid\r\nNorth Azimuth = 0.0") + DegreeSign() + QStringLiteral(" (0 mils)\r\nUTM\r\n"));
}

TEST(UtmGridPlanning, NoGeoReference) {
    PictureGeoRef pic = northUp(7.5f, 8.0f, 45.5f, 45.0f, 500, 556);
    // The corners stay valid, so the refusal can only come from Pictype.
    pic.Pictype = 0;
    EXPECT_EQ(PlanUtmGrid(pic, 1, 0, shippedGrid()).status, UtmPlanStatus::NoGeoReference);
    QImage image(10, 10, QImage::Format_RGB32);
    // A default plan is not Ready, and drawing reports that by returning false.
    EXPECT_FALSE(DrawUtmGridOn(image, UtmGridPlan{}, kBlue, {}));
}

} // namespace
