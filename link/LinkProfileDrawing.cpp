// DrawLinkProfileImage: the link computed over its profile and drawn as a
// side view; the scale functions of the drawing.
//
// Sources:
//  [K]  effective earth radius factor from the surface refractivity N:
//       k = 1 / (1 - 0.04665 exp(N / 179.3)) (the exponential reference
//       atmosphere; N = 301 gives k = 4/3). Bulge at distances d1, d2 (km)
//       from the ends: d1 d2 / (12.75 k) m.
//  [F]  radius of the first Fresnel zone, F1 = sqrt(lambda d1 d2 / D), here
//       F1 (m) = sqrt(f (1 - f) D / F) / 0.001827906 with D in km, F in MHz
//       and f the fraction of the path; zone k has sqrt(k) F1.
#include "link/LinkProfileDrawing.h"

#include "antenna/AntennaAiming.h"
#include "core/FixElevThreshold.h"
#include "core/ProgramSettings.h"
#include "core/ValueHelpers.h"
#include "link/LinkLine.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "link/ProfileElevationAngle.h"
#include "network/NetworkModel.h"
#include "pictures/GdiLine.h"
#include "overlays/LinkClasses.h"
#include "terrain/LandCover.h"
#include "terrain/MapState.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPoint>

#include <algorithm>
#include <array>
#include <cmath>

namespace radiolink {

using vltdlx32::getField;
using vltdlx32::setField;
namespace field = vltdlx32::field;

namespace {

// Refractivity of a link without a common net: k = 4/3 [K].
constexpr double kStandardRefractivity_N = 301;
// [K]
constexpr double kRefractivityFactor = 0.04665;
constexpr double kRefractivityScale_N = 179.3;
constexpr double kBulgeDivisor = 12.75;
// [F]
constexpr double kFresnelConstant = 0.001827906;
constexpr int kFresnelZones = 3;

// The vertical scale: the lowest elevation at 98 % of the picture height,
// the highest 1/1.04 of the height above it; the horizontal scale leaves
// half a percent of the width on either side.
constexpr double kElevBase = 0.98;
constexpr double kElevSpan = 1.04;
constexpr double kDistSpan = 1.01;
constexpr double kDistMargin = 0.005;
// A path of less relief than this gets that much headroom, so that a flat
// path does not fill the picture.
constexpr float kFlatRelief_m = 50;
// Room above the highest point: the scale is stretched by this factor.
constexpr float kHeadroomStretch = 1.75f;

// Levels are compared as link matrix values: 50 + the level in dB.
constexpr double kLevelOffset = 50;

// Pen widths.
constexpr int kThinPen_px = 1;
constexpr int kMastPen_px = 2;

// A quadrilateral corner further off the picture than this is not drawn: an
// overflowed value, not a place on the picture.
constexpr int kFarOff_px = 1 << 20;

struct Scale {
    LinkProfileState s;
    double y(double e) const { return (kElevBase - (e - s.ElevMin) / (s.ElevMax - s.ElevMin) / kElevSpan) * s.PicHeight; }
    double x(double d) const {
        return ((d - s.DistMin) / (s.DistMax - s.DistMin) / kDistSpan + kDistMargin) * s.PicWidth;
    }
};

bool usable(const QPoint& p) {
    return std::abs(p.x()) < kFarOff_px && std::abs(p.y()) < kFarOff_px;
}

QPoint pixel(double x, double y) { return QPoint(pictures::RoundPixel(x), pictures::RoundPixel(y)); }

// A filled shape without outline; skipped when a corner is not a number or
// lies far off the picture.
void fillPolygon(QPainter& painter, const std::array<QPoint, 4>& corners, QRgb colour) {
    for (const QPoint& p : corners)
        if (!usable(p)) return;
    painter.setBrush(QColor(colour));
    painter.drawPolygon(corners.data(), int(corners.size()));
}

void line(QImage& image, QRgb colour, int width_px, pictures::GdiLineStyle style, double x1, double y1, double x2,
          double y2) {
    pictures::DrawGdiLine(image, pictures::GdiPen{colour, width_px, style}, x1, y1, x2, y2);
}

// Curvature term 1 / (12.75 k) of the refractivity [K], in m per km^2.
double bulgeFactor(double refractivity_N) {
    return (1 - kRefractivityFactor * std::exp(refractivity_N / kRefractivityScale_N)) / kBulgeDivisor;
}

} // namespace

QRgb LevelLineColour(double level_dB, const network::NetworkStyle& style) {
    const overlays::LinkStyle thresholds = overlays::LinkStyleOf(style);
    const double v = std::trunc(level_dB) + kLevelOffset;
    if (v >= thresholds.green) return kLevelGreen;
    if (v > thresholds.yellow) return kLevelYellow;
    return kLevelRed;
}

std::int16_t DrawLinkProfileImage(QImage& image, std::int16_t unitA, std::int16_t unitB, std::int16_t net) {
    LinkState& link = state();
    PathProfile& profile = link.pathProfile;
    PropagationRecord& record = link.propagationRecord;
    LinkSummary& summary = link.linkSummary;
    const bool withNet = net > 0;

    summary.WorstClearance = kNoClearance;
    summary.WorstClearanceDistance = 0;
    link.linkProfileState.WorstClearancePoint = -1;

    // The profile, with the units' own ground at its ends.
    const int n = BuildLinkProfile(unitA, unitB, net);
    if (n < 2) return std::int16_t(n);
    profile.pathLosses.fill(0);

    // The link: computed in the net, or only its geometry without one.
    if (withNet) {
        SetLinkParameters(unitA, unitB, net);
        ComputeLinkLoss(unitA, unitB, net, 0);
    } else {
        const LinkToolSettings& defaults = programSettings().link;
        setField(record, field::txHeight_m, double(defaults.Def_h1_m));
        setField(record, field::rxHeight_m, double(defaults.Def_h2_m));
        setField(record, field::refractivity_N, kStandardRefractivity_N);
    }

    // Antenna tops: ground plus height, or the height itself when it is an
    // elevation above sea level.
    const double txHeight_m = getField(record, field::txHeight_m);
    const double rxHeight_m = getField(record, field::rxHeight_m);
    const double groundA_m = profile.elevation_m(0);
    const double groundB_m = profile.elevation_m(n);
    const float threshold_m = FixElevThreshold();
    LinkProfileState& ps = link.linkProfileState;
    ps.TxTop = groundA_m + txHeight_m;
    ps.RxTop = groundB_m + rxHeight_m;
    if (threshold_m > 0) {
        if (float(txHeight_m) >= threshold_m) ps.TxTop = txHeight_m;
        if (float(rxHeight_m) >= threshold_m) ps.RxTop = rxHeight_m;
    }

    // Scales.
    ps.PicHeight = float(image.height());
    ps.PicWidth = float(image.width());
    ps.DistMin = 0;
    ps.DistMax = float(n);
    ps.ElevMin = float(MinVar(MinVar(groundA_m, groundB_m), double(summary.TerrainMinimum)));
    ps.ElevMax = float(MaxVar(MaxVar(ps.TxTop, ps.RxTop), double(summary.TerrainMaximum)));
    if (summary.TerrainMaximum - summary.TerrainMinimum < kFlatRelief_m) ps.ElevMax += kFlatRelief_m;
    const double distance_km = summary.Distance;
    // Z: the bulge term of the whole path, f (1 - f) Z at fraction f [K].
    const double bulgeZ_m = distance_km * distance_km * bulgeFactor(getField(record, field::refractivity_N));
    ps.ElevMax += float(bulgeZ_m / 4);   // the bulge at mid-path
    ps.ElevMax = ps.ElevMin + kHeadroomStretch * (ps.ElevMax - ps.ElevMin);
    const Scale scale{ps};
    auto X = [&scale](double d) { return scale.x(d); };
    auto Y = [&scale](double e) { return scale.y(e); };

    // Ground plus earth bulge of every point (clutter not included), and the
    // clutter height of the interior points.
    std::vector<double> bulge_m(std::size_t(n) + 1, 0.0), clutter_m(std::size_t(n) + 1, 0.0);
    std::vector<double> ground_m(std::size_t(n) + 1, 0.0);
    for (int i = 0; i <= n; ++i) {
        const double f = double(i) / n;
        bulge_m[i] = f * (1 - f) * bulgeZ_m;
        ground_m[i] = bulge_m[i] + profile.elevation_m(i);
        if (i > 0 && i < n) clutter_m[i] = terrain::GetLandHeight(profile.landCover(i));
        profile.drawingHeights[std::size_t(kFirstPointIndex + i)] = ground_m[i];
    }

    // Terrain bands and land-cover marks: filled shapes without outline,
    // corners on whole pixels.
    {
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        const double base = ps.ElevMin;
        for (int i = 1; i <= n; ++i) {
            const int p = i - 1;
            const double x0 = X(p), x1 = X(i);
            auto band = [&](double from0, double to0, double from1, double to1, QRgb colour) {
                fillPolygon(painter, {pixel(x0, Y(from0)), pixel(x0, Y(to0)), pixel(x1, Y(to1)), pixel(x1, Y(from1))},
                            colour);
            };
            band(base, base + bulge_m[p], base, base + bulge_m[i], kEarthColour);
            band(base + bulge_m[p], ground_m[p], base + bulge_m[i], ground_m[i], kGroundColour);
            band(ground_m[p], ground_m[p] + clutter_m[p], ground_m[i], ground_m[i] + clutter_m[i], kClutterColour);
            band(ground_m[p] + clutter_m[p], ps.ElevMax, ground_m[i] + clutter_m[i], ps.ElevMax, kSkyColour);
        }
        // Bridged ground: the ground band of every interval that touches a
        // point without data, hatched over a pale fill, and the legend word
        // under each stretch, on the earth near the picture's foot.
        const std::vector<BridgedStretch> stretches = LinkBridgedStretches();
        for (const BridgedStretch& stretch : stretches)
            for (int i = stretch.fromPoint + 1; i <= stretch.toPoint; ++i) {
                const int p = i - 1;
                const std::array<QPoint, 4> corners{pixel(X(p), Y(base + bulge_m[p])), pixel(X(p), Y(ground_m[p])),
                                                    pixel(X(i), Y(ground_m[i])), pixel(X(i), Y(base + bulge_m[i]))};
                fillPolygon(painter, corners, kBridgedGroundColour);
                bool usableCorners = true;
                for (const QPoint& c : corners) usableCorners = usableCorners && usable(c);
                if (!usableCorners) continue;
                painter.setBrush(QBrush(QColor(kBridgedHatchColour), Qt::BDiagPattern));
                painter.drawPolygon(corners.data(), int(corners.size()));
            }
        if (!stretches.empty()) {
            const QFontMetrics metrics(painter.font());
            const int width_px = metrics.horizontalAdvance(kBridgedGroundLegend);
            const double baseline = Y(base) - metrics.descent() - 2;
            for (const BridgedStretch& stretch : stretches) {
                const double middle = (X(stretch.fromPoint) + X(stretch.toPoint)) / 2;
                const double left = std::clamp(middle - width_px / 2.0, 1.0, MaxVar(1.0, ps.PicWidth - width_px - 1.0));
                const QRect box(pictures::RoundPixel(left) - 2, pictures::RoundPixel(baseline) - metrics.ascent() - 1,
                                width_px + 4, metrics.height() + 2);
                painter.fillRect(box, QColor(kBridgedGroundColour));
                painter.setPen(QColor(kBridgedHatchColour));
                painter.drawRect(box.adjusted(0, 0, -1, -1));
                painter.setPen(Qt::black);
                painter.drawText(QPointF(pictures::RoundPixel(left), pictures::RoundPixel(baseline)), kBridgedGroundLegend);
                painter.setPen(Qt::NoPen);
            }
        }
        if (terrain::state().UseLandCover) {
            for (int i = 1; i < n; ++i) {
                const double h = clutter_m[i];
                if (!(h > 0)) continue;
                const double g = ground_m[i];
                const double w = MaxVar(2.0, MinVar(X(i + 0.5) - X(i - 0.5), (Y(g) - Y(g + h)) / 3) / 2);
                const QRgb colour = pictures::RgbOfProgramColour(terrain::GetLandCoverColor(profile.landCover(i)));
                fillPolygon(painter,
                            {pixel(X(i), Y(g)), pixel(X(i) - w, Y(g + h / 2)), pixel(X(i), Y(g + h)),
                             pixel(X(i) + w, Y(g + h / 2))},
                            colour);
            }
        }
    }

    // Fresnel zones around the direct ray, and the worst clearance of the
    // path's interior points [F]. Clutter is not part of the clearance.
    using pictures::GdiLineStyle;
    if (withNet) {
        const double frequency_MHz = getField(record, field::frequency_MHz);
        double beamBefore = ps.TxTop;
        std::array<double, kFresnelZones> zoneBefore{};
        for (int i = 1; i <= n; ++i) {
            const double f = double(i) / n;
            const double f1_m = std::sqrt(f * (1 - f) * distance_km / frequency_MHz) / kFresnelConstant;
            const double beam = (1 - f) * ps.TxTop + f * ps.RxTop;
            for (int k = 0; k < kFresnelZones; ++k) {
                const double zone_m = f1_m * std::sqrt(double(k + 1));
                line(image, kFresnelColour, kThinPen_px, GdiLineStyle::Solid, X(i - 1), Y(beamBefore - zoneBefore[k]),
                     X(i), Y(beam - zone_m));
                line(image, kFresnelColour, kThinPen_px, GdiLineStyle::Solid, X(i - 1), Y(beamBefore + zoneBefore[k]),
                     X(i), Y(beam + zone_m));
                zoneBefore[k] = zone_m;
            }
            beamBefore = beam;
            if (i < n) {
                const double ratio = (beam - ground_m[i]) / f1_m;
                if (ratio < summary.WorstClearance) {
                    summary.WorstClearance = float(ratio);
                    summary.WorstClearanceDistance = float(f * distance_km);
                    link.linkProfileState.WorstClearancePoint = i;
                }
            }
        }
    }

    // Masts and the level B's receiver would get at each point.
    line(image, kMastColour, kMastPen_px, GdiLineStyle::Solid, X(0), Y(ps.TxTop), X(0), Y(groundA_m));
    std::vector<QRgb> colour(std::size_t(n) + 1, kLevelNotComputed);
    std::vector<double> levelY(std::size_t(n) + 1, 0.0);
    double penX = X(0), penY = Y(groundA_m);
    for (int i = 1; i <= n; ++i) {
        if (withNet) {
            const double level_dB =
                summary.NominalGainForward +
                coverage::GetUnitAntennaGain(net, unitA, float(summary.ForwardAzimuth),
                                             float(GetProfileElevationAngle(std::int16_t(i), false))) +
                coverage::GetUnitAntennaGain(net, unitB, float(summary.ReverseAzimuth),
                                             float(GetProfileElevationAngle(std::int16_t(i), true))) -
                profile.pathLoss_dB(i);
            colour[i] = LevelLineColour(level_dB, network::state().style);
        }
        levelY[i] = Y(ground_m[i]) + 1;
        if (i > 1) {
            const double midX = X(i - 0.5), midY = (levelY[i - 1] + levelY[i]) / 2;
            line(image, colour[i - 1], kMastPen_px, GdiLineStyle::Solid, penX, penY, midX, midY);
            penX = midX;
            penY = midY;
        }
        line(image, colour[i], kMastPen_px, GdiLineStyle::Solid, penX, penY, X(i), levelY[i]);
        penX = X(i);
        penY = levelY[i];
    }
    line(image, kMastColour, kMastPen_px, GdiLineStyle::Solid, X(n), levelY[n], X(n), Y(ps.RxTop));
    const QRgb linkColour = colour[n];

    // Horizon rays of a path beyond line of sight: their slopes in the
    // drawing, where the terrain carries the bulge, meet at x km from A.
    auto twice = [&](auto&& draw) {
        draw(qRgb(0, 0, 0), GdiLineStyle::Solid);
        draw(linkColour, GdiLineStyle::Dotted);
    };
    if (withNet && getField(record, field::lineOfSight) == 0) {
        const double path_m = n * profile.spacing_m();
        const double curvature_perm = getField(record, field::earthCurvature_perm);
        const double a = getField(record, field::horizonAngleA_rad) + curvature_perm * path_m / 2;
        const double b = getField(record, field::horizonAngleB_rad) + curvature_perm * path_m / 2;
        if (std::fabs(a + b) > 0) {
            const double x_km = (ps.RxTop - ps.TxTop + b * path_m) / (a + b) / 1000;
            const double meetX = X(n * x_km / distance_km), meetY = Y(ps.TxTop + 1000 * a * x_km);
            twice([&](QRgb c, GdiLineStyle style) {
                line(image, c, kThinPen_px, style, X(0), Y(ps.TxTop), meetX, meetY);
                line(image, c, kThinPen_px, style, meetX, meetY, X(n), Y(ps.RxTop));
            });
        }
    }

    // The direct ray, there and back.
    line(image, qRgb(0, 0, 0), kThinPen_px, GdiLineStyle::Solid, X(n), Y(ps.RxTop), X(0), Y(ps.TxTop));
    line(image, linkColour, kThinPen_px, GdiLineStyle::Dotted, X(0), Y(ps.TxTop), X(n), Y(ps.RxTop));

    ShowLinkLine(unitA, unitB, linkColour);
    return std::int16_t(n);
}

std::vector<BridgedStretch> LinkBridgedStretches() {
    const LinkState& link = state();
    const int n = link.pathProfile.intervals();
    std::vector<BridgedStretch> stretches;
    // The ends carry the units' own ground, never a bridge.
    for (int i = 1; i < n; ++i) {
        if (!link.profileVoids.bridged(i)) continue;
        int last = i;
        while (last + 1 < n && link.profileVoids.bridged(last + 1)) ++last;
        stretches.push_back({i - 1, last + 1});
        i = last;
    }
    return stretches;
}

float ProfileElevToY(float elevation_m) { return float(Scale{state().linkProfileState}.y(elevation_m)); }

float ProfileDistToX(float point) { return float(Scale{state().linkProfileState}.x(point)); }

double ProfilePointAtX(double x_px) {
    const LinkProfileState& s = state().linkProfileState;
    if (!(s.PicWidth > 0)) return 0;
    return s.UserScaleLeft + x_px / s.PicWidth * s.UserScaleWidth;
}

} // namespace radiolink
