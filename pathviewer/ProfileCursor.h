#pragma once
// The profile cursor: which point it is on, and where its read-out (a small
// label with distance, height and clearance beside a vertical line) goes.
#include "pathviewer/PathProfileRenderer.h"
#include "pathviewer/PathViewerData.h"

#include <QRect>
#include <QString>

namespace pathviewer {

enum class CursorMode {
    StepPoints = 0,   // value: −1 or +1 points (arrow keys)
    PixelColumn = 1,  // value: a column of the picture (mouse press)
    Distance = 2,     // value: a distance in km (after each drawing)
};

// The cursor's point after a move; `current` is 0 before the first one.
int MoveCursorPoint(int current, float value, CursorMode mode, const PathViewerProfile& profile,
                    const ProfilePlot& plot, int scaleWidth);

struct CursorReadout {
    bool visible = false;
    int x = 0;             // column of the line and of the label's near edge
    float labelTop = 0;    // row where the label hangs from the terrain line
    QString text;          // three lines: distance, height, clearance
};

CursorReadout CursorReadoutAt(int point, const PathViewerProfile& profile, const ProfilePlot& plot,
                              bool landCover, int scaleWidth, int scaleHeight);

struct CursorLabelPlace {
    QRect rect;
    bool rightAligned = false;
};

// The label beside the line: right of it in the left half, left of it in
// the right half, and above the point when it would leave the picture.
CursorLabelPlace PlaceCursorLabel(const CursorReadout& r, int labelWidth, int labelHeight, int scaleWidth,
                                  int scaleHeight);

} // namespace pathviewer
