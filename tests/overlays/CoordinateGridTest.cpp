// Latitude-longitude and locator grids: the spacings and thick lines, the
// label texts, and the drawn lines and labels (boxed and transparent) on a
// north-up picture.
#include "overlays/CoordinateGrid.h"

#include "core/Language.h"
#include "pictures/GdiLine.h"
#include "overlays/ObjectFileDrawing.h"
#include "overlays/RangeRings.h"
#include "tests/overlays/AnnotationFixtures.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <set>

using namespace pictures;
using namespace overlays;
using namespace annotationtest;

namespace {

// Takes the grid from arithmetic to pixels: a choice and a span give spacings, spacings and a
// range give line values with a thick flag, and a value gives its label text. The drawing tests
// then paint on white images sized so that grid values fall on whole columns and rows, which lets
// single pixels be checked. The default locale set by a label test holds for the whole process.
constexpr std::int32_t kGridColour = 200 | 180 << 8 | 160 << 16;   // RGB(200, 180, 160)
// The same colour for reading pixels back: QRgb keeps red in bits 16 to 23, the value above in its
// lowest byte.
const QRgb kGridRgb = qRgb(200, 180, 160);

TEST(CoordinateGridLines, FifteenMinutesFrom44_6To45_4) {
    const GridSpacing s = GridSpacingFor(GridChoice::FifteenMinutes, 0.8);
    const std::vector<GridLine> lines = GridLines(44.6, 45.4, s.latStep_deg, s.latThickPeriod);
    ASSERT_EQ(lines.size(), 4u);
    // The list opens with the line at or below the start, 44.5 for 44.6, and ends at 45.25 because
    // 45.5 lies beyond 45.4.
    const double expected[] = {44.5, 44.75, 45.0, 45.25};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(lines[i].value_deg, expected[i], 1e-12);
        EXPECT_EQ(lines[i].thick, i == 2) << expected[i];
    }
}

TEST(CoordinateGridLines, LocatorSubsquaresOnANarrowPictureAndSquaresOnAWideOne) {
    const GridSpacing narrow = GridSpacingFor(GridChoice::Locator, 0.8);
    EXPECT_DOUBLE_EQ(narrow.latStep_deg * 60, 2.5);
    EXPECT_DOUBLE_EQ(narrow.lonStep_deg * 60, 5);
    const std::vector<GridLine> lat = GridLines(44.6, 45.4, narrow.latStep_deg, narrow.latThickPeriod);
    // 2.5 minutes are 1/24 degree: 44.6 * 24 = 1070.4 starts at step 1070 and 45.4 * 24 = 1089.6
    // ends at step 1089, which makes 20 lines.
    ASSERT_EQ(lat.size(), 20u);   // 44.5833 .. 45.375
    for (const GridLine& l : lat) EXPECT_EQ(l.thick, std::abs(l.value_deg - 45.0) < 1e-9) << l.value_deg;
    const std::vector<GridLine> lon = GridLines(6.5, 8.3, narrow.lonStep_deg, narrow.lonThickPeriod);
    for (const GridLine& l : lon) {
        // Distance to the nearest even degree, with a tolerance because 1/12 degree is inexact in
        // binary: 8.0 gives 0, while 7.0 is compared with 8 and gives 1.
        const bool evenDegree = std::abs(l.value_deg - std::round(l.value_deg / 2) * 2) < 1e-9;
        EXPECT_EQ(l.thick, evenDegree) << l.value_deg;
    }
    const GridSpacing wide = GridSpacingFor(GridChoice::Locator, 3);
    EXPECT_EQ(wide.latStep_deg, 1);
    EXPECT_EQ(wide.lonStep_deg, 2);
    // Thick lines lie 4 degrees apart. The remainder keeps its sign, but -4 % 4 is 0 and -2 % 4 is
    // -2, so negative longitudes compare correctly.
    for (const GridLine& l : GridLines(-3.5, 9.5, wide.lonStep_deg, wide.lonThickPeriod))
        EXPECT_EQ(l.thick, std::lround(l.value_deg) % 4 == 0) << l.value_deg;
    for (const GridLine& l : GridLines(40.5, 43.5, wide.latStep_deg, wide.latThickPeriod)) EXPECT_TRUE(l.thick);
}

TEST(CoordinateGridLines, NoThickLinesAtTenDegreesAndNegativeValues) {
    // A thick period of 0 means no thick lines, so it must not serve as a divisor.
    for (const GridLine& l : GridLines(-35, 25, 10, 0)) EXPECT_FALSE(l.thick);
    const std::vector<GridLine> oneDegree = GridLines(-10.5, 1, 1, 10);
    // The start is rounded down, not towards zero: -10.5 gives -11, not -10.
    EXPECT_NEAR(oneDegree.front().value_deg, -11, 1e-12);
    for (const GridLine& l : oneDegree) EXPECT_EQ(l.thick, std::lround(l.value_deg) % 10 == 0) << l.value_deg;
}

TEST(CoordinateGridLabels, TextPerChoice) {
    QLocale::setDefault(QLocale::c());
    const QString deg = DegreeSign();
    struct Row {
        int choice;
        double value;
        bool latitude;
        QString text;
    };
    // The decimal choices print no hemisphere letter; the others turn the sign into N, S, E or W
    // and pad longitude degrees to three digits.
    const Row rows[] = {
        {GridChoice::TenthDegree, 45.1, true, QStringLiteral("45.1") + deg},
        {GridChoice::HundredthDegree, 45.01, true, QStringLiteral("45.01") + deg},
        {GridChoice::FifteenMinutes, 45.5, true, QStringLiteral("45") + deg + QStringLiteral("30'N")},
        {GridChoice::OneDegree, -7.5, false, QStringLiteral("007") + deg + QStringLiteral("30'W")},
        {GridChoice::OneMinute, -33.0 - 1.0 / 60, true, QStringLiteral("33") + deg + QStringLiteral("01'S")},
        {GridChoice::Locator, 45 + 2.5 / 60, true, QStringLiteral("45") + deg + QStringLiteral("02'30\"N")},
        {GridChoice::Locator, 7 + 5.0 / 60, false, QStringLiteral("007") + deg + QStringLiteral("05'00\"E")},
    };
    for (const Row& r : rows) EXPECT_EQ(GridLabelText(r.choice, r.value, r.latitude), r.text) << r.value;
}

TEST(CoordinateGridLabels, HundredthsNeverRepeat) {
    std::set<QString> seen;
    const std::vector<GridLine> lines = GridLines(45.0, 45.5, 0.01, 100);
    // insert().second is false for a text already seen, as when a value just under a hundredth is
    // cut off instead of rounded and prints like its lower neighbour.
    for (const GridLine& l : lines) EXPECT_TRUE(seen.insert(GridLabelText(GridChoice::HundredthDegree, l.value_deg, true)).second);
    EXPECT_EQ(seen.size(), 51u);
}

TEST(CoordinateGridDrawing, LinesWhereTheGridSaysThickOnesTwoPixelsWide) {
    // 0.01 degree per pixel: 7.0..8.0 E, 44.6..45.4 N.
    const PictureGeoRef pic = northUp(7.0f, 8.0f, 45.4f, 44.6f, 101, 81);
    QImage image = white(101, 81), scratch;
    ASSERT_TRUE(DrawCoordinateGridOn(image, scratch, pic, GridChoice::FifteenMinutes, kGridColour, 0, labelFont(), {}));
    // Latitude 45.0 (thick, row 40) and 45.25 (thin, row 15); longitude 7.25 (column 25), 8.0 (column 100, thick).
    auto rowColoured = [&](int y) {
        int n = 0;
        for (int x = 0; x < 101; ++x) n += image.pixel(x, y) == kGridRgb;
        return n;
    };
    EXPECT_GE(rowColoured(15), 100);
    // Rows next to a thin line cross only the longitude lines (two of them thick).
    EXPECT_LE(rowColoured(14), 7) << "a thin line";
    // The bound 7 is the five longitude lines from 7.0 to 8.0 plus a second column for each of the
    // thick ones, 7.0 and 8.0.
    EXPECT_LE(rowColoured(16), 7) << "a thin line";
    EXPECT_GE(rowColoured(40), 100);
    // The second row of the thick line may fall on either side of row 40, so both neighbours are
    // added up.
    EXPECT_GE(rowColoured(39) + rowColoured(41), 100) << "a thick line";
    EXPECT_EQ(image.pixel(25, 60), kGridRgb);
    EXPECT_EQ(image.pixel(60, 60), qRgb(255, 255, 255));
}

TEST(CoordinateGridDrawing, TransparentLabelsCopyOnlyLetterPixels) {
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "north-up" : "calibrated");
        const PictureGeoRef pic = northUp(7.0f, 8.0f, 45.4f, 44.6f, 401, 321, type);
        QImage plain = white(401, 321), scratch;
        ASSERT_TRUE(DrawCoordinateGridOn(plain, scratch, pic, GridChoice::FifteenMinutes, kGridColour, 0, labelFont(), {}));
        QImage transparent = white(401, 321), opaque = white(401, 321);
        ASSERT_TRUE(DrawCoordinateGridOn(transparent, scratch, pic, GridChoice::FifteenMinutes, kGridColour,
                                         GridOption::Labels | GridOption::Transparent, labelFont(), {}));
        ASSERT_TRUE(DrawCoordinateGridOn(opaque, scratch, pic, GridChoice::FifteenMinutes, kGridColour,
                                         GridOption::Labels, labelFont(), {}));
        // The contrast colour of RGB(200, 180, 160) is black; every pixel the
        // transparent labels changed is a letter pixel.
        int letters = 0, boxes = 0;
        for (int y = 0; y < 321; ++y)
            for (int x = 0; x < 401; ++x) {
                if (transparent.pixel(x, y) != plain.pixel(x, y)) {
                    ++letters;
                    // Exact black also rules out smoothed letter edges, which would leave blended
                    // greys.
                    ASSERT_EQ(transparent.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
                }
                // Lines and boxes share the grid colour, so only pixels that lack it in the
                // unlabelled picture count as box.
                boxes += opaque.pixel(x, y) == kGridRgb && plain.pixel(x, y) != kGridRgb;
            }
        EXPECT_GT(letters, 100);
        EXPECT_GT(boxes, 300) << "boxed labels";
        EXPECT_GE(scratch.width(), 20);
    }
}

TEST(CoordinateGridDrawing, LongitudeLabelsHangFromTheTopReadingDownward) {
    const PictureGeoRef pic = northUp(7.0f, 8.0f, 45.4f, 44.6f, 401, 321);
    QImage image = white(401, 321), scratch;
    ASSERT_TRUE(DrawCoordinateGridOn(image, scratch, pic, GridChoice::FifteenMinutes, kGridColour, GridOption::Labels,
                                     labelFont(), {}));
    // The label of 7.5 E (column 200) is a box h pixels wide left of the
    // anchor, starting 2 pixels below the top edge and as long as its text.
    const QFontMetrics metrics(labelFont());
    const QString text = GridLabelText(GridChoice::FifteenMinutes, 7.5, false);
    const int w = metrics.horizontalAdvance(text), h = metrics.height();
    const int x = RoundPixel(200 + h / 2.0);
    int boxPixels = 0;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // Undoes the quarter turn: text row r runs leftwards from x and text column c runs
            // down from row 2, so the tops of the letters face right.
            const QRgb p = image.pixel(x - r, c + 2);
            EXPECT_TRUE(p == kGridRgb || p == qRgb(0, 0, 0)) << r << "," << c;
            boxPixels += p == kGridRgb;
        }
    EXPECT_GT(boxPixels, w * h / 3);
    // The label fills rows 2 to w + 1, so row w + 4 is just past it; column x - 1 keeps off the
    // grid line at column 200.
    EXPECT_EQ(image.pixel(x - 1, w + 4), qRgb(255, 255, 255)) << "the label ends after its text";
    // 7.0 E lies under the latitude labels' column: skipped.
    EXPECT_EQ(image.pixel(3, 2 + w / 2), qRgb(255, 255, 255));
}

TEST(CoordinateGridDrawing, StopEndsAfterTheCurrentLine) {
    const PictureGeoRef pic = northUp(7.0f, 8.0f, 45.4f, 44.6f, 101, 81);
    QImage image = white(101, 81), scratch;
    int asked = 0;
    // The callback agrees twice and refuses on its third call. The grid has far more lines than
    // that, so a count of exactly 3 shows that nothing asks again after the refusal.
    EXPECT_FALSE(DrawCoordinateGridOn(image, scratch, pic, GridChoice::HundredthDegree, kGridColour, GridOption::Labels,
                                      labelFont(), [&] { return ++asked < 3; }));
    EXPECT_EQ(asked, 3);
}

} // namespace
