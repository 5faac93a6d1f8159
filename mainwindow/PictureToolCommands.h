#pragma once
// The main window's commands that make pictures from pictures and measure
// them: Edit > Rotate/Stretch, Fit to a window, Projection, Orthorectify and
// Fit map to picture/selection (F9); View > Find peak elevation, Find lowest
// elevation, World map (Ctrl+W) and Swap World map, and the map properties
// dialog's "World map".
class frmMain;

namespace mainwindow {

void ConnectPictureToolCommands(frmMain* main);

} // namespace mainwindow
