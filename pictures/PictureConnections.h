#pragma once
// How the picture windows plug into the rest of the program: the map's hooks
// (colour tables, the map picture after an extraction, gray scale), the size
// of a new network's map, the cursor read-out's centring and the task's
// overlay clearing; and the picture commands the main window offers.

namespace pictures {

// What a network file needs of the picture windows: the size of a new map,
// opening the pictures it names, the list of pictures to save in it and the
// first picture brought forward. Part of ConnectPicturesToProgram.
void ConnectPicturesToNetwork();

// Sets the hooks of the map, the network and the cursor read-out that the
// picture windows answer. Each main window sets them again (they may have
// been reset since); the task signal is connected once per run.
void ConnectPicturesToProgram();

// "Force gray scale" (mnuGrey) on the active picture window.
void GrayActivePicture();
// "Redraw last legend" (mnuLegend) on the active picture window.
void RedrawLastLegend();

} // namespace pictures
