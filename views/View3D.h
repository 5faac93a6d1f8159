#pragma once
// The 3D view: where the eye stands over the map, how strong the perspective
// is, how much the relief is exaggerated and where the view lands in the
// picture, and the projection of grid points and geographic points onto a 3D
// picture.
//
// Grid space: a point is (x, y, z) with x the column of the elevation grid (0
// on the west edge, growing east), y its row (0 on the south edge, growing
// north) and z an elevation in metres. W and H are the last column and row
// index of the grid.
//
// The camera is a pinhole: the eye looks at the grid centre (column cc, row
// cr, elevation hmoy) from E = aper x disto grid cells away, along a line of
// sight `phi` degrees from the vertical whose horizontal part points `theta`
// degrees clockwise from north, with a focal length of F = aper x 1000
// pixels. Heights count q3 grid cells per metre. The grid centre lands on
// picture pixel (ofx, ofy), and screen y grows downward.
//
// One record, views::state().View3DParameters, serves the whole program: the
// 3D renderer and its properties dialog edit it, and projecting onto a 3D
// picture loads that picture's view into it. Each 3D picture window keeps the
// view it was drawn with (PictureVariables amplx .. hmoy, corners, w3 = W,
// h3 = H), also through its .dat side file, so that points can be placed on
// it whatever map is in memory.
#include "pictures/PictureVariables.h"

#include <QPoint>
#include <QSize>

#include <cstdint>
#include <functional>

namespace views {

// The view block: the eleven fields the properties dialog saves as a whole
// when it opens and puts back on Cancel, in this order. The program-wide one
// is state().View3DParameters.
struct ViewParameters {
    float amplx = 0;               // relief exaggeration factor
    float phi = 0;                 // degrees between the line of sight and the vertical (0 looks down)
    float theta = 0;               // degrees from north, clockwise, of the line of sight (0 looks north)
    float disto = 0;               // relative distance of the eye from the grid centre
    float aper = 0;                // perspective effect: 1 strongest, 5 flattest
    float size = 0;                // north-south extent of the map, km (the height scale)
    float ofx = 0, ofy = 0;        // picture pixel where the grid centre lands
    std::int16_t PictureWidth = 0;   // pixels of a new 3D picture
    std::int16_t PictureHeight = 0;
    float hmoy = 0;                // reference elevation, m: heights count from it
};

// Ranges that Set3DViewParameters(true) applies; a value below its range
// becomes the low limit, above it the high limit.
inline constexpr float kAmplxMin = 0.001f, kAmplxMax = 10.0f;
inline constexpr float kPhiMin_deg = 0.0f, kPhiMax_deg = 89.0f;
inline constexpr float kThetaMin_deg = 0.0f, kThetaMax_deg = 359.0f;
inline constexpr float kDistoMin = 200.0f, kDistoMax = 3000.0f;
inline constexpr float kAperMin = 1.0f, kAperMax = 5.0f;
inline constexpr float kSizeMin_km = 0.1f, kSizeMax_km = 4000.0f;

// Defaults that Set3DViewParameters(false) sets (hmoy is kept; the picture is
// the usable area of the main window, the grid centre on its middle).
inline constexpr float kAmplxDefault = 1.0f;
inline constexpr float kPhiDefault_deg = 40.0f;
inline constexpr float kThetaDefault_deg = 10.0f;
inline constexpr float kDistoDefault = 850.0f;
inline constexpr float kAperDefault = 1.0f;
inline constexpr float kSizeDefault_km = 10.0f;

// The terms of the projection, derived from a ViewParameters record and the
// grid's last column and row index, all in single precision. With t = theta
// and p = phi in radians:
struct ViewTerms {
    float ct = 0, st = 0;            // cos t, sin t: screen-x weights of x', y'
    float r1 = 0, r2 = 0, r3 = 0;    // sin t cos p, -cos t cos p, -sin p: screen-y weights of x', y', z'
    float d1 = 0, d2 = 0, d3 = 0;    // sin t sin p, -cos t sin p, cos p: depth weights of x', y', z'
    float F_px = 0;                  // focal length: aper x 1000 pixels
    float E_cells = 0;               // eye to grid centre: aper x disto grid cells
    float q3 = 0;                    // grid cells per metre of height: amplx / size x H / 1000
    float cc = 0, cr = 0;            // grid centre column and row, whole numbers
    float ox = 0, oy = 0;            // picture pixel of the grid centre (ofx, ofy)
    float h0 = 0;                    // reference elevation, m (hmoy)
};

// ---- The steps, on records the caller owns ------------------------------

// Brings every field into its range, in the order aper, amplx, disto, phi,
// theta, size. A field that is not a number stays so (ViewValuesUsable tells).
void ClampViewParameters(ViewParameters& view);

// The defaults; hmoy is kept. ofx and ofy are the exact halves of the picture
// size (400.5 for a width of 801).
void SetDefaultViewParameters(ViewParameters& view, QSize mapArea_px);

// The projection terms of `view` for a grid whose last column index is
// lastColumn (W) and last row index lastRow (H).
ViewTerms DeriveViewTerms(const ViewParameters& view, int lastColumn, int lastRow);

// Grid position (column x, row y, elevation z_m) to the picture pixel, halves
// to the even neighbour. False, with `point` untouched, when the point is not
// in front of the eye (depth 1 cell or less) or its pixel does not fit 32 bits.
bool Project3DPoint(const ViewTerms& terms, float x, float y, float z_m, QPoint& point);

// True when a 3D picture's stored view can be projected with: every value a
// finite number, w3, h3 and disto above 0, and corners that span a width and
// a height. A picture whose side file lacks these lines or holds text there
// reads as 0 and projects nothing.
bool ViewValuesUsable(const PictureVariables& picture);

// ---- The program-wide record --------------------------------------------

struct ViewState {
    ViewParameters View3DParameters;   // zero until the start-up network resets it
    ViewTerms terms;                   // of the last Set3DViewParameters (or picture projection)
};
ViewState& state();

// What the views need from the program above them (set at start-up by
// ConnectViewsToProgram; unset, the least map area is taken).
struct ViewNeighbours {
    // Usable width and height of the main window for a new picture, pixels.
    std::function<QSize()> mapAreaPixels;
};
ViewNeighbours& neighbours();

// clamp true: ClampViewParameters on the record; false: its defaults (the
// map area from neighbours()). Either way the terms are derived again from
// the record and the elevation grid in memory.
void Set3DViewParameters(bool clamp);

// Project3DPoint with the program-wide terms.
bool Project3DPoint(float x, float y, float z_m, QPoint& point);

// A longitude and latitude (degrees) at an elevation (metres above sea level)
// to the pixel of a 3D picture (Pictype 3), from the view stored on the
// picture alone: the map in memory plays no part. On success x and y hold the
// pixel. Once the position is found inside the picture's corners,
// View3DParameters and the terms hold the picture's view (the picture size
// is not touched), also when the point then lies behind the eye.
// False, with x and y untouched, when the picture is not a 3D
// picture, its stored view is unusable (ViewValuesUsable), the position lies
// outside its corners (the corners themselves are inside) or the point is
// not in front of the eye.
//
// frmPic is a PictureVariables, so a picture window is passed as it is. This
// is what places units, masts, link lines and the cursor on 3D pictures.
bool ProjectGeoTo3DPicture(const PictureVariables& picture, float lon_deg, float lat_deg, float height_m,
                           float& x, float& y);

// What a new network resets in the views: the 3D view to its defaults
// (Set3DViewParameters(false)) and visual coverage's own settings
// (VisualSettings.h) and the observation options (Observation.h).
void ResetViewsForNewNetwork();

} // namespace views
