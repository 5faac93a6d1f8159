#pragma once
// The small preview of the 3D picture properties dialog: the map's footprint
// at its lowest elevation (light grey) and at its highest (green), with a
// north marker, as the current view would project them; and the captions
// that name the view's values.
#include "views/View3D.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <array>

namespace views {

// Where the preview box lies in its dialog: the 3D picture's aspect fitted
// into the 209 x 145 pixel area whose top-left corner is (8, 8).
QRect PreviewGeometry(int pictureWidth_px, int pictureHeight_px);

struct PreviewInput {
    ViewTerms terms;                  // of View3DParameters and the grid in memory
    int lastColumn = 0, lastRow = 0;  // W and H of the grid
    float hmin_m = 0, hmax_m = 0;     // lowest and highest elevation of the map
    int pictureWidth_px = 0, pictureHeight_px = 0;
};

// Paints the preview over the whole image (the box's size).
void DrawPreview(QImage& image, const PreviewInput& in);

// The captions of the first five value labels: horizontal angle, vertical
// angle, relative distance, relief exaggeration, perspective effect.
std::array<QString, 5> PreviewCaptions(const ViewParameters& view);

// The networks elevation caption: "Networks elevation " + the value with a
// leading blank when not negative + "m".
QString NetworksElevationCaption(float netHeight_m);

} // namespace views
