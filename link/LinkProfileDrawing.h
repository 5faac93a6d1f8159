#pragma once
// The side view of a radio link: the link computed over its terrain profile
// and drawn into an image, with the scales the drawing used and the worst
// Fresnel clearance of the path.
//
// What the drawing shows, bottom to top: the earth bulge, the ground, the
// clutter of each point's land-cover class and the sky, one band of four
// filled quadrilaterals per profile interval; land-cover marks; the first
// three Fresnel zones around the direct ray; the two masts in magenta; along
// the ground a line coloured by the level B's receiver would get at each
// point (green, yellow, red by the network's thresholds); the horizon rays of
// a path without line of sight; the direct ray.
//
// DrawLinkProfile (LinkProfilePicture.h) draws it into a picture box; the
// state it leaves (state().linkProfileState, the drawing heights of the
// profile, the worst clearance of the summary) describes the last drawing,
// whichever picture it went to.
#include "network/NetworkModel.h"

#include <QColor>
#include <QImage>

#include <cstdint>
#include <vector>

namespace radiolink {

// Colours of the drawing.
inline constexpr QRgb kEarthColour = qRgb(130, 80, 50);
inline constexpr QRgb kGroundColour = qRgb(200, 140, 70);
inline constexpr QRgb kClutterColour = qRgb(120, 120, 120);
inline constexpr QRgb kSkyColour = qRgb(160, 190, 205);
inline constexpr QRgb kFresnelColour = qRgb(233, 233, 233);
inline constexpr QRgb kMastColour = qRgb(128, 0, 128);
inline constexpr QRgb kLevelGreen = qRgb(0, 255, 0);
inline constexpr QRgb kLevelYellow = qRgb(255, 255, 0);
inline constexpr QRgb kLevelRed = qRgb(255, 0, 0);
// Ground bridged across points without data: a pale band hatched with
// diagonal lines, so that it reads as no measured ground at a glance.
inline constexpr QRgb kBridgedGroundColour = qRgb(236, 222, 196);
inline constexpr QRgb kBridgedHatchColour = qRgb(110, 70, 40);
// A link without a common net is not computed: its level line and its line
// on the maps are grey, not the colour of a margin it does not have.
inline constexpr QRgb kLevelNotComputed = qRgb(128, 128, 128);

// Colour of the level line at a point whose level is level_dB above B's
// receiver threshold: the level truncated to whole dB, then green from the
// network's green threshold on, yellow above its yellow threshold, red
// otherwise (a level exactly at the yellow threshold is red).
QRgb LevelLineColour(double level_dB, const network::NetworkStyle& style);

// Computes the link from unit A (transmitter, point 0) to unit B in the net
// (0 or less: no common net) and draws its side view into the image, which
// the caller has cleared. Returns n, the number of profile intervals; below
// 2 nothing is drawn and nothing but the summary's worst clearance (reset)
// and the profile are changed.
//
// With a net the link goes through SetLinkParameters and ComputeLinkLoss
// with the loss of every point; without one, the record takes the default
// antenna heights (Def_h1, Def_h2) and a refractivity of 301, and no
// propagation call is made. Leaves the scales and antenna tops in
// state().linkProfileState, the ground plus earth bulge of every point in
// the profile's drawing heights, the worst clearance (clearance over the
// first Fresnel radius, 1e12 when no point was evaluated) and its distance
// in the summary, and shows the link on the maps (ShowLinkLine) in the
// colour of the receiver's level at B. Ground the profile builder bridged
// across points without data is drawn hatched, with the words "no ground
// data" under each such stretch (LinkBridgedStretches gives them).
std::int16_t DrawLinkProfileImage(QImage& image, std::int16_t unitA, std::int16_t unitB, std::int16_t net);

// The stretches of the last profile whose ground was bridged, in point
// indices: a stretch runs from the last point with ground before a run of
// points without data to the first one after it (an end of the path when
// the run reaches it).
struct BridgedStretch {
    int fromPoint = 0;
    int toPoint = 0;
};
std::vector<BridgedStretch> LinkBridgedStretches();

// Row of an elevation (m) in the last drawing.
float ProfileElevToY(float elevation_m);
// Column of a point index (may be fractional) in the last drawing.
float ProfileDistToX(float point);
// Point index (fractional) at a column of the radio link window's picture,
// through the user scale ComputeLinkDetails gave it.
double ProfilePointAtX(double x_px);

// The worst clearance before any point was evaluated.
inline constexpr float kNoClearance = 1e12f;

} // namespace radiolink
