#pragma once
// The units of the network on the map pictures: every enabled unit shows as
// its icon (or a small cross) with its name label under it, once as live
// items of the picture window (Image1(i), Label4(i): the user clicks and
// drags them) and, in the painting modes, as a copy painted on the picture's
// drawing layer exactly under those items. The rules live in
// UnitMarkerRules.h; ClearMapOverlays (MapOverlays.h) hides the markers.
#include <cstdint>

class PictureBox;

namespace overlays {

// Places, styles, shows or hides the markers of one unit (an index of the
// unit table) or of every unit (any other value, 0 by convention) on every
// map picture. mode: UnitDrawMode (UnitMarkerRules.h) 0 paint, 1 clear the
// drawing layers and paint, 2 trace dot only, 3 move only.
void DrawUnits(int unit, int mode);

// Moves the current unit (CurrentUnit) to the position (degrees, east and
// north positive) and gives it the ground elevation there: from the
// elevation files when SRTMuse is not 0, else from the map in memory; 0 m
// where neither answers. Then redraws its markers (mode 1), marks the
// positions changed and, while the UDP position channel is on (GPSstatus
// bit 0x10), sends the new position. A position CheckUnitPosition refuses
// moves nothing (false); a ground elevation it refuses (a void in a tile)
// is stored as 0 m, unknown.
bool SetUnitPosition(float lon_deg, float lat_deg);

// The ground elevation SetUnitPosition gives a unit at this position, m.
float UnitGroundElevation(float lon_deg, float lat_deg);

// GPSstatus bit: positions are sent and received on the UDP channel.
inline constexpr std::int32_t kGpsMulticastBit = 0x10;

// One line on the picture box's drawing layer with its current pen (width,
// style) in the given colour (red in the low byte); the pen's own colour is
// left as it was. Coordinates are pixels, rounded halves to even; the end
// pixel is not set (GdiLine.h).
void DrawLineGdi(PictureBox* picture, double x1, double y1, double x2, double y2, std::int32_t colour);

} // namespace overlays
