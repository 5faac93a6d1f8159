#pragma once
// What the picture windows take from subsystems that are being built
// alongside them (the world-map caption, the network file, the main window's
// read-out and child state, the unit table). Each entry is
// a function its owner sets once its own code exists; until then the picture
// windows use the fallback given here, which is what a fresh program without
// that subsystem would show.
#include <QSize>
#include <QString>
#include <functional>

class QMdiArea;
class QWidget;

namespace pictures {

struct NeighbourLinks {
    // Language layer: "World Map", the caption of the world-map window.
    std::function<QString()> worldMapCaption;
    // Network files: path of the current network file ("" when none).
    // Unset: the network state's own.
    std::function<QString()> projectFile;
    // Main window: its ChildState (window state the next picture window takes).
    std::function<int()> childState;
    std::function<void(int)> setChildState;
    // Main window: the window itself (owner of the picture dialogs), its
    // active child window, the document area that holds the picture windows,
    // and the size a new map picture may fill.
    std::function<QWidget*()> mainWindow;
    std::function<QWidget*()> activeChild;
    std::function<QMdiArea*()> documentArea;
    std::function<QSize()> mapAreaPixels;
    // Main window: the caption of the cursor read-out label in the status bar.
    std::function<QString()> cursorReadout;
    std::function<void(const QString&)> setCursorReadout;
    // Main window: true while it closes (picture windows then close without
    // stopping a task).
    std::function<bool()> mainWindowClosing;
    // Network model: lowest and highest index of the unit table (markers).
    // Unset: 1 and the number of units.
    std::function<int()> unitLowerBound;
    std::function<int()> unitUpperBound;
};

NeighbourLinks& neighbourLinks();

// The calls the picture windows make; each falls back as described above.
QString WorldMapCaptionText();
QString CurrentProjectFile();
int MainChildState();
void SetMainChildState(int state);
// The main window and its active child; nullptr without a main window.
QWidget* MainWindowWidget();
QWidget* MainActiveChild();
QString MainCursorReadout();
void SetMainCursorReadout(const QString& text);
bool MainWindowIsClosing();
int UnitTableLowerBound();
int UnitTableUpperBound();
// Columns and rows of the current map's elevation grid: a blank map picture
// has this size, one pixel per cell.
QSize ElevationGridPictureSize();

} // namespace pictures
