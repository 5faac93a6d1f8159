#include "pictures/PictureSelection.h"

#include "coordinates/SphereGeometry.h"
#include "core/ArgText.h"
#include "core/Language.h"
#include "core/NumberText.h"

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {
constexpr double kDegToRad = 0.017453292519943278;
} // namespace

SelectionBand BandBetween(int x0, int y0, int x1, int y1) {
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    SelectionBand band;
    if (std::abs(dx) < kBandMinDx_px && std::abs(dy) < kBandMinDy_px) return band;
    band.shown = true;
    band.left = dx < 1 ? x1 : x0;
    band.top = dy < 1 ? y1 : y0;
    band.width = std::abs(dx);
    band.height = std::abs(dy);
    return band;
}

int ClampBandCoordinate(double mouse_px, int scale_px) {
    if (!std::isfinite(mouse_px)) return 0;
    const double clamped = std::clamp(mouse_px, 0.0, double(std::max(0, scale_px)));
    return static_cast<int>(std::nearbyint(clamped));
}

GreatCircle GreatCircleBetween(double lonA_deg, double latA_deg, double lonB_deg, double latB_deg) {
    const double latA = latA_deg * kDegToRad, latB = latB_deg * kDegToRad;
    const double dLon = (lonA_deg - lonB_deg) * kDegToRad;
    const double dLat = (latA_deg - latB_deg) * kDegToRad;
    // Haversine form of the central angle
    const double s = std::pow(std::sin(dLon / 2), 2) * std::cos(latA) * std::cos(latB) +
                     std::pow(std::sin(dLat / 2), 2);
    GreatCircle arc;
    arc.angle_rad = 2 * ArcSin(std::sqrt(std::max(0.0, s)));
    if (!(arc.angle_rad > 0)) return arc;
    // Spherical law of cosines for the bearing, split into north and east parts
    const double colatA = (90 - latA_deg) * kDegToRad, colatB = (90 - latB_deg) * kDegToRad;
    const double d = arc.angle_rad;
    const double north = (std::cos(colatB) - std::cos(colatA) * std::cos(d)) / std::sin(colatA) / std::sin(d);
    const double east = std::sin(colatB) / std::sin(d) * std::sin((lonB_deg - lonA_deg) * kDegToRad);
    arc.azimuth_deg = Atan2Deg(north, east);
    return arc;
}

QString SelectionText(int width_px, int height_px, bool measured, const GreatCircle& arc) {
    QString text = QStringLiteral(" Selection W=%1 H=%2").arg(ArgText(width_px), ArgText(height_px));
    if (measured && arc.angle_rad > 0)
        text += QStringLiteral(" D=") + FormatSigned(kMeasureEarthRadius_km * arc.angle_rad, QStringLiteral("0.000km")) +
                QStringLiteral(" Az=") + FormatSigned(arc.azimuth_deg, QStringLiteral("0.0")) + DegreeSign();
    return text;
}

PixelRect ZoomSourceRect(const PixelRect& selection, int targetW_px, int targetH_px) {
    PixelRect r = selection;
    if (r.width <= 0 || r.height <= 0 || targetW_px <= 0 || targetH_px <= 0) return r;
    if (double(r.height) / r.width > double(targetH_px) / targetW_px) {
        const int cx = int(std::nearbyint(r.left + r.width / 2.0));
        r.width = int(std::nearbyint(double(targetW_px) * r.height / targetH_px));
        r.left = int(std::nearbyint(cx - r.width / 2.0));
    } else {
        const int cy = int(std::nearbyint(r.top + r.height / 2.0));
        r.height = int(std::nearbyint(double(targetH_px) * r.width / targetW_px));
        r.top = int(std::nearbyint(cy - r.height / 2.0));
    }
    return r;
}

bool SelectionBitSet(float coverageBits) {
    const double whole = std::nearbyint(double(coverageBits));
    return std::isfinite(whole) && std::fmod(whole, 2.0) != 0;
}

int ToolTipLeft(int labelLeft_px, int scaleWidth_px, int tipWidth_px) {
    constexpr int kMargin_px = 10;
    if (labelLeft_px > scaleWidth_px / 2.0) return kMargin_px;
    return std::max(0, scaleWidth_px - tipWidth_px - kMargin_px);
}

} // namespace pictures
