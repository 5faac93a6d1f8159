#pragma once
// The layout of the icon picker: cells of 33 pixels, cell 0 empty (no icon),
// cell i showing icon i; and the window size that suits the screen.
#include <QPoint>

namespace network {

inline constexpr int kIconCell_px = 33;

// Columns of a grid this many pixels wide. At least one, so that a window
// narrowed below one cell still has a place for every cell.
int IconColumnsFor(int width_px);

// Top-left pixel of a cell.
QPoint IconCellCorner(int cell, int columns);

// The cell under a click at (x, y) pixels of the grid: the column is kept
// within the grid (a click right of the last column takes the last), the
// row is at least 0. The result may lie beyond the last cell.
int IconCellAt(int x_px, int y_px, int columns);

// The window size the picker asks for: the first column count c from 5 up
// to the largest that fits across the screen whose row count
// (icons / c + 2) is no more than c times the screen's height over its
// width and fits down the screen. fits is false when none does (the picker
// then fills the screen).
struct IconWindowSize {
    bool fits = false;
    int columns = 0;
    int rows = 0;
};
IconWindowSize ChooseIconWindowSize(int icons, double screenWidth_twips, double screenHeight_twips,
                                    double twipsPerPixelX, double twipsPerPixelY);

} // namespace network
