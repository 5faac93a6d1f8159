#pragma once
// Painting the land-cover classes, each in its class colour, into a picture
// window and merging them with what it shows, with an optional legend of the
// class names. Over the map picture of the current map the classes come from
// the map's land-cover grid, cell for pixel; over any other geo-referenced
// picture one-degree blocks are read from the land-cover files and warped in
// by their corners.
#include <QFont>
#include <QRect>

#include <cstdint>

class frmPic;
class PictureBox;

namespace imagery {

// Legend corners: 0 none, 1 upper left, 2 upper right, 3 lower right, any
// other value above 0 lower left.
void DrawLandCoverPicture(std::int16_t mergeMode, frmPic* window, std::int16_t legendCorner);

// The legend's font and its outer rectangle for a picture of the size.
QFont LandCoverLegendFont();
QRect LandCoverLegendRect(int pictureWidth, int pictureHeight, std::int16_t legendCorner);

// Draws the legend on the box.
void DrawLandCoverLegend(PictureBox* box, std::int16_t legendCorner);

} // namespace imagery
