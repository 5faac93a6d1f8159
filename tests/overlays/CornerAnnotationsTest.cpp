// Corner coordinates and the distance scale: the four label lines per
// corner, the scale table, and the drawn bar whose ends, read back from the
// picture, lie the labelled distance apart by GeodSolve on the program's sphere.
#include "overlays/CornerAnnotations.h"

#include "core/Language.h"
#include "pictures/GdiLine.h"
#include "overlays/ObjectFileDrawing.h"
#include "tests/overlays/AnnotationFixtures.h"
#include "tests/support/GeographicLibTools.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>

using namespace pictures;
using namespace overlays;
using namespace annotationtest;

namespace {

// Compares corner texts with literal strings, then looks for their boxes and letters in a drawn
// picture. The scale is followed through its stages: a ground distance picks a length and label
// from a table, planning turns them into a bar with a pixel length and a box or gives nothing, and
// drawing paints that plan. The last test closes the loop by turning the painted ends back into
// coordinates and measuring between them, for which it needs the GeodSolve tool.
TEST(CornerLabels, FourLinesPerCorner) {
    QLocale::setDefault(QLocale::c());
    const QString d = DegreeSign();
    struct Row {
        const char* name;
        float lat, lon;
        QString lines[4];
    };
    // The fraction is split by sixties: 33.925 has 0.925 * 60 = 55.5 minutes, hence 55'30.0", and
    // the sign becomes the letter. Longitudes past 180 wrap first, so 190 becomes -170 and prints
    // as 170 W. The decimal latitude carries a degree sign, the decimal longitude does not.
    const Row rows[] = {
        {"north-east", 45.5f, 7.25f,
         {QStringLiteral("45") + d + QStringLiteral("30'00.0\"N"), QStringLiteral("007") + d + QStringLiteral("15'00.0\"E"),
          QStringLiteral("45.50000") + d + QStringLiteral("N"), QStringLiteral("007.25000E")}},
        {"south-west", -33.925f, -18.42f,
         {QStringLiteral("33") + d + QStringLiteral("55'30.0\"S"), QStringLiteral("018") + d + QStringLiteral("25'12.0\"W"),
          QStringLiteral("33.92500") + d + QStringLiteral("S"), QStringLiteral("018.42000W")}},
        {"beyond 180 east", 10.0f, 190.0f,
         {QStringLiteral("10") + d + QStringLiteral("00'00.0\"N"), QStringLiteral("170") + d + QStringLiteral("00'00.0\"W"),
          QStringLiteral("10.00000") + d + QStringLiteral("N"), QStringLiteral("170.00000W")}},
        {"beyond 180 west", -10.0f, -190.0f,
         {QStringLiteral("10") + d + QStringLiteral("00'00.0\"S"), QStringLiteral("170") + d + QStringLiteral("00'00.0\"E"),
          QStringLiteral("10.00000") + d + QStringLiteral("S"), QStringLiteral("170.00000E")}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::array<QString, 4> lines = CornerLabelLines(r.lat, r.lon);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[std::size_t(i)], r.lines[i]) << i;
    }
}

TEST(CornerLabels, PaleBoxesInEveryCornerRightLabelsRightAligned) {
    const PictureGeoRef pic = northUp(7.0f, 8.0f, 45.8f, 45.0f, 400, 300);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawCornerLabels(image, pic, labelFont());
    const QFontMetrics metrics(labelFont());
    const int h = 4 * metrics.height();
    for (const QPoint corner : {QPoint(0, 0), QPoint(399, 0), QPoint(399, 299), QPoint(0, 299)}) {
        // Scanning starts one pixel in from the picture's edge. For the bottom corners yTop is 300
        // - h, and the h - 1 rows scanned from there end at row 298, just above the last row.
        const int x = corner.x() == 0 ? 1 : 398, yTop = corner.y() == 0 ? 1 : 299 - h + 1;
        int green = 0, yellow = 0, black = 0;
        for (int y = yTop; y < yTop + h - 1; ++y)
            for (int dx = 0; dx < 30; ++dx) {
                // Steps inward from the corner, to the right on the left side and to the left on
                // the right side, so labels that stopped short of the right edge would lose their
                // counts.
                const QRgb p = image.pixel(corner.x() == 0 ? x + dx : x - dx, y);
                green += p == kCornerUpperBox;
                yellow += p == kCornerLowerBox;
                black += p == qRgb(0, 0, 0);
            }
        EXPECT_GT(green, 50) << corner.x() << "," << corner.y();
        EXPECT_GT(yellow, 50) << corner.x() << "," << corner.y();
        EXPECT_GT(black, 20) << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(image.pixel(200, 150), qRgb(255, 255, 255));
}

TEST(DistanceScale, TableOfLengths) {
    struct Row {
        double e;
        double length;
        const char* label;
    };
    // The chosen length is the first one greater than e, so an equal value moves on: 1 gives 2 and
    // 20 gives 50. There is no 10 km step, which is why 5 already gives 20. Past the end of the
    // table the largest length, 5000, stays in use.
    for (const Row& r : {Row{0.005, 0.01, "10m"}, Row{0.15, 0.2, "200m"}, Row{0.999, 1, "1km"}, Row{1, 2, "2km"},
                         Row{4.99, 5, "5km"}, Row{5, 20, "20km"}, Row{12, 20, "20km"}, Row{19.99, 20, "20km"},
                         Row{20, 50, "50km"}, Row{1999, 2000, "2000km"}, Row{2000, 5000, "5000km"},
                         Row{1e6, 5000, "5000km"}}) {
        const ScaleStep s = ScaleStepFor(r.e);
        EXPECT_EQ(s.length_km, r.length) << r.e;
        EXPECT_EQ(s.label, QLatin1String(r.label)) << r.e;
    }
}

TEST(DistanceScale, AKilometreOverFiveHundredPixels) {
    // 1 km across the picture's 499 pixel steps at 45 N.
    const double span_deg = 1.0 / (kEarthRadius_km * kDegToRad * std::cos(45 * kDegToRad));
    const PictureGeoRef pic = northUp(7.0f, float(7.0 + span_deg), 45.001f, 44.999f, 500, 300);
    const std::optional<ScaleBar> bar = PlanDistanceScale(pic, 0, labelFont());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->label, QStringLiteral("200m"));
    // 0.2 km at 499 pixels per km is 99.8 pixels, within the half pixel allowed.
    EXPECT_NEAR(bar->length_px, 100, 0.5);
    EXPECT_NEAR(bar->box.right(), 500 - 8, 1e-6);
    EXPECT_NEAR(bar->box.bottom(), 300 - 8 + 2, 1e-6);
}

TEST(DistanceScale, CornersOfTheBar) {
    const PictureGeoRef pic = northUp(7.0f, 8.0f, 45.8f, 45.0f, 400, 300);
    for (int corner = 0; corner < 4; ++corner) {
        const std::optional<ScaleBar> bar = PlanDistanceScale(pic, corner, labelFont());
        ASSERT_TRUE(bar);
        // Corner numbers: 0 is bottom right, 1 bottom left, 2 top right and 3 top left.
        const bool right = corner == 0 || corner == 2, bottom = corner < 2;
        EXPECT_NEAR(right ? 400 - bar->box.right() : bar->box.left(), 8, 1e-6) << corner;
        // The box reaches 2 pixels into the margin at the bottom but not at the top, so only the
        // bottom case takes them off before comparing with 8.
        EXPECT_NEAR(bottom ? 300 - (bar->box.bottom() - 2) : bar->box.top(), 8, 1e-6) << corner;
    }
}

TEST(DistanceScale, NoScaleOnAPictureTooNarrowToMeasure) {
    // 51 and 52 pixels are the two sides of the narrowest width that can be measured; the
    // coordinates stay the same, so the width alone decides.
    EXPECT_FALSE(PlanDistanceScale(northUp(7.0f, 8.0f, 45.8f, 45.0f, 51, 300), 0, labelFont()));
    EXPECT_TRUE(PlanDistanceScale(northUp(7.0f, 8.0f, 45.8f, 45.0f, 52, 300), 0, labelFont()));
    PictureGeoRef uncalibrated = northUp(7.0f, 8.0f, 45.8f, 45.0f, 400, 300);
    // The same picture with type 1 does get a scale in the corner test, so the refusal comes from
    // the type.
    uncalibrated.Pictype = 0;
    EXPECT_FALSE(PlanDistanceScale(uncalibrated, 0, labelFont()));
}

TEST(DistanceScale, TheDrawnBarSpansTheLabelledDistance) {
    REQUIRE_TOOL(QStringLiteral("GeodSolve"));
    struct Row {
        const char* name;
        float west, east, north, south;
    };
    for (const Row& r : {Row{"alpine map", 7.0f, 8.0f, 45.8f, 45.0f}, Row{"country", 5.0f, 15.0f, 50.0f, 42.0f},
                         Row{"town", 7.0f, 7.05f, 45.04f, 45.0f}}) {
        SCOPED_TRACE(r.name);
        const PictureGeoRef pic = northUp(r.west, r.east, r.north, r.south, 600, 480);
        const std::optional<ScaleBar> bar = PlanDistanceScale(pic, 1, labelFont());
        ASSERT_TRUE(bar);
        QImage image(600, 480, QImage::Format_RGB32);
        // A grey ground keeps the black border and letters distinct from the picture itself.
        image.fill(qRgb(90, 90, 90));
        DrawScaleBar(image, *bar, labelFont());
        // The black border's outermost columns on the box's middle row.
        const int y = RoundPixel(bar->box.center().y());
        int left = -1, right = -1;
        // Letters on this row are black too, but they lie inside the border, so the first and last
        // black columns are still the bar's ends.
        for (int x = 0; x < 600; ++x)
            if (image.pixel(x, y) == qRgb(0, 0, 0)) {
                if (left < 0) left = x;
                right = x;
            }
        ASSERT_GE(left, 0);
        // The scale is that of the picture's middle row, where it was
        // measured: the bar's ends are read back there. (On a north-up
        // picture spanning degrees of latitude the scale of the corner's own
        // row differs by the ratio of the cosines.)
        float lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
        ASSERT_TRUE(PictureToGeo(pic, float(left), 240, lon1, lat1));
        ASSERT_TRUE(PictureToGeo(pic, float(right), 240, lon2, lat2));
        const double s_m = geolibtest::sphereDistance_m(lat1, lon1, lat2, lon2);
        const double metresPerPixel = s_m / (right - left);
        const double labelled_m = ScaleStepFor(1.5 * *ScaleGroundDistance_km(pic)).length_km * 1000;
        EXPECT_EQ(bar->label, ScaleStepFor(1.5 * *ScaleGroundDistance_km(pic)).label);
        // The ends were read from whole columns, so the distance may be off by up to the ground
        // width of one pixel.
        EXPECT_NEAR(s_m, labelled_m, metresPerPixel) << bar->label.toStdString();
        // The label is centred in the box.
        int textLeft = 600, textRight = -1;
        for (int yy = RoundPixel(bar->box.top()) + 1; yy < RoundPixel(bar->box.bottom()); ++yy)
            for (int x = left + 1; x < right; ++x)
                if (image.pixel(x, yy) == qRgb(0, 0, 0)) {
                    textLeft = std::min(textLeft, x);
                    textRight = std::max(textRight, x);
                }
        // The start values 600 and -1 cross over, so this fails if no letter pixel was found
        // inside the border.
        ASSERT_LE(textLeft, textRight);
        EXPECT_NEAR((textLeft + textRight) / 2.0, (left + right) / 2.0, 3);
    }
}

} // namespace
