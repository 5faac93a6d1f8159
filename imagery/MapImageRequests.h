#pragma once
// The requests of the map services that answer one image for a whole
// picture (MapPoint, MapQuest, Tiger), and where the picture's corners fall
// in the image they send. Pure arithmetic: no window, no download. Every
// number goes into a request with "." as its decimal point whatever the
// user's locale.
#include "coordinates/GeoTransforms.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace imagery {

// Corner positions (upper left, upper right, lower right, lower left) of the
// picture in the downloaded image, pixels from its upper-left corner.
struct ImageCorners {
    double x[4] = {};
    double y[4] = {};
};

// ---- MapPoint: one GIF image, an orthographic view about the picture's centre.

// The orthographic view the downloaded image is taken to be.
struct MapPointProjection {
    float centreLat_deg = 0, centreLon_deg = 0;
    double spanLat_deg = 0, spanLon_deg = 0;        // what the image covers
    std::int32_t imageWidth = 0, imageHeight = 0;    // pixels
    double earthRadius_km = 0;                       // local radius at the centre latitude
    float groundHeight_km = 0;                       // north-south extent of the image
    double cosLat0 = 1, cosLon0 = 1, sinLat0 = 0, sinLon0 = 0;
    double radius_px = 0;                            // earth radius in image pixels
    double centreX = 0, centreY = 0;                 // half the image size
};

// The projection OrthoProjectMapPoint reads; the MapPoint run sets it.
MapPointProjection& mapPointProjection();

struct MapPointRequest {
    QString url;
    std::int32_t altitude = 1;          // the "Alti" asked, at least 1
    std::int32_t width = 0, height = 0; // the "Size" asked
    MapPointProjection projection;      // centre, radius and ground height of the asked image
};

// picture: corners and ScaleWidth/ScaleHeight of the target; host: entry 1
// of Map_Link.txt; region: "USA", "EUR", "BRA", "ASP", "WLD" or the user's
// code; semiMajor_m and semiMinor_m: the ellipsoid's axes.
MapPointRequest MapPointRequestFor(const PictureGeoRef& picture, const QString& host, const QString& region,
                                   double semiMajor_m, double semiMinor_m);

// The region code the merge dialog's MapPoint option asks for: "USA",
// "EUR", "BRA", "ASP", "WLD" for options 0..4; for 5 ("Other") the first
// three characters of the user's text in upper case.
QString MapPointRegionCode(int option, const QString& otherText);

// The viewing altitude for a ground height over an image height: the ratio
// rounded up once it is above half a unit past a whole number; "WLD" never
// below 75 and no region below 1 (the service has no altitude 0).
std::int32_t MapPointAltitude(double groundHeight_km, double imageHeight_px, const QString& region);

// Completes the projection for the image received (Wi x Hi pixels).
MapPointProjection MapPointProjectionFor(const MapPointRequest& request, std::int32_t imageWidth,
                                         std::int32_t imageHeight);

// The side of the blocks the picture is warped in: 128 pixels for images
// under 1.5 degrees of longitude, smaller as the view curves more, 32 at least.
std::int32_t MapPointBlockSize(double spanLon_deg);

// Position of a point in the downloaded image by mapPointProjection(). False
// on the far hemisphere (x left alone) and outside the image.
bool OrthoProjectMapPoint(double lat_deg, double lon_deg, float& x, float& y);
bool OrthoProjectMapPoint(const MapPointProjection& projection, double lat_deg, double lon_deg, float& x,
                          float& y);

// ---- MapQuest: one GIF image by scale and size in inches.

// The authentication token (URL-encoded) and client number every MapQuest
// request carries, from the settings "MapQuestToken" and "MapQuestClient".
struct MapQuestCredentials {
    QString token;
    QString client;
};
MapQuestCredentials MapQuestCredentialsFromSettings();

struct MapQuestRequest {
    QString url;
    std::int32_t scale = 0;               // 1:scale, clamped to 5000..110000000
    std::int32_t width = 0, height = 0;   // pixels the corners are placed on
    QString widthInches, heightInches;    // as sent
    ImageCorners corners;
};

// nullopt when the scale cannot be worked out (a picture centred on a pole).
std::optional<MapQuestRequest> MapQuestRequestFor(const PictureGeoRef& picture, const QString& host,
                                                  const MapQuestCredentials& credentials);

// The text with the credentials of any MapQuest request in it replaced by
// "****", for the status line and any log.
QString MaskMapQuestCredentials(const QString& text);

// ---- Tiger: one GIF image of the picture's size in pixels.

QString TigerRequestFor(const PictureGeoRef& picture, const QString& host);

// Corner positions in an image of imageWidth x imageHeight pixels.
ImageCorners TigerCorners(const PictureGeoRef& picture, std::int32_t imageWidth, std::int32_t imageHeight);

// The built-in host of the Tiger street maps.
QString TigerHost();

} // namespace imagery
