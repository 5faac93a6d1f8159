#pragma once
// The list of open picture windows: each picture window enters it when it is
// made and leaves it when it closes; other windows never do. Finding and
// creating picture windows is in pictures/PictureWindows.h.
#include <vector>

class frmPic;

namespace pictures {

// The open picture windows, first made first.
std::vector<frmPic*> PictureWindows();

namespace detail {
void RegisterPictureWindow(frmPic* window);
void UnregisterPictureWindow(frmPic* window);
} // namespace detail

} // namespace pictures
