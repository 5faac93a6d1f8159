#pragma once
// Joins the terrain views to the rest of the program at start-up: the views
// learn the main window's usable area for a new 3D picture, the cursor
// read-out places its cross on 3D pictures through ProjectGeoTo3DPicture,
// a new network resets the views, the picture properties reach the 3D and
// stereo pictures, the picture windows move the stereo cursor and the radio
// link window's Observe menu draws observation views and flights.

namespace views {

void ConnectViewsToProgram();

} // namespace views
