#pragma once
// Drawing a 3D picture into a picture window: a new window ("Pic3D" + count)
// or the 3D picture whose properties are being edited. The window keeps the
// view it was drawn with, so that overlays and the cursor read-out can place
// points on it later.
#include <QPointer>
#include <cstdint>

class frmPic;

namespace views {

struct Picture3DState {
    // True: the next Draw3DPicture makes a new window; false: it redraws
    // EditedPicture. Set by whoever opens the properties dialog.
    bool New3DPictureFlag = true;
    QPointer<frmPic> EditedPicture;
    // 3D pictures made since start-up; numbers the new windows.
    std::int16_t Pic3DCounter = 0;
};
Picture3DState& picture3DState();

// Draws the map in memory as a 3D picture with View3DParameters, as long task
// 7, textured from CurrentPicture (the 2D map picture FindSource2DPicture
// found). A source picture that cannot be read ends the task with "No valid
// 2D source picture" in the status line. Returns the window drawn into
// (nullptr when none could be made).
frmPic* Draw3DPicture();

} // namespace views
