#pragma once
// The cursor read-out: whenever the cursor position changes (a mouse move or
// click on a picture, the grid viewer's arrow keys, a dialog placing the
// cursor on a unit, the start-up placing it on the map centre),
// ShowCursorPosition publishes the position everywhere at once: the text of
// the main window's status bar, the cursor values of coordinateState(), the
// 5 x 5 elevation grid viewer and the cursor cross on every picture window.
//
// The windows involved belong to other parts of the program; they take part
// through CursorNotifier's signal and the functions of cursorReadoutHooks(),
// which they set when they are created. An unset function is skipped. The
// current map and the picture windows are read directly.
#include "coordinates/CoordinateState.h"
#include "coordinates/GeoPoint.h"
#include "coordinates/GeoTransforms.h"
#include "pictures/CursorNotifier.h"
#include "pictures/Project3D.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>


// What the elevation grid viewer shows for one cursor position.
struct GridViewerContents {
    // Label1(0..24): whole-metre elevations of the 5 x 5 grid posts around the
    // cursor, row by row from the north-west (12 is the cursor's post), "-"
    // outside the grid, GridViewerNoDataText() on a post without ground.
    std::array<QString, 25> cells;
    QString position;        // Label2: latitude, two blanks, longitude
    QString gridReference;   // Label4
    GeoPoint cursor;
    // The zoom box is due for a refresh (at most every 0.25 s while it is
    // on): clear it, and when the cursor lies on the main window's active
    // picture, stretch the 50 x 50 pixels around it into the 150 x 150 box.
    bool refreshZoom = false;
};


// What the grid viewer shows on a post without ground (a void, a filled
// cell, a map that holds none): the word the read-out uses, never 0 m.
QString GridViewerNoDataText();

struct CursorReadoutHooks {
    // Main window: the View item "Elevation grid" is checked.
    std::function<bool()> gridViewerWanted;
    // Grid viewer: its zoom switch GridZoomOn.
    std::function<bool()> gridZoomOn;
    // Grid viewer: shows the contents and itself (modeless, over the main
    // window) when hidden.
    std::function<void(const GridViewerContents&)> showGridViewer;
    // Terrain views: where a position shows on a 3D view.
    Project3DFunction projectTo3D;
    // Picture windows: scroll every picture to CursorLon, CursorLat and mark
    // it there (RedrawMarkersAllForms with an empty text).
    std::function<void()> centreAllPictures;
};
CursorReadoutHooks& cursorReadoutHooks();


// Publishes the position. Does nothing at all while a long task runs
// (TaskCode above 0). A non-zero `centre` also scrolls every picture to it.
void ShowCursorPosition(float lon_deg, float lat_deg, std::int16_t centre = 0);

// How the cursor cross shows on one picture window.
enum class CrossShape {
    Full,          // Line1 vertical at x over the whole height, Line2 horizontal at y
    VerticalOnly,  // a 3D view: Line1 from the top down to (x, y); Line2 hidden
    LinesHidden,   // a stereo picture: Line1 and Line2 hidden
    AllHidden,     // the cursor is not on the picture: Line1, Line2, Line3, Line5, Shape2 hidden
};
struct CursorCross {
    CrossShape shape = CrossShape::AllHidden;
    float x = -1, y = -1;      // pixel of the cursor
    bool wantsSignal = false;  // ask the picture for its signal value (active picture only)
};

// The cross for one picture: a 3D view (Pictype 3) through `projectTo3D`,
// any other picture through GeoToPicture; a picture whose Source begins with
// "stereo" (any letter case) shows no cross.
CursorCross PlaceCursorCross(const PictureGeoRef& picture, const QString& source, bool isActivePicture,
                             float lon_deg, float lat_deg,
                             const std::function<bool(float& x, float& y)>& projectTo3D);

// Places the cross on every open picture window; answers the signal value
// under the cursor on the main window's active picture ("" when none).
QString PlaceCursorCrosses(float lon_deg, float lat_deg, float elevation_m);

// The zoom box's schedule clock, in seconds (platform::MonotonicSeconds);
// tests replace it.
void SetCursorClock(std::function<double()> clock);
