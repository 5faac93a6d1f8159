// Range rings: the unit and step tables, the reach, the labels, the centres
// a drawing takes, and the drawn rings and radials against the direct
// geodesic of GeographicLib's GeodSolve on the program's sphere.
#include "overlays/RangeRings.h"

#include "overlays/ObjectFileDrawing.h"
#include "tests/overlays/AnnotationFixtures.h"
#include "tests/support/GeographicLibTools.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace pictures;
using namespace overlays;
using namespace annotationtest;

namespace {

constexpr std::int32_t kRed = 0x0000FF;   // program colour: red in the low byte
// QRgb holds red in bits 16 to 23, the reverse of the program colour above, so image pixels are
// compared with this value and requests are given kRed.
const QRgb kRedRgb = qRgb(255, 0, 0);

// ---- Tables ----

TEST(RangeRingTables, UnitsOfMeasure) {
    struct Row {
        int index;
        double metres;
        const char* suffix;
    };
    // Indexes 0 and 6 lie on either side of the table and give a scale of 1 with no suffix instead
    // of failing.
    for (const Row& r : {Row{1, 1, "m"}, Row{2, 1000, "km"}, Row{3, 1852, "NM"}, Row{4, 0.3048, "'"},
                         Row{5, 1609, "mi"}, Row{0, 1, ""}, Row{6, 1, ""}}) {
        const RingMeasure m = RingMeasureOf(r.index);
        EXPECT_DOUBLE_EQ(m.metresPerUnit, r.metres) << r.index;
        EXPECT_EQ(m.suffix, QLatin1String(r.suffix)) << r.index;
    }
}

TEST(RangeRingTables, RingsUpToTheReach) {
    // The label text follows the process-wide default locale, so it is set here; a locale left
    // over from another test could turn 2.5NM into 2,5NM.
    QLocale::setDefault(QLocale::c());
    struct Row {
        const char* name;
        int unit;
        // step and maximum count units of measure while farthest_m is in metres; a maximum of 0
        // means that none was given and the picture's farthest corner limits the rings.
        double step, maximum, farthest_m;
        std::vector<const char*> labels;
    };
    const Row rows[] = {
        // Step "10" in km with the farthest corner 35 km away: the hidden maximum plays no part.
        {"step 10 km to 35 km", 2, 10, 0, 35000, {"10km", "20km", "30km"}},
        {"other 5 up to 12", 2, 5, 12, 1e6, {"5km", "10km"}},
        {"maximum below one step", 2, 5, 3, 1e6, {"5km"}},
        {"maximum exactly on a ring", 1, 100, 300, 1e6, {"100m", "200m", "300m"}},
        {"nautical miles", 3, 2.5, 6, 1e6, {"2.5NM", "5NM"}},
        {"feet", 4, 1000, 2000, 1e6, {"1000'", "2000'"}},
        {"miles", 5, 1, 2, 1e6, {"1mi", "2mi"}},
        {"picture smaller than a step", 2, 10, 0, 9000, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const RingMeasure m = RingMeasureOf(r.unit);
        // The step becomes metres before the reach is worked out, while the maximum is passed in
        // units with its own factor. Step 5 and maximum 12 in km give 5 and 10 km. A maximum of 3
        // km still yields the first ring at 5 km, but a farthest corner at 9 km with a 10 km step
        // leaves the list empty.
        const double step_m = r.step * m.metresPerUnit;
        const std::vector<double> d = RingDistances_m(step_m, RingReach_m(r.farthest_m, step_m, r.maximum, m.metresPerUnit));
        ASSERT_EQ(d.size(), r.labels.size());
        for (std::size_t i = 0; i < d.size(); ++i) {
            EXPECT_DOUBLE_EQ(d[i], double(i + 1) * step_m);
            // The label is built from the one-based ring number and the step in units, not from
            // the metres: ring 2 of step 2.5 reads 5NM although d[1] is 9260.
            EXPECT_EQ(RingLabelText(int(i) + 1, r.step, m.suffix), QLatin1String(r.labels[i]));
        }
    }
}

TEST(RangeRingTables, NoStepDrawsNoRingAndTheReachStopsAtHalfTheEarth) {
    EXPECT_TRUE(RingDistances_m(0, 1000).empty());
    EXPECT_TRUE(RingDistances_m(-5, 1000).empty());
    EXPECT_TRUE(RingDistances_m(std::nan(""), 1000).empty());
    EXPECT_EQ(RingReach_m(5e7, 1000, 0, 1), kMaxRingReach_m);
    // One step of a metre to half the earth: one more distance than the counter allows.
    EXPECT_EQ(RingDistances_m(1, kMaxRingReach_m).size(), std::size_t(kMaxRingCount + 1));
}

TEST(RangeRingTables, LabelsUseTheUsersDecimalPoint) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(RingLabelText(1, 2.5, QStringLiteral("NM")), QStringLiteral("2,5NM"));
    EXPECT_EQ(RingLabelText(1000, 10, QStringLiteral("km")), QStringLiteral("10000km"));   // no group separator
    QLocale::setDefault(QLocale::c());
}

TEST(RangeRingTables, ContrastColour) {
    EXPECT_EQ(ContrastColour(200 | 180 << 8 | 160 << 16), 0);
    EXPECT_EQ(ContrastColour(0), 0xFFFFFF);
    // Each byte is judged alone and 128 is the turning point: red 128 goes to 0, green 127 and
    // blue 0 go to 255, which makes 0xFFFF00.
    EXPECT_EQ(ContrastColour(128 | 127 << 8), 0xFFFF00);
}

TEST(RangeRingCentres, ByCurrentUnit) {
    // Longitude, latitude, fore colour, back colour, ticked. The second unit is unticked: asking
    // for it by number still returns it, and only the request for all units (-1) leaves it out.
    const std::vector<RingUnit> units = {{7.1, 45.1, 0x111111, 0x0000AA, true},
                                         {7.2, 45.2, 0x222222, 0x00BB00, false},
                                         {7.3, 45.3, 0x333333, 0xCC0000, true}};
    const std::int32_t cursorColour = 200 | 180 << 8 | 160 << 16;
    struct Row {
        const char* name;
        // Counts from 1, so 2 picks units[1]. 0 and numbers outside the table fall back to the
        // cursor, except -1, which takes the ticked units.
        int current;
        bool transparent;
        std::vector<RingCentre> expected;
    };
    const RingCentre cursor{8.5, 46.5, cursorColour, 0};
    const Row rows[] = {
        {"0: the cursor", 0, false, {cursor}},
        {"n: that unit, its fore colour for text", 2, false, {{7.2, 45.2, 0x00BB00, 0x222222}}},
        {"n, transparent labels: its back colour", 2, true, {{7.2, 45.2, 0x00BB00, 0x00BB00}}},
        {"-1: every ticked unit in order", -1, false, {{7.1, 45.1, 0x0000AA, 0x111111}, {7.3, 45.3, 0xCC0000, 0x333333}}},
        {"beyond the table: the cursor", 4, false, {cursor}},
        {"below -1: the cursor", -2, false, {cursor}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<RingCentre> got = RingCentres(r.current, units, 8.5, 46.5, cursorColour, r.transparent);
        ASSERT_EQ(got.size(), r.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].lon_deg, r.expected[i].lon_deg);
            EXPECT_DOUBLE_EQ(got[i].lat_deg, r.expected[i].lat_deg);
            EXPECT_EQ(got[i].ringColour, r.expected[i].ringColour);
            EXPECT_EQ(got[i].textColour, r.expected[i].textColour);
        }
    }
    // With -1 and nothing ticked the list is empty; there is no fall back to the cursor here.
    EXPECT_TRUE(RingCentres(-1, {{7, 45, 0, 0, false}}, 0, 0, 0, false).empty());
}

// ---- Drawing ----

TEST(RangeRingDrawing, RingAndRadialVerticesLieOnTheDirectGeodesic) {
    REQUIRE_TOOL(QStringLiteral("GeodSolve"));
    const PictureGeoRef pic = northUp(7.0f, 8.0f, 45.8f, 45.0f, 600, 700);
    QImage image = white(600, 700);
    const RingCentre centre{7.43, 45.37, kRed, 0};
    RingRequest request;
    request.unitIndex = 2;
    request.step_units = 10;
    request.options = RingOption::Rings | RingOption::Radials;
    ASSERT_EQ(DrawRingsAround(image, pic, centre, request, labelFont(), {}), RingOutcome::Drawn);

    std::vector<geolibtest::Direct> problems;
    for (double d_m : {10000.0, 20000.0, 30000.0, 40000.0})
        for (int az = 0; az < 360; az += 5) problems.push_back({centre.lat_deg, centre.lon_deg, double(az), d_m});
    // The sixteen radials are tested at distances between the rings: 12.5 km is 2.5 km, or about
    // 19 pixels, from the 10 km ring, so red found there comes from a radial and not from a ring.
    for (double az = 0; az < 360; az += 22.5)
        for (double d_m : {2500.0, 12500.0, 27500.0}) problems.push_back({centre.lat_deg, centre.lon_deg, az, d_m});
    const auto reference = geolibtest::sphereDirect(problems);
    ASSERT_EQ(reference.size(), problems.size());
    int placed = 0;
    for (std::size_t i = 0; i < problems.size(); ++i) {
        float x = 0, y = 0;
        // The reference rows hold latitude first and GeoToPicture takes longitude first, hence the
        // swapped indexes. Points off the picture are left out, as the 40 km ring runs past its
        // west edge, some 34 km away.
        if (!GeoToPicture(pic, float(reference[i][1]), float(reference[i][0]), x, y)) continue;
        ++placed;
        EXPECT_TRUE(colourNear(image, x, y, kRedRgb))
            << "azimuth " << problems[i].azimuth_deg << " distance " << problems[i].distance_m << " at " << x << "," << y;
    }
    // 336 points are posed; without this floor the loop could pass by skipping them all.
    EXPECT_GT(placed, 200);
    float cx = 0, cy = 0;
    ASSERT_TRUE(GeoToPicture(pic, 7.43f, 45.37f, cx, cy));
    EXPECT_EQ(image.pixel(RoundPixel(cx) + 2, RoundPixel(cy)), kRedRgb) << "the centre dot";
}

TEST(RangeRingDrawing, LabelsNorthEastSouthWestOnlyInsideThePicture) {
    QLocale::setDefault(QLocale::c());
    const PictureGeoRef pic = northUp(7.0f, 8.0f, 45.8f, 45.0f, 400, 400);
    QImage image = white(400, 400);
    RingRequest request;
    request.step_units = 20;
    // Maximum equal to step leaves a single ring distance, so at most four labels are in play. At
    // 45.4 degrees north 20 km is about 0.256 degree of longitude, which puts the west point at
    // 6.990, or 0.0097 x 400 = 4 pixels left of the edge.
    request.maximum_units = 20;
    request.options = RingOption::Labels;   // labels alone, boxed
    const std::int32_t box = 0x00FF00;       // green box, text in its contrast colour (magenta)
    // The west label's point falls 4 pixels off the western edge: its box
    // would reach into the picture, but a label whose point is off it is not drawn.
    const RingCentre centre{7.2463, 45.4, box, ContrastColour(box)};
    ASSERT_EQ(DrawRingsAround(image, pic, centre, request, labelFont(), {}), RingOutcome::Drawn);
    float xc = 0, yc = 0;
    GeoToPicture(pic, float(centre.lon_deg), float(centre.lat_deg), xc, yc);
    int east = 0, nearWestEdge = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            if (image.pixel(x, y) == qRgb(0, 255, 0)) {
                if (x > xc + 50) ++east;
                if (x < 12) ++nearWestEdge;
            }
    EXPECT_GT(east, 0);
    EXPECT_EQ(nearWestEdge, 0);
}

TEST(RangeRingDrawing, TracesBreakAtThe180thMeridian) {
    // A world map one pixel per degree; a ring around a point just west of 180.
    const PictureGeoRef pic = northUp(-180, 180, 90, -90, 361, 181);
    QImage image = white(361, 181);
    RingRequest request;
    request.unitIndex = 2;
    // 300 km is about 2.7 degrees, so the ring round 179.5 runs on to roughly 182 and must
    // reappear at -178, on the picture's other side.
    request.step_units = 300;
    request.maximum_units = 300;
    request.options = RingOption::Rings | RingOption::Radials;
    ASSERT_EQ(DrawRingsAround(image, pic, {179.5, 10, kRed, 0}, request, labelFont(), {}), RingOutcome::Drawn);
    int across = 0, nearEdges = 0;
    for (int y = 0; y < 181; ++y)
        for (int x = 0; x < 361; ++x)
            if (image.pixel(x, y) == kRedRgb) (x > 10 && x < 350 ? across : nearEdges)++;
    EXPECT_EQ(across, 0) << "a trace was joined across the picture";
    EXPECT_GT(nearEdges, 20);
}

TEST(RangeRingDrawing, RingsAroundAPoleFollowTheGeodesicAndACentreOnThePoleDrawsNoTrace) {
    REQUIRE_TOOL(QStringLiteral("GeodSolve"));
    // A polar picture two pixels per degree; a centre 0.2 degree from the
    // pole, whose rings enclose it and cross the 180th meridian.
    const PictureGeoRef pic = northUp(-180, 180, 90, 70, 721, 41);
    QImage image = white(721, 41);
    RingRequest request;
    request.unitIndex = 2;
    request.step_units = 200;
    request.maximum_units = 600;
    request.options = RingOption::Rings;
    ASSERT_EQ(DrawRingsAround(image, pic, {30, 89.8, kRed, 0}, request, labelFont(), {}), RingOutcome::Drawn);
    std::vector<geolibtest::Direct> problems;
    for (double d_m : {200000.0, 400000.0, 600000.0})
        for (int az = 0; az < 360; az += 10) problems.push_back({89.8, 30, double(az), d_m});
    const auto reference = geolibtest::sphereDirect(problems);
    ASSERT_EQ(reference.size(), problems.size());
    for (std::size_t i = 0; i < problems.size(); ++i) {
        float x = 0, y = 0;
        // The answer is not checked, because every point has a pixel: the map spans all longitudes
        // and the lowest point is 89.8 - 5.4 = 84.4 degrees, well above 70.
        GeoToPicture(pic, float(reference[i][1]), float(reference[i][0]), x, y);
        EXPECT_TRUE(colourNear(image, x, y, kRedRgb))
            << "azimuth " << problems[i].azimuth_deg << " distance " << problems[i].distance_m;
    }
    // On the pole itself no direction exists: only the centre dot is drawn.
    QImage onPole = white(721, 41);
    request.options = RingOption::Rings | RingOption::Radials;
    ASSERT_EQ(DrawRingsAround(onPole, pic, {0, 90, kRed, 0}, request, labelFont(), {}), RingOutcome::Drawn);
    int red = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 721; ++x) red += onPole.pixel(x, y) == kRedRgb;
    EXPECT_LE(red, 29) << "more than the centre dot";
}

TEST(RangeRingDrawing, TheRingCounterEndsTheDrawingAndStopIsHonouredBetweenRings) {
    const PictureGeoRef pic = northUp(-180, 180, 90, -90, 361, 181);
    QImage image = white(361, 181);
    RingRequest request;
    request.unitIndex = 1;
    request.step_units = 1;   // a metre on a world map: more rings than the counter holds
    // Rings are not asked for, yet the callback count below shows that the ring distances are
    // still worked through until the counter ends.
    request.options = RingOption::Radials;
    int asked = 0;
    EXPECT_EQ(DrawRingsAround(image, pic, {0, 0, kRed, 0}, request, labelFont(), [&] { return ++asked, true; }),
              RingOutcome::CounterRanOut);
    EXPECT_EQ(asked, 17 + kMaxRingCount);   // every radial, every ring drawn
    asked = 0;
    // True for calls 1 to 19 and false at 20. The radials use up 17, so the stop comes at the
    // third ring.
    EXPECT_EQ(DrawRingsAround(image, pic, {0, 0, kRed, 0}, request, labelFont(), [&] { return ++asked < 20; }),
              RingOutcome::Stopped);
    EXPECT_EQ(asked, 20);
}

TEST(RangeRingDrawing, ACentreOffThePictureDrawsNothing) {
    const PictureGeoRef pic = northUp(7.0f, 8.0f, 45.8f, 45.0f, 200, 200);
    QImage image = white(200, 200);
    // QImage copies share pixels until one is written, so drawing on image would leave this copy
    // as it was.
    const QImage before = image;
    RingRequest request;
    // The centre is 0.2 degree, about 16 km, east of the edge. What decides is the centre, not
    // whether some ring would cut the picture.
    EXPECT_EQ(DrawRingsAround(image, pic, {8.2, 45.4, kRed, 0}, request, labelFont(), {}), RingOutcome::OffPicture);
    EXPECT_EQ(image, before);
}

} // namespace
