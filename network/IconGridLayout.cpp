#include "network/IconGridLayout.h"

#include <algorithm>
#include <cmath>

namespace network {

namespace {
constexpr int kFirstColumnCount = 5;
// Room kept across for the border and down for the caption and border.
constexpr double kSpareColumns = 1;
constexpr double kSpareRows = 2;

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
} // namespace

int IconColumnsFor(int width_px) { return std::max(1, width_px / kIconCell_px); }

QPoint IconCellCorner(int cell, int columns) {
    columns = std::max(1, columns);
    return QPoint(1 + kIconCell_px * (cell % columns), 1 + kIconCell_px * (cell / columns));
}

int IconCellAt(int x_px, int y_px, int columns) {
    columns = std::max(1, columns);
    const int column = std::clamp(floorDiv(x_px - 1, kIconCell_px), 0, columns - 1);
    const int row = std::max(0, floorDiv(y_px - 1, kIconCell_px));
    return columns * row + column;
}

IconWindowSize ChooseIconWindowSize(int icons, double screenWidth_twips, double screenHeight_twips,
                                    double twipsPerPixelX, double twipsPerPixelY) {
    IconWindowSize size;
    if (screenWidth_twips <= 0 || screenHeight_twips <= 0 || twipsPerPixelX <= 0 || twipsPerPixelY <= 0)
        return size;
    const double width = std::nearbyint(screenWidth_twips);
    const double height = std::nearbyint(screenHeight_twips);
    const int maxColumns = int(std::nearbyint(width / kIconCell_px / twipsPerPixelX - kSpareColumns));
    const int maxRows = int(std::nearbyint(height / kIconCell_px / twipsPerPixelY - kSpareRows));
    for (int c = kFirstColumnCount; c <= maxColumns; ++c) {
        const int r = icons / c + 2;
        if (r <= height / width * c && r <= maxRows) {
            size.fits = true;
            size.columns = c;
            size.rows = r;
            return size;
        }
    }
    return size;
}

} // namespace network
