#pragma once
// The world map: one picture window, captioned "World Map", showing the whole
// earth, to look around, place the cursor anywhere and pick the centre of a
// new map. View > World map (Ctrl+W) and the map properties dialog's "World
// map" open it or bring it forward; View > Swap World map changes between the
// built-in picture and the user's world picture file.
#include <QImage>
#include <QString>

namespace pictures {

// The built-in world picture: 721 x 361 pixels, plate carree at 0.5 degree a
// pixel, the centres of its corner pixels on -180/90 and 180/-90.
QImage BuiltInWorldPicture();

// The user's world picture in `folder`: wmap.bmp, else wmap.jpg; "" when
// neither exists.
QString WorldPictureFile(const QString& folder);

// Opens the world map, or with swap = false brings an open one forward
// (restored when minimised). With swap = true an open world map closes and
// WmapMode changes (2 becomes 1, anything else 2) before it opens again.
// WmapMode 1 shows the built-in picture; 2 the world picture file of the
// program folder with its own side file. Without a file WmapMode goes back to
// 1; a file that cannot be read is named in a message, WmapMode goes back to
// 1 and the built-in picture opens. Answers whether a world picture file
// exists: "Swap World map" is enabled by that answer.
bool ShowWorldMap(bool swap);

} // namespace pictures
