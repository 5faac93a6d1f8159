/*
 * Turns a picture's corners and pixel size into request addresses for three map services, and
 * works out where positions fall in the images they return. centreAndSpans gives each request its
 * centre and extent. For MapPoint a request carries a partly filled projection,
 * MapPointProjectionFor completes it for the image received, and OrthoProjectMapPoint then maps
 * degrees to pixels. MapQuest and Tiger images are placed by a linear mapping of the four corners.
 * Apart from settings and the one shared MapPoint projection, results depend on the arguments
 * alone.
 */
#include "imagery/MapImageRequests.h"

#include "core/NumberText.h"
#include "core/Settings.h"
#include "core/ValueHelpers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace imagery {
namespace {

constexpr double kDegToRad = 3.14159265358979 / 180;

// MapPoint: an image H pixels high seen from the altitude A covers A * H / 716 km.
constexpr double kKmPerAltitudePixel = 716;
// A side is first raised to the minimum, then given the margin, then capped: 100 pixels become 150
// and then 170, while 1990 become 2010 and then 2000.
constexpr std::int32_t kMinPictureSide_px = 150;
constexpr std::int32_t kMarginSide_px = 20;
constexpr std::int32_t kMaxRequestSide_px = 2000;
constexpr std::int32_t kWorldMinAltitude = 75;

// MapQuest: at 1:S one pixel spans S / K degrees of latitude; a degree of
// longitude is drawn 0.788 times as wide as a degree of latitude; pixels
// are 1/72 inch.
constexpr double kScaleFactor = 316500000;
constexpr double kLonStretch = 0.788;
constexpr double kInchesPerPixel = 0.01388889;
constexpr std::int32_t kMinScale = 5000;
constexpr std::int32_t kMaxScale = 110000000;

// The nearest whole number, halves to the even one; nullopt beyond 32 bits.
std::optional<std::int32_t> roundToLong(double v) {
    // NaN would pass both range comparisons below, since each is false for it, and converting it
    // to an integer is undefined.
    if (!std::isfinite(v)) return std::nullopt;
    const double r = std::nearbyint(v);
    if (r < double(std::numeric_limits<std::int32_t>::min()) || r > double(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return std::int32_t(r);
}

// A number for a request: the pattern's digits, "." as the decimal point.
QString requestNumber(double v, const QString& pattern) {
    // Numbers stand between commas in these requests, so a decimal comma would split one number
    // into two fields.
    QString text = FormatSigned(v, pattern);
    FixDecimalPoint(text);
    return text;
}

// A single-precision value as the number it stands for (seven significant
// digits), so that -73.6 is written -73.600000 and not -73.599998.
double singleValue(float v) { return QString::number(double(v), 'g', 7).toDouble(); }

// The argument's type picks the overload: a float goes through seven significant digits first.
// Casting it to double at the call would bypass that and send the rounding noise.
QString requestNumber(float v, const QString& pattern) { return requestNumber(singleValue(v), pattern); }

struct CentreAndSpans {
    float lat0 = 0, lon0 = 0;    // mean of the corners, single precision as sent
    float dLat = 0, dLon = 0;    // largest minus smallest corner value
};

// The centre is the mean of the four corners, while the spans come from their extremes, so a
// rotated picture gets the extent of the box around it.
CentreAndSpans centreAndSpans(const PictureGeoRef& p) {
    CentreAndSpans c;
    c.lat0 = (p.lat1 + p.lat2 + p.lat3 + p.lat4) / 4;
    c.lon0 = (p.lon1 + p.lon2 + p.lon3 + p.lon4) / 4;
    const CornerBounds b = CornerBoundsOf(p);
    c.dLat = b.maxLat - b.minLat;
    c.dLon = b.maxLon - b.minLon;
    return c;
}

// Halves go away from zero here, 300.5 to 301, unlike in roundToLong.
std::int32_t wholePixels(float side) { return std::int32_t(std::lround(side)); }

} // namespace

// One projection for the whole program, returned by reference so that callers can replace it. The
// short form of OrthoProjectMapPoint uses whichever was stored last.
MapPointProjection& mapPointProjection() {
    static MapPointProjection projection;
    return projection;
}

// Options 0 to 4 pick a fixed code. Any other number takes the first three characters of the text
// in capitals, so "abcd" gives "ABC" and an empty text stays empty.
QString MapPointRegionCode(int option, const QString& otherText) {
    static const char* const regions[5] = {"USA", "EUR", "BRA", "ASP", "WLD"};
    if (option >= 0 && option < 5) return QString::fromLatin1(regions[option]);
    return otherText.left(3).toUpper();
}

std::int32_t MapPointAltitude(double groundHeight_km, double imageHeight_px, const QString& region) {
    const double o = groundHeight_km / imageHeight_px * kKmPerAltitudePixel;
    const double whole = std::floor(o);
    std::int32_t a = std::int32_t(o > MaxVar(0.5, whole) ? whole + 1 : whole);
    if (region == QLatin1String("WLD") && a < kWorldMinAltitude) a = kWorldMinAltitude;
    // The service knows no altitude 0; the image is placed with the altitude asked.
    return std::max<std::int32_t>(1, a);
}

// Fills the address and as much of the projection as is known before the image arrives. Spans,
// sines, cosines and the pixel radius are left to MapPointProjectionFor.
MapPointRequest MapPointRequestFor(const PictureGeoRef& picture, const QString& host, const QString& region,
                                   double semiMajor_m, double semiMinor_m) {
    MapPointRequest out;
    MapPointProjection& p = out.projection;
    const CentreAndSpans c = centreAndSpans(picture);
    p.centreLat_deg = c.lat0;
    p.centreLon_deg = c.lon0;
    const double lat0 = double(c.lat0) * kDegToRad;
    // The ellipsoid's radius towards the centre latitude, with 0.001 turning metres into
    // kilometres. At the equator the sine term vanishes and the larger half axis remains; at a
    // pole the smaller one does.
    p.earthRadius_km =
        0.001 / std::sqrt(std::pow(std::cos(lat0) / semiMajor_m, 2) + std::pow(std::sin(lat0) / semiMinor_m, 2));
    const double ground_km = double(c.dLat) * p.earthRadius_km * kDegToRad;
    std::int32_t w = std::max(kMinPictureSide_px, wholePixels(picture.ScaleWidth));
    std::int32_t h = std::max(kMinPictureSide_px, wholePixels(picture.ScaleHeight));
    // Worked out before the margin is added, so the margin brings extra ground around the picture
    // instead of a finer scale. Only the height counts; the width follows at the same kilometres
    // per pixel.
    out.altitude = MapPointAltitude(ground_km, h, region);
    h = std::min(kMaxRequestSide_px, h + kMarginSide_px);
    w = std::min(kMaxRequestSide_px, w + kMarginSide_px);
    out.width = w;
    out.height = h;
    p.imageWidth = w;
    p.imageHeight = h;
    // The ground the image really shows, from the rounded altitude and the final height. With
    // altitude 15 and 500 + 20 pixels that is 15 * 520 / 716 = 10.89 km, not the 10 km of the
    // picture.
    p.groundHeight_km = float(double(out.altitude) * h / kKmPerAltitudePixel);
    out.url = QLatin1String("http://") + host + QLatin1String("/pub/agent.dll?qscr=mrdt&CenP=") +
              requestNumber(c.lat0, QStringLiteral("0.000000")) + QLatin1Char(',') +
              requestNumber(c.lon0, QStringLiteral("0.000000")) + QLatin1String("&Lang=") + region +
              QLatin1String("&Alti=") + requestNumber(double(out.altitude), QStringLiteral("0")) + QLatin1String("&Size=") +
              QString::number(w) + QLatin1Char(',') + QString::number(h) + QLatin1String("&Offs=0,0");
    return out;
}

// Completes a request's projection for the image that came. The ground height is kept from the
// request, so another image size changes the scale, not the area shown.
MapPointProjection MapPointProjectionFor(const MapPointRequest& request, std::int32_t imageWidth,
                                         std::int32_t imageHeight) {
    MapPointProjection p = request.projection;
    p.imageWidth = imageWidth;
    p.imageHeight = imageHeight;
    const double lat0 = double(p.centreLat_deg) * kDegToRad, lon0 = double(p.centreLon_deg) * kDegToRad;
    p.spanLat_deg = double(p.groundHeight_km) / p.earthRadius_km / kDegToRad;
    // A degree of longitude shrinks with the cosine of the latitude, so more of them fit across.
    // An image of 800 x 400 pixels spanning 2 degrees of latitude at 60 north spans 2 / 400 * 800
    // / 0.5 = 8 degrees of longitude.
    p.spanLon_deg = p.spanLat_deg / imageHeight * imageWidth / std::cos(lat0);
    p.cosLat0 = std::cos(lat0);
    p.cosLon0 = std::cos(lon0);
    p.sinLat0 = std::sin(lat0);
    p.sinLon0 = std::sin(lon0);
    // The earth's radius in image pixels: with 10 km over 500 rows, 6371 km become 318550 pixels.
    p.radius_px = p.earthRadius_km / double(p.groundHeight_km) * imageHeight;
    p.centreX = imageWidth / 2.0;
    p.centreY = imageHeight / 2.0;
    return p;
}

// Wider views get smaller blocks, because straight-sided blocks follow the curved projection less
// well there. A span of up to 1 degree gives 128, 2 gives 64, 3 gives 128 / 3 rounded to 43, and
// from 4 on it stays at 32.
std::int32_t MapPointBlockSize(double spanLon_deg) {
    const double whole = std::nearbyint(spanLon_deg);
    return std::int32_t(std::nearbyint(MinVar(256.0, MaxVar(32.0, 128.0 / MaxVar(1.0, whole)))));
}

// Orthographic projection about the stored centre, which itself lands in the middle of the image.
// Longitudes enter through sine and cosine alone, so values on either side of 180 need no
// wrapping.
bool OrthoProjectMapPoint(const MapPointProjection& p, double lat_deg, double lon_deg, float& x, float& y) {
    const double phi = lat_deg * kDegToRad, lambda = lon_deg * kDegToRad;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double cosLambda = std::cos(lambda), sinLambda = std::sin(lambda);
    const double px = cosPhi * sinLambda * p.cosLon0 - cosPhi * cosLambda * p.sinLon0;
    const double s = cosPhi * cosLambda * p.cosLon0 + cosPhi * sinLambda * p.sinLon0;
    const double py = sinPhi * p.cosLat0 - s * p.sinLat0;
    // Written before the far-side test: when that fails, y holds a value in earth radii and x is
    // untouched. A caller that ignores the result must preset x.
    y = float(py);
    const double c = sinPhi * p.sinLat0 + s * p.cosLat0;   // cosine of the arc from the centre
    // Without this test a point behind the earth would land on the same pixel as one in front of
    // it.
    if (c < 0) return false;
    x = float(px * p.radius_px + p.centreX);
    // The sign turns because image rows count downwards while north is up.
    y = float(-py * p.radius_px + p.centreY);
    // False here still leaves usable positions in x and y; they just lie outside the image.
    return x >= 0 && y >= 0 && x < float(p.imageWidth) && y < float(p.imageHeight);
}

bool OrthoProjectMapPoint(double lat_deg, double lon_deg, float& x, float& y) {
    return OrthoProjectMapPoint(mapPointProjection(), lat_deg, lon_deg, x, y);
}

MapQuestCredentials MapQuestCredentialsFromSettings() {
    return {ReadSetting(QStringLiteral("MapQuestToken"), QStringLiteral("7308K%2Fqwabtm6175")),
            ReadSetting(QStringLiteral("MapQuestClient"), QStringLiteral("53079"))};
}

// Chooses a scale and image size covering the picture's longitudes. It gives nullopt for a picture
// without pixels or a scale that does not fit 32 bits, as can happen close to a pole where the
// cosine nears zero.
std::optional<MapQuestRequest> MapQuestRequestFor(const PictureGeoRef& picture, const QString& host,
                                                  const MapQuestCredentials& credentials) {
    const CentreAndSpans c = centreAndSpans(picture);
    // Compares the fixed drawing width of a longitude degree with its true one. It is 0.788 at the
    // equator, reaches 1 near latitude 38 and is 1.576 at 60.
    const double f = kLonStretch / std::cos(double(c.lat0) * kDegToRad);
    std::int32_t w = wholePixels(picture.ScaleWidth), h = wholePixels(picture.ScaleHeight);
    if (w <= 0 || h <= 0) return std::nullopt;
    // The scale at which the picture's latitude span fills its height: 1 degree over 500 pixels
    // gives 316500000 / 500 = 633000.
    std::optional<std::int32_t> s = roundToLong(double(c.dLat) / h * kScaleFactor);
    if (!s) return std::nullopt;
    // Away from the equator the service draws longitudes too narrow, so a coarser scale widens the
    // view until the longitudes fit, and the height shows more than the picture. Nearer the
    // equator the scale stays and the image is made narrower: 1000 pixels at the equator become
    // 788.
    if (f >= 1) {
        s = roundToLong(double(*s) * f);
        if (!s) return std::nullopt;
    } else {
        const auto narrower = roundToLong(w * f);
        if (!narrower) return std::nullopt;
        w = *narrower;
    }
    MapQuestRequest out;
    out.scale = MaxVar(kMinScale, MinVar(kMaxScale, *s));
    out.width = w;
    out.height = h;
    // Taken from the clamped scale, so the corners still match when a limit changed it.
    const double spanLat = out.scale / kScaleFactor * h;
    const double spanLon = out.scale / kScaleFactor * w / kLonStretch;
    out.widthInches = requestNumber(w * kInchesPerPixel, QStringLiteral("0.0"));
    out.heightInches = requestNumber(h * kInchesPerPixel, QStringLiteral("0.0"));

    const QString corner = QStringLiteral("0.00000000000000");
    const QString label = QStringLiteral(
        "LatLngCollection.1:2,,,,,PointCollection:0,TextPrimitive.2:3618,,,,,,,,,,,,,,,,,,,");
    out.url = QLatin1String("http://") + host +
              QLatin1String("/mq/mqserver.dll?e=0&GetMapDirect.1=Session:6,MapState:,,,,") + out.widthInches +
              QLatin1Char(',') + out.heightInches + QLatin1Char(',') + QString::number(out.scale) +
              QLatin1String(",CoverageStyle:6,,"
                            "DTStyle:3500,,,,,,,,,,,,,,,DTStyle:3501,,,,,,,,,,,,,,,DTStyle:3502,,,,,,,,,,,,,,,"
                            "DTStyle:3100,,,,,,,,,,,,,,,DTStyle:3101,,,,,,,,,,,,,,,DTStyle:3102,,,,,,,,,,,,,,,"
                            "DBLayerQueryCollection:0,FeatureCollection:0,PrimitiveCollection:9,"
                            "LinePrimitive.2:3617,RouteShape,,,,,,"
                            "LatLngCollection.1:0,PointCollection:0,LinePrimitive.2:3588,,,,,,,") +
              label + QLatin1String("LinePrimitive.2:3588,,,,,,,") + label +
              QLatin1String("LinePrimitive.2:3588,,,,,,,") + label + QLatin1String("LinePrimitive.2:3588,,,,,,,") +
              label + QLatin1String("ZoomToRectLL:") + requestNumber(picture.lat1, corner) + QLatin1Char(',') +
              requestNumber(picture.lon1, corner) + QLatin1Char(',') + requestNumber(picture.lat3, corner) +
              QLatin1Char(',') + requestNumber(picture.lon3, corner) +
              QLatin1String(",DisplayState.1:0,,,Authentication.2:") + credentials.token + QLatin1Char(',') +
              credentials.client + QLatin1String(",,");

    const float lats[4] = {picture.lat1, picture.lat2, picture.lat3, picture.lat4};
    const float lons[4] = {picture.lon1, picture.lon2, picture.lon3, picture.lon4};
    for (int i = 0; i < 4; ++i) {
        // Measured from the centre, which lies at half the width; a corner half a span to the east
        // lies at the full width. Corners may fall well inside the image where it covers more than
        // the picture.
        out.corners.x[i] = ((double(lons[i]) - c.lon0) / spanLon + 0.5) * w;
        out.corners.y[i] = ((double(c.lat0) - lats[i]) / spanLat + 0.5) * h;
    }
    return out;
}

QString MaskMapQuestCredentials(const QString& text) {
    // Matches the tag and the two comma-separated fields behind it, in the order
    // MapQuestRequestFor writes them; a change there needs one here. "Authentication.2:ab,cd,,"
    // becomes "Authentication.2:****,****,,".
    static const QRegularExpression credentials(QStringLiteral("(Authentication\\.2:)[^,]*,[^,]*"));
    QString out = text;
    out.replace(credentials, QStringLiteral("\\1****,****"));
    return out;
}

// Sends the centre, both spans in degrees and the picture's size in pixels. TigerCorners relies on
// the same centre and spans to place the answer.
QString TigerRequestFor(const PictureGeoRef& picture, const QString& host) {
    const CentreAndSpans c = centreAndSpans(picture);
    const QString five = QStringLiteral("0.00000");
    return QLatin1String("http://") + host + QLatin1String("/cgi-bin/mapper/map.gif?&lat=") +
           requestNumber(c.lat0, five) + QLatin1String("&lon=") + requestNumber(c.lon0, five) +
           QLatin1String("&ht=") + requestNumber(c.dLat, five) + QLatin1String("&wid=") +
           requestNumber(c.dLon, five) +
           QLatin1String("&tlevel=-&tvar=-&tmeth=i&mlat=&mlon=&msym=bigdot&mlabel=&murl=&conf=mapnew.con&iht=") +
           QString::number(wholePixels(picture.ScaleHeight)) + QLatin1String("&iwd=") +
           QString::number(wholePixels(picture.ScaleWidth));
}

ImageCorners TigerCorners(const PictureGeoRef& picture, std::int32_t imageWidth, std::int32_t imageHeight) {
    const CentreAndSpans c = centreAndSpans(picture);
    const float lats[4] = {picture.lat1, picture.lat2, picture.lat3, picture.lat4};
    const float lons[4] = {picture.lon1, picture.lon2, picture.lon3, picture.lon4};
    ImageCorners out;
    for (int i = 0; i < 4; ++i) {
        // Each axis has its own scale, so the image is taken to fill exactly the spans asked. For
        // longitudes 10 to 12 in an image 600 pixels wide, the corner at 12 gives (1 / 2 + 0.5) *
        // 600 = 600.
        out.x[i] = ((double(lons[i]) - c.lon0) / c.dLon + 0.5) * imageWidth;
        out.y[i] = ((double(c.lat0) - lats[i]) / c.dLat + 0.5) * imageHeight;
    }
    return out;
}

QString TigerHost() { return ReadSetting(QStringLiteral("TigerHost"), QStringLiteral("tiger.census.gov")); }

} // namespace imagery
