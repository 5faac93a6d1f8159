#pragma once
// A unit's antenna pattern drawn on a picture window's map at the unit's
// position (coverage plots, the radio link window).
#include <QString>

#include <cstdint>

class PictureBox;

namespace coverage {

// Draws the pattern figure (antenna/AntennaDrawing.h) of `patternName`,
// turned to `antennaAzimuth_deg`, around the position of `unit` on the
// picture of the window that holds `box`, into the box's image (a drawing
// that Cls removes). R is 60 pixels when `big`, else 30; `background` puts
// the grey disc below it. Nothing is drawn for a box outside a picture
// window, a unit outside the unit table or off the picture. A pattern file
// that cannot be read draws as isotropic; the calling command reports it
// (ReportAntennaPatternProblems).
void DrawAntennaPattern(PictureBox* box, std::int16_t unit, const QString& patternName, float antennaAzimuth_deg,
                        bool background, bool big);

} // namespace coverage
