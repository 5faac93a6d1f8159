// The requests of the single-image map services (MapPoint, MapQuest,
// Tiger), the altitude and block rules of the MapPoint view, and its
// orthographic placement against PROJ's (gdaltransform).
#include "imagery/MapImageRequests.h"

#include "tests/support/TestSupport.h"

#include <QLocale>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace imagery;

// The half axes of the WGS 84 ellipsoid in metres. The projection gives its radius and ground
// height in kilometres, so the factor of 1000 matters wherever the two meet.
constexpr double kWgs84A = 6378137.0, kWgs84B = 6356752.314;

// Builds a picture with north at the top. The corners run clockwise from the upper left: 1
// north-west, 2 north-east, 3 south-east, 4 south-west. Corner arrays count from 0, so x[0]
// belongs to corner 1 and x[2] to corner 3. Note the argument order: west, east, south, north.
PictureGeoRef northUp(float west, float east, float south, float north, float width, float height) {
    PictureGeoRef p;
    p.Pictype = 1;
    p.lon1 = west, p.lat1 = north, p.lon2 = east, p.lat2 = north;
    p.lon3 = east, p.lat3 = south, p.lon4 = west, p.lat4 = south;
    p.ScaleWidth = width;
    p.ScaleHeight = height;
    return p;
}

// Every test runs once with the C locale and once where "," is the decimal
// separator: the requests must not change.
class RequestsInLocale : public ::testing::TestWithParam<QLocale::Language> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(GetParam())); }
    // Puts the C locale back, as the default is shared by every test in the program.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(RequestsInLocale, MapPointRequestIsExact) {
    const MapPointRequest r = MapPointRequestFor(northUp(-74.1f, -73.1f, 45.0f, 46.0f, 400, 300), "mp.example",
                                                 "USA", kWgs84A, kWgs84B);
    // Centre 45.5, -73.6; one degree of latitude is about 111.13 km here:
    // o = 111.13 / 300 * 716 = 265.2 -> 266.
    EXPECT_EQ(r.url.toStdString(), "http://mp.example/pub/agent.dll?qscr=mrdt&CenP=45.500000,-73.600000&Lang=USA"
                                   "&Alti=266&Size=420,320&Offs=0,0");
    EXPECT_EQ(r.altitude, 266);
    // The ground height follows from the rounded altitude and the enlarged image: 266 x 320 / 716
    // = 118.9 km. With the unrounded 265.2 the image would be placed slightly too small.
    EXPECT_NEAR(r.projection.groundHeight_km, 266.0 * 320 / 716, 1e-3);
}

TEST_P(RequestsInLocale, MapQuestRequestIsExact) {
    // Latitude 60: f = 0.788 / cos 60 = 1.576 >= 1: the scale grows, the width stays.
    const auto r = MapQuestRequestFor(northUp(10.0f, 12.0f, 59.5f, 60.5f, 500, 400), "mq.example",
                                      {"7308K%2Fqwabtm6175", "53079"});
    ASSERT_TRUE(r);
    const std::int32_t s = std::int32_t(std::nearbyint(1.0 / 400 * 316500000));   // 791250
    // The factor is applied to the scale already rounded to a whole number: 791250 x 1.576 =
    // 1247010. Rounding only once at the end could give another last digit.
    EXPECT_EQ(r->scale, std::int32_t(std::nearbyint(s * (0.788 / std::cos(60.0 * 3.14159265358979 / 180)))));
    EXPECT_EQ(r->width, 500);
    EXPECT_EQ(r->widthInches, "6.9");
    EXPECT_EQ(r->heightInches, "5.6");
    const QString head = "http://mq.example/mq/mqserver.dll?e=0&GetMapDirect.1=Session:6,MapState:,,,,6.9,5.6," +
                         QString::number(r->scale) + ",CoverageStyle:6,,DTStyle:3500,";
    EXPECT_TRUE(r->url.startsWith(head)) << r->url.toStdString();
    EXPECT_TRUE(r->url.endsWith("ZoomToRectLL:60.50000000000000,10.00000000000000,59.50000000000000,"
                                "12.00000000000000,DisplayState.1:0,,,Authentication.2:7308K%2Fqwabtm6175,53079,,"))
        << r->url.toStdString();
    // The start and end of the URL are compared in full; the part between them is checked only
    // through these counts of four.
    EXPECT_EQ(r->url.count("TextPrimitive.2:3618"), 4);
    EXPECT_EQ(r->url.count("LinePrimitive.2:3588"), 4);
}

TEST_P(RequestsInLocale, TigerRequestIsExact) {
    // The box is sent as centre and size, not as corners: (45.0 + 45.5) / 2 = 45.25 and (-74.25 -
    // 73.0) / 2 = -73.625, with a height of 0.5 and a width of 1.25 degrees.
    EXPECT_EQ(TigerRequestFor(northUp(-74.25f, -73.0f, 45.0f, 45.5f, 640, 480), "tiger.example"),
              "http://tiger.example/cgi-bin/mapper/map.gif?&lat=45.25000&lon=-73.62500&ht=0.50000&wid=1.25000"
              "&tlevel=-&tvar=-&tmeth=i&mlat=&mlon=&msym=bigdot&mlabel=&murl=&conf=mapnew.con&iht=480&iwd=640");
}

// Arabic and Persian are here because those locales can write other digits than 0 to 9, not just
// another separator. A further language would fall into the default name below and clash with
// Persian, so it needs a case of its own.
INSTANTIATE_TEST_SUITE_P(Locales, RequestsInLocale,
                         ::testing::Values(QLocale::C, QLocale::French, QLocale::Arabic, QLocale::Persian),
                         [](const auto& info) {
                             switch (info.param) {
                             case QLocale::C: return "C";
                             case QLocale::French: return "CommaDecimal";
                             case QLocale::Arabic: return "ArabicDecimal";
                             default: return "PersianDecimal";
                             }
                         });

struct SizeCase {
    float width, height;
    std::int32_t wantWidth, wantHeight;
};

// Each side is treated alone: raised to at least 150, given 20 pixels of margin, then capped at
// 2000. So 149 becomes 150 and then 170, 151 becomes 171, and 1981 would be 2001 but stays at
// 2000.
TEST(MapPointRequest, SizeIsRaisedMarginedAndCapped) {
    const SizeCase cases[] = {{100, 100, 170, 170},     {149, 151, 170, 171}, {150, 150, 170, 170},
                              {2100, 100, 2000, 170},   {1980, 1981, 2000, 2000}, {640, 480, 660, 500}};
    for (const SizeCase& c : cases) {
        const MapPointRequest r =
            MapPointRequestFor(northUp(0, 1, 0, 1, c.width, c.height), "h", "EUR", kWgs84A, kWgs84B);
        EXPECT_EQ(r.width, c.wantWidth) << c.width;
        EXPECT_EQ(r.height, c.wantHeight) << c.height;
        EXPECT_TRUE(r.url.contains(QString("&Size=%1,%2&").arg(c.wantWidth).arg(c.wantHeight)));
    }
}

struct AltitudeCase {
    double o;              // ground height over image height x 716
    const char* region;
    std::int32_t want;
};

// Any fraction rounds up, so the image never covers less ground than the picture needs: 12.3 gives
// 13 while 12.0 stays 12. The world map "WLD" has a floor of 75, which turns 40 into 75 but leaves
// 80.2 to round to 81.
TEST(MapPointRequest, AltitudeRounding) {
    const AltitudeCase cases[] = {
        {12.3, "USA", 13}, {12.0, "USA", 12}, {12.5, "USA", 13}, {0.6, "USA", 1},
        // Never 0: the service has no such altitude.
        {0.4, "USA", 1}, {0.5, "USA", 1}, {0.0, "USA", 1},
        {40.0, "WLD", 75}, {40.0, "EUR", 40}, {80.2, "WLD", 81}};
    // The arguments are chosen so that the formula gives back o: (o x 716) / (716 x 716) x 716 =
    // o.
    for (const AltitudeCase& c : cases) EXPECT_EQ(MapPointAltitude(c.o * 716, 716 * 716, c.region), c.want) << c.o;
}

TEST(MapPointRequest, TinyPictureIsPlacedWithTheAltitudeAsked) {
    // 0.001 degree over 400 pixels: o is far below 0.5, altitude 1 is asked,
    // and the image is taken to cover 1 x H / 716 km.
    const MapPointRequest r =
        MapPointRequestFor(northUp(10, 10.001f, 45, 45.001f, 400, 400), "h", "USA", kWgs84A, kWgs84B);
    EXPECT_TRUE(r.url.contains("&Alti=1&"));
    // The picture is about 0.11 km high, which makes o about 0.2. Placing the image by o would
    // make it cover 0.12 km, but the service draws altitude 1, which is 0.59 km over 420 pixels.
    EXPECT_NEAR(r.projection.groundHeight_km, 420.0 / 716, 1e-5);
}

// Choices 0 to 4 have fixed codes and ignore the text, as "xx" shows. Only choice 5 uses it, cut
// to three letters and put in upper case.
TEST(MapPointRequest, RegionCodes) {
    EXPECT_EQ(MapPointRegionCode(0, "xx"), "USA");
    EXPECT_EQ(MapPointRegionCode(1, ""), "EUR");
    EXPECT_EQ(MapPointRegionCode(2, ""), "BRA");
    EXPECT_EQ(MapPointRegionCode(3, ""), "ASP");
    EXPECT_EQ(MapPointRegionCode(4, ""), "WLD");
    EXPECT_EQ(MapPointRegionCode(5, "deuX"), "DEU");
}

// From 2 to 4 the sizes match 128 / span, rounded: 64, 43 and 32. A span of 1.4 still gets the
// full 128, and a span of 90 does not go below 32.
TEST(MapPointRequest, BlockSizeShrinksWithTheSpan) {
    const std::pair<double, std::int32_t> cases[] = {{0.2, 128}, {1.4, 128}, {2.0, 64}, {3.0, 43},
                                                     {4.0, 32},  {90, 32}};
    for (const auto& [span, want] : cases) EXPECT_EQ(MapPointBlockSize(span), want) << span;
}

// PROJ's orthographic view on the sphere of the local radius, scaled like
// the program's image.
struct ProjPoint {
    // Stays false unless the tool ran and gave two finite numbers, so a missing program fails the
    // test instead of comparing with 0, 0.
    bool ok = false;
    double x = 0, y = 0;
};
// Source and target use the same sphere, so the tool does the orthographic projection alone, with
// no datum shift mixed in. The radius goes from kilometres to the metres PROJ expects.
ProjPoint projOrtho(const MapPointProjection& p, double lat, double lon) {
    const QString proj = QString("+proj=ortho +lat_0=%1 +lon_0=%2 +R=%3")
                             .arg(double(p.centreLat_deg), 0, 'f', 8)
                             .arg(double(p.centreLon_deg), 0, 'f', 8)
                             .arg(p.earthRadius_km * 1000, 0, 'f', 4);
    const QString sphere = "+proj=longlat +R=" + QString::number(p.earthRadius_km * 1000, 'f', 4);
    QProcess process;
    process.start("gdaltransform", {"-s_srs", sphere, "-t_srs", proj});
    if (!process.waitForStarted()) return {};
    // The tool reads longitude first, the reverse of this function's argument order.
    process.write(QString("%1 %2\n").arg(lon, 0, 'f', 9).arg(lat, 0, 'f', 9).toLatin1());
    // The end of input is what lets the tool finish. Without it the process would wait for more
    // points until the time limit below.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    const QByteArray out = process.readAllStandardOutput();
    const int rc = process.exitCode();
    ProjPoint r;
    const QList<QByteArray> v = out.simplified().split(' ');
    if (rc != 0 || v.size() < 2) return r;
    bool okx = false, oky = false;
    const double xm = v[0].toDouble(&okx), ym = v[1].toDouble(&oky);
    if (!okx || !oky || !std::isfinite(xm) || !std::isfinite(ym)) return r;
    // Pixels per metre: the earth's radius in the image divided by its radius on the ground.
    const double perMetre = p.radius_px / (p.earthRadius_km * 1000);
    r.ok = true;
    r.x = xm * perMetre + p.centreX;
    // PROJ's y grows to the north and image rows grow downward, hence the minus sign.
    r.y = -ym * perMetre + p.centreY;
    return r;
}

TEST(OrthoProjectMapPoint, MatchesProjNearAndBeyondTheHorizon) {
    // A whole-earth view: 1000 x 1000 pixels about 30 N, 20 E.
    const MapPointRequest request =
        MapPointRequestFor(northUp(-20, 60, 0, 60, 980, 980), "h", "WLD", kWgs84A, kWgs84B);
    // The margin of 20 turns the 980 pixels into a request for 1000, so the image size given here
    // equals the one asked for.
    MapPointProjection p = MapPointProjectionFor(request, 1000, 1000);
    p.radius_px = 450;   // the earth's disc well inside the image
    // OrthoProjectMapPoint() takes no projection argument but reads this shared one. It must be
    // set before the first call, and it keeps its value after the test.
    mapPointProjection() = p;
    float x = 0, y = 0;
    ASSERT_TRUE(OrthoProjectMapPoint(30, 20, x, y));
    // The point in the middle of the view, 30 N, 20 E, must fall on the middle of the 1000 pixel
    // image.
    EXPECT_FLOAT_EQ(x, 500);
    EXPECT_FLOAT_EQ(y, 500);

    struct Case {
        double lat, lon;
        bool visible;
    };
    // Arcs from the centre of 10, 60, 89.5 (inside) and 90.5, 120 (far side).
    const Case cases[] = {{40, 20, true},  {30, 30, true},   {-30, 20, true}, {30, 95, true},
                          {0, 101, true},  {-59.5, 20, true}, {-60.5, 20, false}, {30, -140, false}};
    for (const Case& c : cases) {
        // -7 is a marker that no visible case can produce, so finding it afterwards proves that x
        // was not written.
        float px = -7, py = 0;
        const bool got = OrthoProjectMapPoint(c.lat, c.lon, px, py);
        EXPECT_EQ(got, c.visible) << c.lat << "," << c.lon;
        if (!c.visible) {
            EXPECT_EQ(px, -7) << "x is left alone on the far side";
            continue;
        }
        const ProjPoint want = projOrtho(p, c.lat, c.lon);
        ASSERT_TRUE(want.ok) << c.lat << "," << c.lon;
        EXPECT_NEAR(px, want.x, 0.01) << c.lat << "," << c.lon;
        EXPECT_NEAR(py, want.y, 0.01) << c.lat << "," << c.lon;
    }
}

// A point can be on the near side of the earth and still miss the image. 50 N lies 4.5 degrees
// above the centre of a view about one degree high, so the result is false, but y is written and
// is negative. On the far side x is left alone.
TEST(OrthoProjectMapPoint, OutsideTheImageIsFalse) {
    const MapPointRequest request =
        MapPointRequestFor(northUp(-74, -73, 45, 46, 380, 380), "h", "USA", kWgs84A, kWgs84B);
    mapPointProjection() = MapPointProjectionFor(request, 400, 400);
    float x = 0, y = 0;
    EXPECT_TRUE(OrthoProjectMapPoint(45.5, -73.5, x, y));
    EXPECT_FALSE(OrthoProjectMapPoint(50, -73.5, x, y));
    EXPECT_LT(y, 0);
}

struct ScaleCase {
    const char* name;
    float lat, dLat, width, height;
    std::int32_t wantScale, wantWidth;
};

// "equator" has no clamp: 1 / 400 x 316500000 = 791250, and the width shrinks to 500 x 0.788 =
// 394. "tiny" would have a scale of about 8 and is raised to 5000. "continent" would have
// 474750000 and is cut to 110000000, its width shrinking to 80. The exact 5000 at latitude 45,
// where the factor is above 1, shows that the limit applies after the scale has grown.
TEST(MapQuestRequest, ScaleAndWidthAtTheEquatorAndAt60WithClamps) {
    const double f0 = 0.788;   // at latitude 0 the width shrinks
    const ScaleCase cases[] = {
        {"equator", 0.0f, 1.0f, 500, 400, 791250, std::int32_t(std::nearbyint(500 * f0))},
        {"tiny", 45.0f, 0.00001f, 400, 400, 5000, 400},
        {"continent", 10.0f, 150.0f, 100, 100, 110000000, std::int32_t(std::nearbyint(100 * 0.788 / std::cos(10 * 3.14159265358979 / 180)))},
    };
    for (const ScaleCase& c : cases) {
        const auto r = MapQuestRequestFor(northUp(0, 1, c.lat - c.dLat / 2, c.lat + c.dLat / 2, c.width, c.height),
                                          "h", {"t", "c"});
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->scale, c.wantScale) << c.name;
        EXPECT_EQ(r->width, c.wantWidth) << c.name;
        EXPECT_EQ(r->height, std::int32_t(c.height)) << c.name;
    }
}

TEST(MapQuestRequest, CornersSpanTheImageAsTheServiceDrawsIt) {
    const PictureGeoRef picture = northUp(10.0f, 12.0f, 59.5f, 60.5f, 500, 400);
    const auto r = MapQuestRequestFor(picture, "h", {"t", "c"});
    ASSERT_TRUE(r);
    const double spanLat = r->scale / 316500000.0 * 400;
    const double spanLon = r->scale / 316500000.0 * 500 / 0.788;
    EXPECT_NEAR(r->corners.x[0], (-1.0 / spanLon + 0.5) * 500, 1e-3);
    EXPECT_NEAR(r->corners.y[0], (-0.5 / spanLat + 0.5) * 400, 1e-3);
    EXPECT_NEAR(r->corners.x[2], (1.0 / spanLon + 0.5) * 500, 1e-3);
    EXPECT_NEAR(r->corners.y[2], (0.5 / spanLat + 0.5) * 400, 1e-3);
}

// The scale is divided by the cosine of the centre latitude, which is practically 0 at 90 degrees.
// The result is then empty, so callers must test it before use.
TEST(MapQuestRequest, PoleGivesNoRequest) {
    // Centred on the pole the scale grows past any whole number.
    EXPECT_FALSE(MapQuestRequestFor(northUp(0, 1, 89.5f, 90.5f, 100, 100), "h", {"t", "c"}));
}

// Error texts can contain the whole URL, so the masking has to work inside a longer sentence: both
// values become "****", and the reason after them stays readable. Text without such a field comes
// back unchanged.
TEST(MapQuestRequest, CredentialsAreMasked) {
    const auto r = MapQuestRequestFor(northUp(10, 12, 59.5f, 60.5f, 500, 400), "h", {"7308K%2Fqwabtm6175", "53079"});
    ASSERT_TRUE(r);
    const QString masked = MaskMapQuestCredentials(r->url + ": the server answered with status 403");
    EXPECT_FALSE(masked.contains("7308K")) << masked.toStdString();
    EXPECT_FALSE(masked.contains("53079"));
    EXPECT_TRUE(masked.endsWith("Authentication.2:****,****,,: the server answered with status 403"));
    EXPECT_EQ(MaskMapQuestCredentials("nothing secret"), "nothing secret");
}

// The picture asks for 640 x 480 but the image received is 320 x 240. The corners must span the
// received size, or only a part of the image would be stretched over the picture.
TEST(TigerRequest, CornersUseTheImageReceived) {
    const PictureGeoRef picture = northUp(-74.25f, -73.0f, 45.0f, 45.5f, 640, 480);
    const ImageCorners c = TigerCorners(picture, 320, 240);
    EXPECT_NEAR(c.x[0], 0, 1e-3);
    EXPECT_NEAR(c.y[0], 0, 1e-3);
    EXPECT_NEAR(c.x[2], 320, 1e-3);
    EXPECT_NEAR(c.y[2], 240, 1e-3);
    EXPECT_NEAR(c.x[3], 0, 1e-3);
    EXPECT_NEAR(c.y[3], 240, 1e-3);
}

} // namespace
