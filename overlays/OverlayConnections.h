#pragma once
// How the overlays plug into the picture windows and the rest of the
// program: the network drawing the map and a network file end with, and the
// unit markers a press on a unit's label redraws or moves
// (pictures/MapOverlays.h).

namespace overlays {

// Sets those hooks. Each main window sets them again, after
// ConnectPicturesToProgram (they may have been reset since).
void ConnectOverlaysToProgram();

} // namespace overlays
