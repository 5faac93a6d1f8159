#pragma once
// The results of a route job drawn without a window: the strip chart of the
// relative level along the route, and the route on the map picture in the
// network's link quality colours with its outline, waypoint circles and the
// centre's antenna pattern.
//
// Chart coordinates: one unit per route point, point i (1-based) at x = i;
// the level axis runs from +72 dB at the top to -32 dB at the bottom; a left
// margin of m units leaves room for the dB labels. The window converts its
// mouse positions with the same scale (RouteChartScale).
#include "coordinates/GeoTransforms.h"
#include "coverage/RouteCoverage.h"
#include "network/NetworkModel.h"

#include <QImage>
#include <QPointF>
#include <QRgb>
#include <QString>

#include <vector>

class QFontMetricsF;

namespace coverage {

// The two link quality thresholds of the network style, dB over the
// receiver threshold (175 and 181 give -3 and +3).
struct RouteThresholds {
    double yellow_dB = -3;
    double green_dB = 3;
};
RouteThresholds RouteThresholdsOf(const network::NetworkStyle& style);

enum class RouteQuality { Red, Yellow, Green };
RouteQuality RouteQualityOf(double relLevel_dB, const RouteThresholds& t);
QRgb RouteQualityColour(RouteQuality quality);

inline constexpr double kChartTop_dB = 72;
inline constexpr double kChartBottom_dB = -32;
// The widest dB label; the chart's left margin is its width.
inline constexpr const char* kChartMarginText = " -80dB";

// The chart's scale: chart coordinates to pixels of an image.
struct RouteChartScale {
    double left = 0, top = kChartTop_dB, right = 1, bottom = kChartBottom_dB;
    int width_px = 1, height_px = 1;

    QPointF toPixel(double x, double y) const;
    double xOfPixel(double px) const;
};
// The scale for `pointCount` points on an image of the given size, with the
// margin measured in the font: m = the text's width in units of the scale
// (1, 72)-(n + 1, -32), rounded up; the scale is then
// (-m, 72)-(n + 1, -32).
RouteChartScale MakeRouteChartScale(int pointCount, int width_px, int height_px, const QFontMetricsF& font);

// The vertical scale of the ground curve: hidden when no point lies above
// -500 m; else from lo - 10 to max(hi, lo + 50) + 10.
struct RouteGroundScale {
    bool shown = false;
    double top_m = 0, bottom_m = 0;
};
RouteGroundScale RouteGroundScaleOf(const std::vector<RoutePoint>& points);

// What the drawing takes from the route window.
struct RouteDrawOptions {
    bool blackOutline = false;
    bool showWaypoints = false;
    bool showElevation = false;
    bool drawPattern = false;          // the centre's pattern on the map
    QString patternFile;               // "" or "omni.ant": isotropic
    float antennaAzimuth_deg = 0;
    RouteThresholds thresholds;
};

// The chart: grey background, grid with labels, 0 dB line, ground curve,
// the level curve with its breaks at the thresholds. Only points that lie
// on `picture` are drawn in the level curve, as on the map.
void DrawRouteChart(QImage& chart, const RouteChartScale& scale, const std::vector<RoutePoint>& points,
                    const PictureGeoRef& picture, const RouteDrawOptions& options);

// The route on the map image (its drawing layer): outline, coloured route,
// waypoints and the centre's pattern around `centre_px` (drawn also when
// the centre lies off the picture).
void DrawRouteOnMap(QImage& map, const PictureGeoRef& picture, const std::vector<RoutePoint>& points,
                    QPointF centre_px, const RouteDrawOptions& options);

// The radius in pixels of the centre pattern toward a gain: max(0, 3 g + 60).
double RoutePatternRadius_px(double gain_dB);

} // namespace coverage
