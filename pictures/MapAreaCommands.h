#pragma once
// Edit > Fit map to picture/selection (F9), View > Find peak elevation
// (Ctrl+F) and Find lowest elevation, and the ground area of a picture: the
// window side of MapAreaFromPicture.h. Only picture windows of Pictype 1 or 2
// are served; other windows are passed over.
class QWidget;
class frmPic;

namespace pictures {

// Puts the centre, the size in pixels and the north-south size of the
// selection (or of the whole picture) into the map properties dialog and
// shows it over `owner`; nothing when the area has no north-south extent.
void FixMapFromSelection(QWidget* window, QWidget* owner);

// Moves the cursor to the highest (lowest) cell of the current map under the
// selection (or the whole picture): among equal cells the westernmost, then
// the southernmost. When no map lies under it, the cursor stays and a
// message says so. True when the cursor moved.
bool FindPeakElevation(QWidget* window, bool lowest);

// The ground area the picture shows, km2 (0 for a picture that cannot be placed).
double GetPictureArea(const frmPic& window);

} // namespace pictures
