#pragma once
// Edit > Rotate/Stretch, Fit to a window, Projection and Orthorectify: each
// makes one new picture window from the active picture window and fills it
// through WarpPictureInto (mode Copy, contrast and brightness 1.0), kept in
// the new picture without asking and marked modified. The source picture
// stays as it was. A result larger than a picture can be is refused with a
// message giving its size, before any window opens; pictures of the wrong
// kind are passed over without a message.
#include <QString>

namespace pictures {

// Turns the active picture clockwise by angle_deg and multiplies its size in
// pixels by `stretch` (Pictype 0, 1 or 2). An uncalibrated picture is turned
// through a unit square and it, and the new picture, stay uncalibrated.
void RotateStretchPicture(float angle_deg, float stretch);

// RotateStretchPicture(0, the factor that fits the picture into its window).
void FitPictureToWindow();

// The active picture (Pictype 1 or 2, calibrated, at most 180 degrees of
// longitude) with meridians converging toward the pole: a calibrated
// quadrilateral whose polar edge is the wider.
void ProjectPicture();

// The active calibrated quadrilateral (Pictype 2, at most 180 degrees of
// longitude) as a north-up picture with square ground pixels at its mean
// latitude; its Source gets " (Orthorectified)".
void OrthorectifyPicture();

} // namespace pictures
