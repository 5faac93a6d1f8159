#pragma once
// An antenna's horizontal pattern drawn around a point of a picture: the
// figure that coverage plots and the radio link window put on the map at a
// unit's position. Radius R for 0 dB, the centre for -20 dB and less, 2R for
// +20 dB; a yellow curve inside a black border, a small dot at the centre,
// on a grey disc that darkens the map below when asked for.
#include <QPointF>
#include <QString>

class QPainter;

namespace coverage {

// Radius of the 0 dB circle, pixels.
inline constexpr float kBigPatternRadius_px = 60;
inline constexpr float kSmallPatternRadius_px = 30;

struct AntennaPatternFigure {
    QPointF centre;                 // picture pixels
    QString patternName;            // pattern file ("" or "omni.ant": isotropic)
    float antennaAzimuth_deg = 0;   // where the boresight points, compass degrees
    bool background = false;        // a grey disc ANDed with the picture below the curve
    bool big = false;               // R = kBigPatternRadius_px, else kSmallPatternRadius_px
};

// The R of a figure.
float PatternRadius_px(bool big);

// Draws the figure with `painter` (on a QImage: the background disc needs
// raster operations). The pattern is loaded with LoadAntennaPattern; a file
// that cannot be read draws as isotropic and is left for the command to
// report. The painter's state is restored afterwards.
void DrawAntennaPatternFigure(QPainter& painter, const AntennaPatternFigure& figure);

} // namespace coverage
