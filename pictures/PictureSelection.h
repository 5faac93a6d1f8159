#pragma once
// The selection of a picture and what it measures, apart from any window: the
// rubber band between the anchor and the moving corner, the great-circle
// distance and azimuth between its ends, the read-out text, and the
// rectangle a "zoom" picture copies from the selection.
#include <QString>

#include <cstdint>

namespace pictures {

// The rubber band shows once the mouse is this far from the anchor.
inline constexpr int kBandMinDx_px = 4;
inline constexpr int kBandMinDy_px = 6;

struct SelectionBand {
    bool shown = false;
    int left = 0, top = 0, width = 0, height = 0;
};
// The rectangle between the anchor (x0, y0) and the moving corner (x1, y1);
// not shown while the corner is within 3 pixels across and 5 down or up.
SelectionBand BandBetween(int x0, int y0, int x1, int y1);

// The moving corner under the mouse, clamped to 0..scale (one beyond the
// last pixel index) and rounded to whole pixels.
int ClampBandCoordinate(double mouse_px, int scale_px);

struct GreatCircle {
    double angle_rad = 0;      // central angle
    double azimuth_deg = 0;    // from A toward B, compass degrees; 0 when angle is 0
};
// Central angle and azimuth on the sphere from A to B (degrees).
GreatCircle GreatCircleBetween(double lonA_deg, double latA_deg, double lonB_deg, double latB_deg);

// " Selection W=.. H=.." and, when both ends have positions apart, " D=..km Az=..°".
QString SelectionText(int width_px, int height_px, bool measured, const GreatCircle& arc);

// Radius of the measuring read-out, km.
inline constexpr double kMeasureEarthRadius_km = 6367.0;

struct PixelRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};
// The selection enlarged about its centre to the shape of the target
// (targetW x targetH pixels); never shrunk.
PixelRect ZoomSourceRect(const PixelRect& selection, int targetW_px, int targetH_px);

// The one ticked unit: its index when exactly one unit of 1..count has bit 0
// of its coverage option value set, else 0.
template <class BitsOf>
std::int16_t ScanSingleSelectedUnit(int count, BitsOf bitsOf);
bool SelectionBitSet(float coverageBits);

// Left edge of a unit's tool-tip on a picture `scaleWidth` wide: at 10 when
// the unit's label lies in the right half, else 10 pixels from the right edge
// (never left of 0).
int ToolTipLeft(int labelLeft_px, int scaleWidth_px, int tipWidth_px);

template <class BitsOf>
std::int16_t ScanSingleSelectedUnit(int count, BitsOf bitsOf) {
    std::int16_t found = 0;
    for (int u = 1; u <= count; ++u) {
        if (!SelectionBitSet(bitsOf(u))) continue;
        if (found != 0) return 0;
        found = static_cast<std::int16_t>(u);
    }
    return found;
}

} // namespace pictures
