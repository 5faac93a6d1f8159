/*
 * Writes two kinds of annotation on a picture: its corner coordinates and a distance scale.
 * DrawCornerLabels places a four-line box in each corner, with the texts made by CornerLabelLines.
 * The scale is made in two steps: PlanDistanceScale measures the ground at the picture's middle,
 * picks a round length and lays out the box, and DrawScaleBar paints that plan. A picture whose
 * ground distance cannot be measured yields no plan, so there is nothing to draw.
 */
#include "overlays/CornerAnnotations.h"

#include "coordinates/CoordinateState.h"
#include "coordinates/CoordinateText.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "pictures/GdiLine.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace overlays {

namespace {

// The scale measures the ground under this many pixels across the middle.
constexpr double kScaleProbe_px = 50;
// e is this many times the probe's ground distance.
constexpr double kScaleMargin = 1.5;
// The bar keeps this far from the picture's edges.
constexpr double kScaleInset_px = 8;

// A row applies to distances strictly below below_km. The first match wins, so the rows must stay
// in ascending order.
struct ScaleRow {
    double below_km;
    double length_km;
    const char* label;
};
// No 10 km row: from 5 up to 20 the bar is 20 km long.
constexpr ScaleRow kScaleRows[] = {
    {0.01, 0.01, "10m"}, {0.02, 0.02, "20m"},   {0.05, 0.05, "50m"},   {0.1, 0.1, "100m"},
    {0.2, 0.2, "200m"},  {0.5, 0.5, "500m"},    {1, 1, "1km"},         {2, 2, "2km"},
    {5, 5, "5km"},       {20, 20, "20km"},      {50, 50, "50km"},      {100, 100, "100km"},
    {200, 200, "200km"}, {500, 500, "500km"},   {1000, 1000, "1000km"}, {2000, 2000, "2000km"},
};
// Taken when no row matches, so its below_km is not read.
constexpr ScaleRow kLargestScale = {0, 5000, "5000km"};

} // namespace

std::array<QString, 4> CornerLabelLines(float lat_deg, float lon_deg) {
    // Called for the texts they leave in the shared coordinateState(), not for their results, so
    // both must run before the lines are read from it.
    FormatLatDms(lat_deg);
    FormatLonDms(lon_deg);
    const CoordinateState& c = coordinateState();
    std::array<QString, 4> lines{c.LatDmsTenths, c.LonDmsTenths, QString(), QString()};
    double lon = lon_deg;
    // One turn is enough for longitudes from -540 up to 540: 190 becomes -170 and is written as
    // 170.00000, the side being told by the letter taken from the line above.
    if (lon < -180) lon += 360;
    else if (lon >= 180) lon -= 360;
    lines[2] = FormatNumber(std::abs(double(lat_deg)), QStringLiteral("00.00000")) + DegreeSign() + lines[0].right(1);
    lines[3] = FormatNumber(std::abs(lon), QStringLiteral("000.00000")) + lines[1].right(1);
    return lines;
}

void DrawCornerLabels(QImage& image, const PictureGeoRef& picture, const QFont& font) {
    const QFontMetrics metrics(font);
    const struct {
        float lat, lon;
        bool right, bottom;
    } corners[] = {{picture.lat1, picture.lon1, false, false},
                   {picture.lat2, picture.lon2, true, false},
                   {picture.lat3, picture.lon3, true, true},
                   {picture.lat4, picture.lon4, false, true}};
    QPainter painter(&image);
    painter.setFont(font);
    for (const auto& corner : corners) {
        const std::array<QString, 4> lines = CornerLabelLines(corner.lat, corner.lon);
        int w = 0, h = 0;
        for (const QString& line : lines) {
            w = std::max(w, metrics.horizontalAdvance(line));
            h += metrics.height();
        }
        // The box includes both its end columns, hence the 1: with a width of 800 and w = 120 it
        // runs from 679 to 799, the last column.
        const int x = corner.right ? pictures::RoundPixel(picture.ScaleWidth - 1 - w) : 0;
        const int y = corner.bottom ? pictures::RoundPixel(picture.ScaleHeight - 1 - h) : 0;
        const int middle = pictures::RoundPixel(y + h / 2.0);
        painter.fillRect(QRect(QPoint(x, middle), QPoint(x + w, y + h)), QColor::fromRgb(kCornerLowerBox));
        // Both boxes include the row at middle; painted second, the upper one keeps it.
        painter.fillRect(QRect(QPoint(x, y), QPoint(x + w, middle)), QColor::fromRgb(kCornerUpperBox));
        painter.setPen(Qt::black);
        int top = y;
        for (const QString& line : lines) {
            // Labels on the right are right-aligned, unless the picture is narrower than they are.
            const int left = x < 1 ? 0 : x + w - metrics.horizontalAdvance(line);
            painter.drawText(QPoint(left, top + metrics.ascent()), line);
            top += metrics.height();
        }
    }
}

// Picks the first listed length above e_km: 0.3 gives 500 m, while exactly 5 moves on to 20 km.
ScaleStep ScaleStepFor(double e_km) {
    for (const ScaleRow& row : kScaleRows)
        if (e_km < row.below_km) return {row.length_km, QLatin1String(row.label)};
    return {kLargestScale.length_km, QLatin1String(kLargestScale.label)};
}

// Treats the small stretch as flat: the longitude difference is shrunk by the cosine of the mean
// latitude, so at 60 degrees 0.1 of longitude counts as 0.05, and the resulting arc is turned into
// kilometres. Callers divide by the result, so zero, NaN and infinity give no value.
std::optional<double> ScaleGroundDistance_km(const PictureGeoRef& picture) {
    const float xm = picture.ScaleWidth / 2, ym = picture.ScaleHeight / 2;
    float lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
    if (!PictureToGeo(picture, float(xm - kScaleProbe_px / 2), ym, lon1, lat1)) return std::nullopt;
    if (!PictureToGeo(picture, float(xm + kScaleProbe_px / 2), ym, lon2, lat2)) return std::nullopt;
    const double dx = (double(lon2) - lon1) * std::cos((double(lat1) + lat2) / 2 * kDegToRad);
    const double dy = double(lat2) - lat1;
    const double d_km = std::hypot(dx, dy) * kDegToRad * kEarthRadius_km;
    if (!(d_km > 0) || !std::isfinite(d_km)) return std::nullopt;
    return d_km;
}

// Corner 0 is bottom right, 1 bottom left, 2 top right and any other value top left. With 1 km
// under the 50-pixel probe, e is 1.5, the 2 km step is chosen and the bar is 2 * 50 = 100 pixels
// long.
std::optional<ScaleBar> PlanDistanceScale(const PictureGeoRef& picture, int corner, const QFont& font) {
    const std::optional<double> d_km = ScaleGroundDistance_km(picture);
    if (!d_km) return std::nullopt;
    const double pxPerKm = kScaleProbe_px / *d_km;
    const ScaleStep step = ScaleStepFor(kScaleMargin * *d_km);
    const QFontMetricsF metrics(font);
    const double th = metrics.height();
    ScaleBar bar;
    bar.label = step.label;
    bar.length_px = step.length_km * pxPerKm;
    const double w = picture.ScaleWidth, h = picture.ScaleHeight;
    const bool right = corner == 0 || corner == 2, bottom = corner == 0 || corner == 1;
    const double x1 = right ? w - kScaleInset_px - bar.length_px : kScaleInset_px;
    const double y1 = bottom ? h - kScaleInset_px - th : kScaleInset_px;
    bar.box = QRectF(QPointF(x1, y1), QPointF(x1 + bar.length_px, y1 + th + 2));
    return bar;
}

void DrawScaleBar(QImage& image, const ScaleBar& bar, const QFont& font) {
    const QRect box(QPoint(pictures::RoundPixel(bar.box.left()), pictures::RoundPixel(bar.box.top())),
                    QPoint(pictures::RoundPixel(bar.box.right()), pictures::RoundPixel(bar.box.bottom())));
    QPainter painter(&image);
    painter.fillRect(box, Qt::white);
    painter.setPen(Qt::black);
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height; the adjustment keeps it on the white box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double tw = metrics.horizontalAdvance(bar.label);
    // Centred on the unrounded box; a label wider than the bar sticks out equally on both sides.
    const double x = (bar.box.left() + bar.box.right() - tw) / 2;
    painter.drawText(QPointF(pictures::RoundPixel(x), pictures::RoundPixel(bar.box.top() + 1) + metrics.ascent()),
                     bar.label);
}

} // namespace overlays
