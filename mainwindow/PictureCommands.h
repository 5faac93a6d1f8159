#pragma once
// The main window's commands that act on picture windows: "Force gray scale"
// and "Redraw last legend", the marker redraw, the overlay clearing and "Show
// networks" of the View menu, the timer's unit and network redraws; with the
// picture windows' own connections to the program.
class frmMain;

namespace mainwindow {

void ConnectPictureCommands(frmMain* main);

} // namespace mainwindow
