#pragma once
// What the map pictures take from the picture tools: object files and city
// names drawn on a map, and clearing the overlays of every picture window.
//
// The object and label drawings belong to the picture tools, which set their
// entries here when they exist; until then a map picture is drawn without
// them. ClearMapOverlays is complete here.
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
};

MapOverlayServices& mapOverlayServices();

void DrawObjectFiles(frmPic* window, const QString& pattern, bool filled);
void DrawLabelFile(frmPic* window, bool persist, const QString& file);
void ReportObjectProblems();

// Hides the window's cursor cross-hair, measuring line and selection.
void HideCursorAndSelection(frmPic* window);

// On every picture window: hides the cursor cross-hair, the measuring line,
// the selection, the stereo marker, the unit markers and the link line, then
// clears the drawings of Picture1 (its persistent picture stays).
void ClearMapOverlays();

} // namespace pictures
