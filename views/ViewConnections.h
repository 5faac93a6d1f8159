#pragma once
// Joins the terrain views to the rest of the program at start-up: the views
// learn the main window's usable area for a new 3D picture, the cursor
// read-out places its cross on 3D pictures through ProjectGeoTo3DPicture,
// and a new network resets the views.

namespace views {

void ConnectViewsToProgram();

} // namespace views
