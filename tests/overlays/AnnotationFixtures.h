#pragma once
// Pictures for the annotation tests: north-up geo-references, white images
// to draw on, the label font, and a look for a colour around a point.
#include "coordinates/GeoTransforms.h"
#include "pictures/GdiLine.h"
#include "overlays/ObjectFileDrawing.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>

namespace annotationtest {

// A picture width x height whose corners lie on west..east and north..south.
inline PictureGeoRef northUp(float west, float east, float north, float south, int width, int height,
                             int type = 1) {
    PictureGeoRef p;
    p.Pictype = std::int16_t(type);
    p.lon1 = p.lon4 = west;
    p.lon2 = p.lon3 = east;
    p.lat1 = p.lat2 = north;
    p.lat3 = p.lat4 = south;
    p.ScaleWidth = float(width);
    p.ScaleHeight = float(height);
    return p;
}

inline QImage white(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// True when a pixel of the colour lies within one pixel of (x, y).
inline bool colourNear(const QImage& image, double x, double y, QRgb colour) {
    const int cx = pictures::RoundPixel(x), cy = pictures::RoundPixel(y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(cx + dx, cy + dy) && image.pixel(cx + dx, cy + dy) == colour) return true;
    return false;
}

inline QFont labelFont() { return overlays::LabelFont(QStringLiteral("Small Fonts"), 7, false, false); }

} // namespace annotationtest
