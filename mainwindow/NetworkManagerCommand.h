#pragma once
// Tools > Network manager: the manager window, with the main window's part in
// enlarging the tables (the offer to save, the closing of the windows that
// hold table indices and of every picture).
class frmMain;

namespace mainwindow {

void OpenNetworkManager(frmMain* main);

} // namespace mainwindow
