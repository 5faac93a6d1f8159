#pragma once
// The File menu's commands for networks, maps and pictures, and the main
// window's public routines other parts call for the same jobs:
//   CleanNet     before a network is replaced or the program ends: offers to
//                save what changed and closes every window but the main one;
//   loadprevious opens a recent network file.
// Saving a picture under a name (SavePicMain, SavePicGo) is in
// mainwindow/PictureSaveCommands.h.
#include "mainwindow/PictureSaveCommands.h"
#include "network/NetworkFiles.h"

#include <QString>

class frmMain;

namespace mainwindow {

// True when the user cancelled (the caller must not go on); false when what
// the user wanted saved is saved and only the main window is open. A window
// that refuses to close counts as a cancellation.
bool CleanNet();

// Opens RecentFiles(i), unless it is empty or already the open network.
void loadprevious(int i);

// Opens a network file; the map and pictures it brought along count as the
// files that hold them. makeRoom: see network::LoadNetwork.
void LoadNetworkAndNoteFiles(const QString& path, network::MissingFile missing = network::MissingFile::Report,
                             const std::function<bool()>& makeRoom = {});

// The commands.
void NewNetworks();
void OpenNetworks();
void SaveNetworks();      // the save dialog for everything that changed
void SaveNetworksAs();
void OpenMap();
void SaveMapAs();
void OpenPicture();
void SavePictureAs();

// Connects the commands to the main window's File menu.
void ConnectFileCommands(frmMain* main);

} // namespace mainwindow
