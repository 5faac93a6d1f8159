#pragma once
// Warping one picture window into another.
//
// WarpPictureInto redraws the kept image of a geo-referenced picture window
// (the source) into another (the destination) so that every place lands where
// the destination's own corners put it. Callers:
//   - the merge dialog, source "Another picture": the chosen picture into the
//     target picture with the dialog's mode and its contrast and brightness;
//   - the commands that make a new picture from a picture (rotate and
//     stretch, fit to a window, projection, orthorectify): the picture they
//     started from into their new, empty window, mode Copy, after setting
//     pictures::state().SilentKeep.
//
// What happens, in order:
//   1. pictures::state().TargetPictureBox := the destination's Picture1.
//   2. Long task 10 ("Merging pictures...", BeginTask(Task::MergePictures))
//      with the destination's height as the progress bar's full scale. As for
//      every task, the overlays and unkept drawings of the picture windows are
//      cleared; the source's unkept drawings and unit markers are put back
//      when the task ends, since only its kept image is read.
//   3. The destination's unkept drawings are cleared; its kept image stays.
//   4. The centres of the destination's four corner pixels are carried into
//      the source's pixels (GeoToPicture, whole pixels; corners off the source
//      keep their positions) and the source's quadrilateral is resampled
//      (bilinear) onto the whole destination by the computation library's
//      mergemultiply (MergePicturesDll): every destination pixel whose place
//      lies inside the source takes the source there, combined with its own
//      colour by `mode`; every other pixel keeps its colour. Copy with
//      contrast and brightness 1.0 gives the source's pixels unchanged.
//   5. The keep-or-undo step "Keep merged picture in picture ?"
//      (KeepPictureChange): asked, or kept without asking when SilentKeep is
//      set. Kept in the picture, the destination is marked modified
//      (PicIsNew).
//   6. EndTask: "Completed.", or "Stopped by user." after Stop.
//
// Neither window's corners nor Pictype change. Both should be Pictype 1 or 2;
// nothing here tests it (another type places no corner and the destination
// keeps its colours). The source is never changed.
#include "coordinates/GeoTransforms.h"
#include "pictures/MergePixels.h"   // MergeMode

#include <cstdint>

class frmPic;

namespace pictures {

// source, destination  the two picture windows (nothing happens when either
//                      is missing or both are the same window);
// mode                 MergeMode: 0 Copy, 1 Add (average), 2 Multiply,
//                      3 Bitwise (AND); any other value copies;
// useMergeSettings     true: contrast and brightness are the merge dialog's
//                      (programSettings().imagery.MergeContrast and
//                      MergeBrightness); false: 1.0 and 1.0.
void WarpPictureInto(frmPic* source, frmPic* destination, std::int16_t mode, bool useMergeSettings);

namespace detail {
// WarpPictureInto with the two geo-references given instead of the windows'
// own: an uncalibrated picture is turned through a unit square that it never
// receives.
void WarpPictureInto(frmPic* source, const PictureGeoRef& sourceGeo, frmPic* destination,
                     const PictureGeoRef& destinationGeo, std::int16_t mode, float contrast, float brightness);
} // namespace detail

} // namespace pictures
