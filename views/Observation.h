#pragma once
// The observation view: the terrain as an observer at one unit sees it when
// looking toward another, rendered by the computation library (drawpic3D)
// from the elevation grid and the 2D map picture; and the flights, series
// of such views from positions moving toward the target, kept as numbered
// BMP frames. This file holds what needs no window.
#include "pictures/PixelArray.h"
#include "terrain/MapRecords.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

namespace views {

// The options of the observation views, held for the whole run (not saved);
// a new network puts the defaults back.
struct ObserveOptions {
    float EyeDistance = 20;             // metres between the two eyes of a stereo view (0.01 .. 10000)
    float FlightFramesPerSecond = 3;    // frames per second of flight time (0.1 .. 10)
    float FlightSpeed = 500;            // metres per second (0.1 .. 100000)
};

struct ObservationState {
    ObserveOptions options;
    // Set by the caller before each view: draw into a new picture window.
    bool ObserveLargeWindow = false;
    // Observation-view windows opened since start-up (names View1, View2, ...).
    std::int32_t ObserveViewCount = 0;
};
ObservationState& observationState();

// A flight writes at most this many frames; a longer one is spaced over them.
inline constexpr int kMostFlightFrames = 9999;
// Frames are the animation window's picture: 320 x 200 pixels.
inline constexpr int kFrameWidth_px = 320;
inline constexpr int kFrameHeight_px = 200;

// An antenna's elevation above sea level: its height above the ground,
// unless the fixed-elevation threshold is set (not 0) and the height reaches
// it, in which case the height already is the elevation.
float AntennaElevation(float height_m, float ground_m, float fixElevThreshold_m);

// A flight's speed counts as at least this (m/s).
inline constexpr float kLeastFlightSpeed_mps = 1.0f;

// Frames of a flight of `length_m` at `speed` metres per second (at least 1)
// and `framesPerSecond`: the product rounded, halves to even. 0 when it
// rounds to 0 or a value is not a number.
std::int64_t FlightFrameCount(float framesPerSecond, double length_m, float speed);

// "flig" + the number on four digits + ".bmp".
QString FlightFrameName(int frame);

// Great-circle distance between two points (degrees), metres.
double GroundDistance_m(double lon1_deg, double lat1_deg, double lon2_deg, double lat2_deg);

// Reads a flight frame from the bytes of its file: a complete BMP of the
// frames' size (320 x 200). "" when good, with the picture in `image`; else
// why not (not a BMP, cut short, unreadable, another size).
QString ReadFlightFrame(const QByteArray& bytes, QImage& image);

// Seconds between two frames of a playback at `rate` frames per second,
// the rate taken within 0.1 .. 10.
double FlightInterval_s(double rate);

// Colours of the library call (red lowest): normal view, left eye, right eye.
struct ViewColours {
    std::int32_t c1, c2, c3;
};
ViewColours NormalViewColours();
ViewColours LeftEyeColours();
ViewColours RightEyeColours();

// One view: the eye at (ox, oy) (pixels of the 2D map picture, rows from
// the top) at oElev_m, looking at the target. source: the 2D map picture
// bottom row first; target: the picture to fill, top row first.
struct ViewRequest {
    float mapSize_km = 0;
    float fieldOfView_deg = 40;
    float ox = 0, oy = 0, oElev_m = 0;
    float tx = 0, ty = 0, tElev_m = 0;
    ViewColours colours{};
};

// The library's answer (the marker row), or nothing when the library or its
// drawpic3D cannot be reached (*error says why) or refused the arrays.
std::optional<std::int32_t> RenderObservation(terrain::ElevationGrid& grid, const PixelArray& source,
                                              PixelArray& target, const ViewRequest& view, QString* error = nullptr);

} // namespace views
