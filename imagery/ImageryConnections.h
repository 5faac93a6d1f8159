#pragma once
// How the imagery plugs into the rest of the program: the map properties'
// "Merge pictures" opens the merge dialog over the new map picture.

namespace imagery {

// Sets that hook. Each main window sets it again, after
// ConnectPicturesToProgram (it may have been reset since).
void ConnectImageryToProgram();

} // namespace imagery
