#pragma once
// Where a position shows on a 3D view: the terrain views' own projection,
// which the cursor read-out and the unit markers both take as a hook. Kept
// apart from CursorReadout.h so that the picture window's hooks
// (UnitOverlayHooks.h) need not include the read-out, which itself works
// on picture windows.
#include <functional>

class frmPic;

// Projection of a position onto a 3D view; false when the point is not in
// view.
using Project3DFunction =
    std::function<bool(const frmPic& view, float lon_deg, float lat_deg, float elevation_m, float& x, float& y)>;
