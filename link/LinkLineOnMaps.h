#pragma once
// The link line on the picture windows: the line from unit A to unit B with
// its arrow head (LinkLine.h gives its shape) placed on the six overlay
// lines Line4 of each picture window, which float over the picture without
// changing a pixel of it. Line4(0) to (2), 2 pixels wide, take the link's
// colour; Line4(3) to (5), 4 pixels wide and black, lie under them as a dark
// border, shown only while the network's style asks for lines with a dark
// background. On 3D pictures the two units also get a mast with their name,
// drawn into the picture itself.
#include <QRgb>

#include <cstdint>

class QObject;

namespace radiolink {

// Hides the window's link line when it is a picture window; any other
// window is left alone.
void HideLinkLine(QObject* window);

// Hides the window's link line, then places it anew from unit A to unit B in
// the colour when both units lie on the picture: a 3D picture (Pictype 3)
// projects them at the networks' height (NetHeight) through the 3D
// projection hook (pictures::unitOverlayHooks().project3D; unset, nothing
// lies on a 3D picture), any other picture through its corners
// (GeoToPicture). A unit off the picture, or outside the unit table, leaves
// the line hidden. Nothing for a window that is not a picture window.
void DrawLinkLineOnPic(QObject* window, std::int16_t unitA, std::int16_t unitB, QRgb colour);

// The line on every picture window, in the order they were opened, then the
// markers of the two units moved over it (DrawUnits in its move mode).
void ShowLinkLineOnMaps(std::int16_t unitA, std::int16_t unitB, QRgb colour);

// The line hidden on every picture window.
void HideLinkLineOnMaps();

// Makes ShowLinkLine and HideLinkLine (LinkLine.h) act on the picture
// windows. Called at start-up.
void ConnectLinkLineToMaps();

} // namespace radiolink
