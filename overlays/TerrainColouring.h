#pragma once
// The terrain colourings of the Edit menu as long tasks on the 2D map
// picture of the current map: elevation bands, flooding from the cursor,
// custom contours and relief shadows. Each reads the picture once into a
// pixel array, works on it in memory, writes it back once and ends with the
// keep-or-undo step; a stop leaves the picture as it was and asks nothing.
#include <QString>

#include <cstdint>

namespace overlays {

// The band minimum..maximum (m, both included) in the colour (red in the low
// byte) on CurrentPicture, which FindSource2DPicture has set; solid or as a
// tint by the "Solid" bit of the network's coverage settings. Only the part of
// a visible selection on the grid is painted.
void DrawStrata(float minimum_m, float maximum_m, std::int32_t colour);

// Floods from the cursor's cell (clamped into the grid) on the map picture
// it finds: up to height_m above the cursor's elevation, or with a negative
// height only the cells at the cursor's elevation. Cells where the map holds
// no ground (voids, cells filled for want of a source) are never flooded; on
// such a cell the flood is refused with NoGroundToFloodText.
void DrawFlood(std::int32_t colour, float height_m);
QString NoGroundToFloodText();

// Contours every interval_m metres in the colour, blended by mean (add) or
// product, on CurrentPicture (or its visible selection), between cells that
// hold ground only (no ring round a void). The interval must be
// a finite number above 0; any other ends the task without drawing.
void DrawContours(float interval_m, std::int32_t colour, bool add);

// Shadows of the relief for the light of the picture (its `light` azimuth)
// at the elevation angle, darkened by the reduction (percent), on the map
// picture it finds.
void ShadePicture(double elevation_deg, double reduction_pct);

} // namespace overlays
