#pragma once
// The main window's commands that act on picture windows: "Force gray scale"
// and "Redraw last legend", the marker redraw and the overlay clearing of the
// View menu; with the picture windows' own connections to the program.
class frmMain;

namespace mainwindow {

void ConnectPictureCommands(frmMain* main);

} // namespace mainwindow
