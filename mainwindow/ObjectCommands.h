#pragma once
// The main window's commands of the user's object files: Edit > Objects,
// Edit > Import from text file and the object editor; with the object
// drawing of map pictures, the editor's add mode seen by the menus, and the
// city picker of the map properties.
class frmMain;

namespace mainwindow {

void ConnectObjectCommands(frmMain* main);

} // namespace mainwindow
