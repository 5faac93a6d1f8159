#pragma once
// What the map pictures take from the picture tools: object files and city
// names drawn on a map, the unit markers a press on a label redraws or
// moves, and clearing the overlays of every picture window.
//
// The object and label drawings and the unit markers belong to overlays/,
// a folder above this one, which sets their entries here; until then a map
// picture is drawn without them. ClearMapOverlays is complete here.
#include <QString>
#include <functional>

class frmPic;

namespace pictures {

struct MapOverlayServices {
    // Draws every object file matching the pattern ("F0*.plt", "*.dat") from
    // the object folders on the window's Picture1; filled draws tracks as
    // filled areas. Stops when TaskCode becomes 0; leaves the drawing volatile.
    std::function<void(frmPic* window, const QString& pattern, bool filled)> drawObjectFiles;
    // Draws a label file (or "cities.dat") on the window's Picture1, made
    // persistent at the end when persist is true.
    std::function<void(frmPic* window, bool persist, const QString& file)> drawLabelFile;
    // Tells the user once about the object files the drawing could not use.
    std::function<void()> reportProblems;

    // The unit markers (overlays/UnitMarkers.h), for the presses on a unit's
    // label: redraws one unit's markers over the cleared drawing layers
    // (DrawUnits mode 1), and moves the current unit to a position with the
    // ground elevation there (SetUnitPosition).
    std::function<void(int unit)> redrawUnit;
    std::function<void(float lon_deg, float lat_deg)> moveCurrentUnit;
};

MapOverlayServices& mapOverlayServices();

void DrawObjectFiles(frmPic* window, const QString& pattern, bool filled);
void DrawLabelFile(frmPic* window, bool persist, const QString& file);
void ReportObjectProblems();
// Unset (no unit markers in this program): nothing is drawn, nothing moves.
void RedrawUnitMarkers(int unit);
void MoveCurrentUnitTo(float lon_deg, float lat_deg);

// Hides the window's cursor cross-hair, measuring line and selection.
void HideCursorAndSelection(frmPic* window);

// On every picture window: hides the cursor cross-hair, the measuring line,
// the selection, the stereo marker, the unit markers and the link line, then
// clears the drawings of Picture1 (its persistent picture stays).
void ClearMapOverlays();

} // namespace pictures
