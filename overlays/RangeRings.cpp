/*
 * Draws range rings, radials and distance labels around a point straight into an image.
 * RingCentres chooses centres and colours, and DrawRingsAround draws one such centre: it turns the
 * step into metres, finds the reach, then draws the dot, the radials, and each ring with its
 * labels. GeoTrace joins successive samples and remembers the last one, so each line needs a trace
 * of its own. A stop leaves in the image what was drawn so far.
 */
#include "overlays/RangeRings.h"

#include "coordinates/SphereGeometry.h"
#include "core/ShownNumber.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace overlays {

namespace {

constexpr double kEarthRadius_m = kEarthRadius_km * 1000.0;
// The dot that marks a centre.
constexpr int kCentreDotRadius_px = 3;
// The four label directions: north, east, south, west.
constexpr double kLabelAzimuths_deg[] = {0, 90, 180, 270};
// A ring is traced every degree of azimuth, 0 and 360 both (closing it).
constexpr int kRingSamples = 361;
// Bits of the option word the drawing reads.
bool has(int options, int bit) { return (options & bit) != 0; }

} // namespace

RingMeasure RingMeasureOf(int unitIndex) {
    switch (unitIndex) {
    case 1: return {1.0, QStringLiteral("m")};
    case 2: return {1000.0, QStringLiteral("km")};
    case 3: return {1852.0, QStringLiteral("NM")};
    case 4: return {0.3048, QStringLiteral("'")};
    case 5: return {1609.0, QStringLiteral("mi")};   // the program's mile, not 1609.344
    default: return {1.0, QString()};
    }
}

// The box is treated as flat, with longitude shrunk by the cosine of its middle latitude. For a
// box of 10 to 12 E, 50 to 52 N and a centre at 10.5 E, 50.5 N both offsets are 1.5 degrees, which
// gives hypot(0.94, 1.5) = 1.77 degrees, about 197 km.
double FarthestDistance_m(const PictureGeoRef& p, double lon_deg, double lat_deg) {
    const CornerBounds corners = CornerBoundsOf(p);
    const double minLon = corners.minLon, maxLon = corners.maxLon;
    const double minLat = corners.minLat, maxLat = corners.maxLat;
    const double dx_deg = std::max(std::abs(lon_deg - minLon), std::abs(lon_deg - maxLon));
    const double dy_deg = std::max(std::abs(lat_deg - minLat), std::abs(lat_deg - maxLat));
    const double mid_rad = (minLat + maxLat) / 2 * kDegToRad;
    return std::hypot(dx_deg * std::cos(mid_rad), dy_deg) * kDegToRad * kEarthRadius_m;
}

double RingReach_m(double farthest_m, double step_m, double maximum_units, double metresPerUnit) {
    // A maximum below one step is raised to the step: 3 km with a 10 km step still allows the ring
    // at 10 km, if the farthest corner lies that far out.
    double reach_m = farthest_m;
    // The hundredth of a metre lets a ring that lies exactly on the maximum be drawn.
    if (maximum_units > 0) reach_m = std::min(reach_m, std::max(step_m, maximum_units * metresPerUnit + 0.01));
    return std::min(reach_m, kMaxRingReach_m);
}

std::vector<double> RingDistances_m(double step_m, double reach_m) {
    std::vector<double> out;
    if (!(step_m > 0) || !std::isfinite(step_m) || !(reach_m >= step_m)) return out;
    for (int n = 1; n <= kMaxRingCount + 1; ++n) {
        // Multiplying instead of adding up keeps rounding errors from growing with the ring
        // number. A 10 km step and a reach of 30000.01 m give 10000, 20000 and 30000.
        const double d_m = n * step_m;
        if (d_m > reach_m) break;
        out.push_back(d_m);
    }
    return out;
}

QString RingLabelText(int ringNumber, double step_units, const QString& suffix) {
    const float value = float(ringNumber * step_units);
    return ShownNumber(double(value), 'g', 7) + suffix;
}

// The channels are judged one by one: 0x0000FF, pure red here, gives 0xFFFF00, and 0x808080 gives
// black.
std::int32_t ContrastColour(std::int32_t colour) {
    std::int32_t out = 0;
    for (int shift : {0, 8, 16})
        if (((colour >> shift) & 0xFF) <= 127) out |= 0xFF << shift;
    return out;
}

GeoTrace::GeoTrace(QImage& image, const PictureGeoRef& picture, QRgb colour) : m_image(image), m_picture(picture) {
    m_pen.colour = colour;
}

void GeoTrace::sample(double centreLat_deg, double centreLon_deg, double distance_m, double azimuth_deg) {
    float lat = 0, lon = 0;
    if (!DestinationPoint(centreLat_deg, centreLon_deg, distance_m / 1000.0, azimuth_deg, lat, lon)) {
        // The stored position stays that of the last good sample, so the lifted pen makes the next
        // one a lone pixel rather than a line across the gap.
        m_penDown = false;
        return;
    }
    float x = 0, y = 0;
    GeoToPicture(m_picture, lon, lat, x, y);
    // A jump of more than half the globe: the trace crossed the 180th meridian.
    if (std::abs(lon - m_lastLon_deg) > 180) m_penDown = false;
    // Stored only after the comparison above, which needs the previous longitude: 179.5 followed
    // by -179.5 differs by 359 and lifts the pen.
    m_lastLon_deg = lon;
    if (m_penDown) {
        pictures::DrawGdiLine(m_image, m_pen, m_x, m_y, x, y);
    } else {
        const int px = pictures::RoundPixel(x), py = pictures::RoundPixel(y);
        if (m_image.valid(px, py)) m_image.setPixel(px, py, m_pen.colour);
    }
    m_x = x;
    m_y = y;
    m_penDown = true;
}

RingOutcome DrawRingsAround(QImage& image, const PictureGeoRef& picture, const RingCentre& centre,
                            const RingRequest& request, const QFont& labelFont,
                            const std::function<bool()>& keepGoing) {
    float cx = 0, cy = 0;
    if (!GeoToPicture(picture, float(centre.lon_deg), float(centre.lat_deg), cx, cy)) return RingOutcome::OffPicture;
    const QRgb ring = pictures::RgbOfProgramColour(centre.ringColour);
    const QRgb text = pictures::RgbOfProgramColour(centre.textColour);
    {
        // The enclosing block ends this painter before GeoTrace writes to the same image directly.
        QPainter painter(&image);
        painter.setPen(QColor::fromRgb(ring));
        painter.setBrush(QColor::fromRgb(ring));
        painter.drawEllipse(QPoint(pictures::RoundPixel(cx), pictures::RoundPixel(cy)), kCentreDotRadius_px,
                            kCentreDotRadius_px);
    }
    const RingMeasure measure = RingMeasureOf(request.unitIndex);
    const double step_m = request.step_units * measure.metresPerUnit;
    // A step that is no positive number draws no ring: the dialog refuses it,
    // and a caller that passes one gets the centre only.
    if (!(step_m > 0) || !std::isfinite(step_m)) return RingOutcome::Drawn;
    const double reach_m = RingReach_m(FarthestDistance_m(picture, centre.lon_deg, centre.lat_deg), step_m,
                                       request.maximum_units, measure.metresPerUnit);
    // Calling an empty std::function would throw, so an empty one counts as leave to go on.
    auto goOn = [&] { return !keepGoing || keepGoing(); };

    if (has(request.options, RingOption::Radials)) {
        // Half a step or a hundredth of the reach, whichever is finer, but no finer than the reach
        // over 100000. A 10 km step with a 200 km reach samples every 2 km; a 1 m step with a 1000
        // km reach would ask for 0.5 m and gets 10 m.
        const double spacing_m = std::max(std::min(step_m / 2, reach_m / kRadialSamplesPerReach),
                                          reach_m / kMaxRadialSamples);
        for (double az_deg = 0; az_deg <= 360; az_deg += kRadialStep_deg) {
            GeoTrace trace(image, picture, ring);
            for (int i = 0; i * spacing_m <= reach_m; ++i) trace.sample(centre.lat_deg, centre.lon_deg, i * spacing_m, az_deg);
            if (!goOn()) return RingOutcome::Stopped;
        }
    }

    const std::vector<double> distances_m = RingDistances_m(step_m, reach_m);
    const QFontMetrics metrics(labelFont);
    int ringNumber = 1;
    for (double d_m : distances_m) {
        // RingDistances_m may hold one entry more than can be drawn; meeting it here ends the
        // drawing with ring 32766 as the last.
        if (ringNumber > kMaxRingCount) return RingOutcome::CounterRanOut;
        const QString label = RingLabelText(ringNumber, request.step_units, measure.suffix);
        ++ringNumber;
        if (has(request.options, RingOption::Rings)) {
            GeoTrace trace(image, picture, ring);
            for (int az_deg = 0; az_deg < kRingSamples; ++az_deg) trace.sample(centre.lat_deg, centre.lon_deg, d_m, az_deg);
        }
        // Labels come after their own ring so that box and text cover its line. This painter too
        // ends before the next trace begins.
        if (has(request.options, RingOption::Labels)) {
            const int w = metrics.horizontalAdvance(label), h = metrics.height();
            QPainter painter(&image);
            painter.setFont(labelFont);
            for (double az_deg : kLabelAzimuths_deg) {
                float lat = 0, lon = 0, x = 0, y = 0;
                if (!DestinationPoint(centre.lat_deg, centre.lon_deg, d_m / 1000.0, az_deg, lat, lon)) continue;
                if (!GeoToPicture(picture, lon, lat, x, y)) continue;
                const int left = pictures::RoundPixel(x - w / 2.0), top = pictures::RoundPixel(y - h / 2.0);
                if (!has(request.options, RingOption::Transparent))
                    painter.fillRect(QRect(left, top, w + 1, h + 1), QColor::fromRgb(ring));
                painter.setPen(QColor::fromRgb(text));
                painter.drawText(QPoint(left, top + metrics.ascent()), label);
            }
        }
        if (!goOn()) return RingOutcome::Stopped;
    }
    return RingOutcome::Drawn;
}

std::vector<RingCentre> RingCentres(int currentUnit, const std::vector<RingUnit>& units, double cursorLon_deg,
                                    double cursorLat_deg, std::int32_t cursorColour, bool transparentLabels) {
    auto unitCentre = [&](const RingUnit& u) {
        // Transparent labels have no box behind them, so their text takes the ring's colour
        // instead of the foreground colour that goes on a filled box.
        return RingCentre{u.lon_deg, u.lat_deg, u.backColour, transparentLabels ? u.backColour : u.foreColour};
    };
    std::vector<RingCentre> out;
    const int count = int(units.size());
    // Units count from 1, so unit 1 is units[0].
    if (currentUnit > 0 && currentUnit <= count) {
        out.push_back(unitCentre(units[std::size_t(currentUnit - 1)]));
    } else if (currentUnit == -1) {
        // With no unit ticked the result is empty; the cursor does not step in.
        for (const RingUnit& u : units)
            if (u.ticked) out.push_back(unitCentre(u));
    } else {
        out.push_back(RingCentre{cursorLon_deg, cursorLat_deg, cursorColour, ContrastColour(cursorColour)});
    }
    return out;
}

} // namespace overlays
