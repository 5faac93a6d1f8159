#pragma once
// Connects the live sources (GPS receiver, GPS log, UDP position channel) to
// the poll timer, the status lights and the unit markers.
class frmMain;

namespace app {
// main: the menu commands of the live sources (the channel monitor).
void ConnectLiveSources(frmMain* main);
}
