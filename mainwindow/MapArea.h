#pragma once
// The part of the main window a new map picture may fill: its width beside
// the toolbar strip and status panel, its height above the status panel, less
// the margins of a picture window's frame.
#include <QSize>

class frmMain;

namespace mainwindow {

// Usable size in pixels, at least 400 x 200.
QSize MapAreaPixels(const frmMain& main);

} // namespace mainwindow
