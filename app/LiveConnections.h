#pragma once
// Connects the live sources (GPS receiver, GPS log, UDP position channel) to
// the poll timer, the status lights and the unit markers.
namespace app {
void ConnectLiveSources();
}
