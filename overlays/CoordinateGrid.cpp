/*
 * Draws a grid of parallels and meridians over a picture, then labels it. DrawCoordinateGridOn
 * takes the picture's corner bounds, gets steps and thick periods from GridSpacingFor, has
 * GridLines list the values in each direction, and sends both ends of each line through
 * GeoToPicture. Latitude labels are painted straight on the image and come first, since the column
 * they take decides which longitude labels are left out. Longitude labels are written level on the
 * scratch image and copied over with a quarter turn. keepGoing can end the work between steps;
 * what was drawn until then stays in the image.
 */
#include "overlays/CoordinateGrid.h"

#include "coordinates/CoordinateText.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "pictures/GdiLine.h"
#include "overlays/RangeRings.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace overlays {

namespace {

// A thick line is this wide; the others one pixel.
constexpr int kThickLine_px = 2;
// Longitude labels hang this far below their anchor.
constexpr int kTurnedLabelGap_px = 2;
// Values within this fraction of a step of a whole multiple count as on it
// (1/60 and 1/24 have no exact binary form).
constexpr double kStepTolerance = 1e-9;

// boxOf fills these by position, so the member order must match its braces: longitudes first, then
// latitudes.
struct BoundingBox {
    double minLon, maxLon, minLat, maxLat;
};

BoundingBox boxOf(const PictureGeoRef& p) {
    const CornerBounds c = CornerBoundsOf(p);
    return {c.minLon, c.maxLon, c.minLat, c.maxLat};
}

// Rounds down to a whole multiple of the step. The tolerance keeps a value already on a multiple
// from dropping a whole step: a quotient of 450.9999999999 for 45.1 / 0.1 still counts as 451.
double lowered(double min_deg, double step_deg) { return std::floor(min_deg / step_deg + kStepTolerance) * step_deg; }

} // namespace

// The braces hold latitude step, longitude step, latitude period, longitude period. A period
// counts lines, not degrees: 4 lines of 0.25 make the whole degrees thick. Choices without a case,
// the UTM ones among them, get the ten-degree grid with no thick lines.
GridSpacing GridSpacingFor(int choice, double latSpan_deg) {
    switch (choice) {
    case GridChoice::TenDegrees: return {10, 10, 0, 0};
    case GridChoice::OneDegree: return {1, 1, 10, 10};
    case GridChoice::FifteenMinutes: return {0.25, 0.25, 4, 4};
    case GridChoice::OneMinute: return {1.0 / 60, 1.0 / 60, 60, 60};
    case GridChoice::TenthDegree: return {0.1, 0.1, 10, 10};
    case GridChoice::HundredthDegree: return {0.01, 0.01, 100, 100};
    case GridChoice::Locator:
        // Squares are 1 by 2 degrees, subsquares 2.5 by 5 minutes.
        if (latSpan_deg > 1) return {1, 2, 1, 2};
        // 24 steps make one square both ways: 24 / 24 = 1 degree of latitude, 24 / 12 = 2 of
        // longitude.
        return {1.0 / 24, 1.0 / 12, 24, 24};
    default: return {10, 10, 0, 0};
    }
}

// Gives no lines for a step that is zero, negative or NaN, or for a bound that is not finite. The
// first line can lie up to a step below the minimum: 44.3 to 47 by 1 gives 44, 45, 46 and 47.
std::vector<GridLine> GridLines(double min_deg, double max_deg, double step_deg, int thickPeriod) {
    std::vector<GridLine> out;
    if (!(step_deg > 0) || !std::isfinite(min_deg) || !std::isfinite(max_deg)) return out;
    const double first_deg = lowered(min_deg, step_deg);
    for (long i = 0;; ++i) {
        // Multiplied out from the first line rather than added up, so rounding errors do not pile
        // up.
        const double v_deg = first_deg + double(i) * step_deg;
        if (v_deg > max_deg + step_deg * kStepTolerance) break;
        // Counted from zero degrees, not from the first line, so thick lines keep their place
        // whatever the bounds: by 0.25 with period 4, 45.5 is index 182 and thin, 46 is 184 and
        // thick.
        const long index = std::lround(v_deg / step_deg);
        out.push_back({v_deg, thickPeriod > 0 && index % thickPeriod == 0});
    }
    return out;
}

QString GridLabelText(int choice, double value_deg, bool latitude) {
    if (choice == GridChoice::TenthDegree) return FormatNumber(value_deg, QStringLiteral("0.0")) + DegreeSign();
    if (choice == GridChoice::HundredthDegree) return FormatNumber(value_deg, QStringLiteral("0.00")) + DegreeSign();
    const QString dms = latitude ? FormatLatDms(float(value_deg)) : FormatLonDms(float(value_deg));
    // A text under four characters goes back whole: left() with a negative length returns
    // everything, and the letter would then appear twice.
    if (choice == GridChoice::Locator || dms.size() < 4) return dms;
    // Without the seconds: two digits, the seconds mark and the letter go, the letter comes back.
    return dms.left(dms.size() - 4) + dms.right(1);
}

bool DrawCoordinateGridOn(QImage& image, QImage& scratch, const PictureGeoRef& picture, int choice,
                          std::int32_t colour, int options, const QFont& labelFont,
                          const std::function<bool()>& keepGoing) {
    // An empty keepGoing means go on; calling it would throw.
    auto goOn = [&] { return !keepGoing || keepGoing(); };
    const BoundingBox box = boxOf(picture);
    const double midLon = (box.minLon + box.maxLon) / 2, midLat = (box.minLat + box.maxLat) / 2;
    const GridSpacing spacing = GridSpacingFor(choice, box.maxLat - box.minLat);
    const double westLon = lowered(box.minLon, spacing.lonStep_deg);
    const double southLat = lowered(box.minLat, spacing.latStep_deg);
    const std::vector<GridLine> latLines = GridLines(box.minLat, box.maxLat, spacing.latStep_deg, spacing.latThickPeriod);
    const std::vector<GridLine> lonLines = GridLines(box.minLon, box.maxLon, spacing.lonStep_deg, spacing.lonThickPeriod);
    const QRgb gridRgb = pictures::RgbOfProgramColour(colour);
    const QRgb textRgb = pictures::RgbOfProgramColour(ContrastColour(colour));

    auto drawLine = [&](double lonA, double latA, double lonB, double latB, bool thick) {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        GeoToPicture(picture, float(lonA), float(latA), x1, y1);
        GeoToPicture(picture, float(lonB), float(latB), x2, y2);
        pictures::GdiPen pen;
        pen.colour = gridRgb;
        pen.width_px = thick ? kThickLine_px : 1;
        pictures::DrawGdiLine(image, pen, x1, y1, x2, y2);
    };
    for (const GridLine& line : latLines) {
        drawLine(westLon, line.value_deg, box.maxLon, line.value_deg, line.thick);
        if (!goOn()) return false;
    }
    for (const GridLine& line : lonLines) {
        drawLine(line.value_deg, southLat, line.value_deg, box.maxLat, line.thick);
        if (!goOn()) return false;
    }
    if (!(options & GridOption::Labels)) return true;

    const bool transparent = (options & GridOption::Transparent) != 0;
    const QFontMetrics metrics(labelFont);
    const bool northUp = picture.Pictype == 1;
    int columnLeft = 0, columnRight = -1;   // the latitude labels' column
    for (const GridLine& line : latLines) {
        const QString text = GridLabelText(choice, line.value_deg, true);
        const int w = metrics.horizontalAdvance(text), h = metrics.height();
        float x = 0, y = 0;
        GeoToPicture(picture, float(midLon), float(line.value_deg), x, y);
        const int x1 = northUp ? 0 : pictures::RoundPixel(x - w / 2.0);
        const int x2 = northUp ? w : pictures::RoundPixel(x + w / 2.0);
        const int y1 = pictures::RoundPixel(y - h / 2.0), y2 = pictures::RoundPixel(y + h / 2.0);
        QPainter painter(&image);
        if (!transparent) painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2 - 1)), QColor::fromRgb(gridRgb));
        painter.setFont(labelFont);
        painter.setPen(QColor::fromRgb(textRgb));
        painter.drawText(QPoint(x1, y1 + metrics.ascent()), text);
        painter.end();
        // Each label overwrites the column, so the longitude labels are tested against the extent
        // of the last one drawn.
        columnLeft = x1;
        columnRight = x2;
        if (!goOn()) return false;
    }

    for (const GridLine& line : lonLines) {
        const QString text = GridLabelText(choice, line.value_deg, false);
        const int w = metrics.horizontalAdvance(text), h = metrics.height();
        // The format is checked too, because the copy below compares plain RGB values.
        if (scratch.width() < w || scratch.height() < h || scratch.format() != QImage::Format_RGB32) {
            QImage grown(std::max(scratch.width(), w), std::max(scratch.height(), h), QImage::Format_RGB32);
            grown.fill(Qt::white);
            if (!scratch.isNull()) {
                QPainter copy(&grown);
                copy.drawImage(0, 0, scratch);
            }
            scratch = grown;
        }
        {
            QPainter painter(&scratch);
            painter.fillRect(QRect(QPoint(0, 0), QPoint(w, h)), QColor::fromRgb(gridRgb));
            painter.setFont(labelFont);
            painter.setPen(QColor::fromRgb(textRgb));
            painter.drawText(QPoint(0, metrics.ascent()), text);
        }
        float xf = 0, yf = 0;
        GeoToPicture(picture, float(line.value_deg), float(midLat), xf, yf);
        const int y = northUp ? 0 : pictures::RoundPixel(yf - w / 2.0);
        // Text rows run leftward from x, so adding half the height centres the label on its line.
        // With the column at 0 to 40 and h = 14, x = 50 is skipped and x = 55 drawn.
        const int x = pictures::RoundPixel(xf + h / 2.0);
        // Skipped where it would cover the latitude labels.
        if (x >= columnLeft && x - h <= columnRight) continue;
        // A quarter turn clockwise: with x = 100 and y = 0, scratch pixel (5, 3) lands on (97, 7),
        // the gap included.
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                const QRgb px = scratch.pixel(c, r);
                // Only pixels exactly in the text colour are copied, so blended edge shades of the
                // letters are dropped with the background. The mask ignores alpha.
                if (transparent && (px & 0xFFFFFF) != (textRgb & 0xFFFFFF)) continue;
                if (image.valid(x - r, y + c + kTurnedLabelGap_px)) image.setPixel(x - r, y + c + kTurnedLabelGap_px, px);
            }
        if (!goOn()) return false;
    }
    return true;
}

} // namespace overlays
