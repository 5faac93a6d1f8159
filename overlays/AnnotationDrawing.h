#pragma once
// The picture annotations as commands: range rings, latitude-longitude,
// locator and UTM grids, corner coordinates and the distance scale, each
// drawn on a picture window's drawing layer and ended by the keep-or-undo
// question. The geometry lives in RangeRings.h, CoordinateGrid.h, UtmGrid.h
// and CornerAnnotations.h; here are the task, the centres from the network
// and the messages.
#include <cstdint>

class frmPic;
class QFont;

namespace overlays {

// The small font of ring, grid, corner and scale labels.
QFont AnnotationFont();

// Rings around the centre CurrentUnit names (0 the cursor, n unit n, -1 every
// ticked unit) on a map (Pictype 1) or calibrated (2) picture, as task 1,
// asking "Keep rings in picture ?". step and maximum are in the unit of
// measure (1..5); maximum 0 reaches the picture's extent.
void DrawRings(frmPic* window, int unitIndex, float step, int options, std::int32_t colour, float maximum);

// A latitude-longitude (choice 0..5) or locator (6) grid, keep "grid".
void DrawCoordinateGrid(frmPic* window, int choice, std::int32_t colour, int options);

// The UTM grid (option 0..3, "Other" metres for 3), keep "UTM grid".
void DrawUtmGrid(frmPic* window, int option, std::int32_t colour, float other_m);

// Edit > Corners coordinates on the window (the main window's active child).
void DrawCornerCoordinates(frmPic* window);

// Edit > Distance scale: corner 0 bottom right, 1 bottom left, 2 top right,
// 3 top left.
void DrawDistanceScale(frmPic* window, int corner);

} // namespace overlays
