#pragma once
// The cells of a 3D picture: every cell of the elevation grid becomes the
// quadrilateral of its four projected corners, filled with the colour the 2D
// map picture has at the cell's south-west corner. Cells are painted from the
// farthest line to the nearest (a painter's order chosen by the horizontal
// angle), so nearer terrain covers what lies behind it.
#include "pictures/PixelArray.h"
#include "terrain/MapRecords.h"
#include "views/View3D.h"

#include <QImage>
#include <functional>

namespace views {

// The painter's order for a horizontal angle: the outer loop walks lines
// across the line of sight from the farthest, the inner loop each line from
// its far end. Sectors of 45 degrees; each lower bound belongs to its sector
// and 360 to the last one.
struct CellOrder {
    bool valid = false;          // false above 360: nothing is drawn
    bool outerRows = true;       // outer loop over rows (else over columns)
    bool outerDown = true;       // outer index from the last line down to 0
    bool innerDown = true;       // inner index from the last cell down to 0
};
CellOrder Cell3DOrder(float theta_deg);

// The progress value after the outer line `index`: the cells of the lines
// done, counted the way the progress bar's W x H full scale expects.
double Cell3DProgress(const CellOrder& order, int index, int lastColumn, int lastRow);

// Called after each outer line with its index and progress value; false stops.
using AfterCellLine = std::function<bool(int outerIndex, double progress)>;

// Paints the cells into `target` (the 3D picture, Format_RGB32). `source`
// holds the 2D map picture top row first (PixelArray from 1): cell (c, r)
// takes element (c + 1, H - r + 1), or the nearest element when the picture
// is a pixel or two smaller than the grid. A cell is drawn only when all four
// corners lie in front of the eye. False when stopped.
bool Render3DCells(QImage& target, const terrain::ElevationGrid& grid, const PixelArray& source,
                   const ViewTerms& terms, float theta_deg, const AfterCellLine& afterLine);

} // namespace views
