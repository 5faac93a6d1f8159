#pragma once
// Fox-hunt bearings: for each of up to six observers a wedge that opens
// around the bearing they took, from one step beyond the observer out to a
// maximum distance, tinted in the row's colour. Tints combine by AND where
// wedges overlap, so the transmitter shows where all colours meet.
//
// The edges are followed point by point along great circles (DestinationPoint
// on the 6367 km sphere); each step paints the quadrilateral between the
// last two pairs of edge points.
#include "coordinates/GeoTransforms.h"

#include <QImage>
#include <QRgb>

#include <array>
#include <cstdint>

namespace coverage {

inline constexpr int kFoxRowCount = 6;
// A row's unit code: n for unit n drawn, kFoxNotDrawn + n for a row that
// was not drawn (kFoxNotDrawn alone: no unit).
inline constexpr std::int16_t kFoxNotDrawn = 10000;

struct FoxRow {
    std::int16_t unitCode = 0;
    float bearing_deg = 0;       // 0..360, clockwise from north
    float width_deg = 0;         // 0..150, full opening
    float maxDistance_km = 0;    // 0.01..20000
};
// The rows of the last Draw, kept for the run of the program (not saved).
std::array<FoxRow, kFoxRowCount>& FoxRows();

// Row colours, row 1 first; also the colour of the row's boxes.
QRgb FoxRowColour(int row);

inline constexpr float kFoxBearingMin = 0, kFoxBearingMax = 360;
inline constexpr float kFoxWidthMin = 0, kFoxWidthMax = 150;
inline constexpr float kFoxDistanceMin_km = 0.01f, kFoxDistanceMax_km = 20000;

// The step along the wedge edges: the north-south extent of 6 pixels of the
// picture, at least 10 m.
double FoxStepLength_km(const PictureGeoRef& picture);

struct FoxWedge {
    double lat_deg = 0, lon_deg = 0;   // the observer
    double bearing_deg = 0;
    double width_deg = 0;
    double maxDistance_km = 0;
    double step_km = 0.01;
    QRgb fill = qRgb(255, 255, 255);
};
struct FoxWedgeResult {
    int piecesPainted = 0;
    bool farEdgeDrawn = false;
};
// Paints the wedge into the image. `edgeCount` counts painted pieces over
// all wedges of one Draw: side edges are white on even counts, black on odd.
FoxWedgeResult DrawFoxWedge(QImage& image, const PictureGeoRef& picture, const FoxWedge& wedge, int& edgeCount);

} // namespace coverage
