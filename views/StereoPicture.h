#pragma once
// The red/cyan stereo picture of the whole map seen from above, in a new
// picture window, and the stereo cursor on such pictures.
class frmPic;

namespace views {

// Draws the stereo picture of the current map (computation library top3d)
// from its 2D map picture into a new picture window, as long task 12.
// Returns the new window, nullptr when there was no 2D map picture or the
// library could not be reached (the task is ended either way).
frmPic* DrawStereoPicture();

// Moves the stereo cursor (stereoMarker()) and shows it on a stereo picture;
// on any other picture it hides the cursor's squares.
void UpdateStereoMarker(frmPic* window, float x, float y, float depthStep, bool relative);

} // namespace views
