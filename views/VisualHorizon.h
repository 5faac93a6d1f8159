#pragma once
// The visual horizon: for every whole degree of azimuth 0..360, the
// elevation angle of the highest terrain line seen from the observer's eye,
// and the farthest point along the azimuth where a target at the target
// height above the terrain top would still be seen. The terrain is the one
// visual coverage looks over (LineOfSight.h), sampled every half cell out to
// the farthest grid corner.
//
// Also: the scale of the plot, the plot itself (drawn into an image), the
// read-out of one azimuth and the exported table.
#include "terrain/MapRecords.h"

#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace views {

inline constexpr int kHorizonLastAzimuth = 360;
inline constexpr int kHorizonAzimuths = kHorizonLastAzimuth + 1;
// The angle of an azimuth along which no sample lies on the map.
inline constexpr float kNoHorizonAngle_deg = -90;

struct HorizonInput {
    int c0 = 0, r0 = 0;          // observer's grid cell (column, row from the south edge)
    int lastColumn = 0;          // W
    int lastRow = 0;             // H
    float mapSize_km = 0;        // north-south extent of the H cells
    float eye_m = 0;             // h0: ground elevation + sensor height
    float observerGround_m = 0;  // where a bridge across cells without data starts
    float targetH_m = 2;         // above the terrain top
    terrain::MapCorners corners; // of the map, for the horizon points
};

template <class T>
using PerAzimuth = std::array<T, kHorizonAzimuths>;

struct VisualHorizon {
    PerAzimuth<float> angle_deg{};     // HorizonAngle
    PerAzimuth<float> lon_deg{};       // HorizonLon
    PerAzimuth<float> lat_deg{};       // HorizonLat
    PerAzimuth<float> distance_m{};    // HorizonDistance
    PerAzimuth<bool> hasPoint{};       // a horizon point was found
    float maxAngle_deg = -1e29f;
    float minAngle_deg = 1e29f;
    // TheoreticalHorizon: the dip of the sea-level horizon; none for an eye
    // below sea level.
    std::optional<double> dip_deg;
};

// Every azimuth computed afresh: nothing of an earlier draw is kept.
VisualHorizon ComputeVisualHorizon(const HorizonInput& in);

struct HorizonScale {
    double min_deg = 0, max_deg = 0, range_deg = 1;
};
// The automatic scale: whole degrees, a range of a multiple of 10 up to 90
// around the data and the theoretical horizon.
HorizonScale AutomaticHorizonScale(const VisualHorizon& h);
// The manual scale from the two boxes; a box that is not a number leaves the
// data's own minimum or maximum in its place.
HorizonScale ManualHorizonScale(const VisualHorizon& h, std::optional<double> min_deg,
                                std::optional<double> max_deg);

// The plot's frame: azimuth 0 at x 84, the top edge at y 20, 360 by 200 pixels.
inline constexpr int kPlotOriginX = 84;
inline constexpr int kPlotOriginY = 20;
inline constexpr int kPlotHeight_px = 200;
inline constexpr int kPlotImageWidth = 520;
inline constexpr int kPlotImageHeight = 262;
int PlotY(const HorizonScale& s, double angle_deg);

// The text at the top of the plot when map boundaries lie below the
// theoretical horizon.
QString BelowTheoreticalText();
// Azimuths drawn as red points on the theoretical horizon.
bool BelowTheoretical(const VisualHorizon& h, int azimuth);

// Draws the grid, labels, title, the red points and the horizon curve on the
// image (its background already filled).
void PaintHorizonPlot(QImage& image, const VisualHorizon& h, const HorizonScale& s);

// The angle the read-out and the export show: the horizon angle, not below
// the theoretical horizon.
double ShownHorizonAngle(const VisualHorizon& h, int azimuth);
// " Azimuth = ...  Elevation angle at horizon = ...  Distance = ... km".
QString HorizonReadout(const VisualHorizon& h, int azimuth);

struct HorizonObserver {
    QString name;            // the unit's name or "Cursor", as drawn
    float lon_deg = 0, lat_deg = 0, ground_m = 0;
    float sensorH_m = 0, targetH_m = 0;
};
// The map elevation (no clutter) at a position; nothing off the map.
using ElevationLookup = std::function<std::optional<float>(float lon_deg, float lat_deg)>;

// The exported table: 3 heading lines and one row per azimuth 0..359, TAB
// between fields, CR LF after every line.
QString HorizonExportText(const HorizonObserver& o, const VisualHorizon& h, const ElevationLookup& elevationAt);

} // namespace views
