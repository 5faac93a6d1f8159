#pragma once
// The part of the main window a new map picture may fill: its width beside
// the toolbar strip and status panel, its height above the status panel, less
// the margins of a picture window's frame.
#include <QSize>

class QWidget;

namespace mainwindow {

// Usable size in pixels, at least 400 x 200, for the main window `main` with
// its toolbar strip and status panel.
QSize MapAreaPixels(const QWidget& main, const QWidget& toolbarStrip, const QWidget& statusPanel);

} // namespace mainwindow
