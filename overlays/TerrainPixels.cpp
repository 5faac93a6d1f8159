#include "overlays/TerrainPixels.h"

#include <algorithm>
#include <cmath>

namespace overlays {

CellSpan TerrainWorkSpan(int lastColumn, int lastRow, const SelectionRect& selection) {
    CellSpan span{0, lastColumn, 0, lastRow};
    if (!selection.visible) return span;
    // nearbyint rounds halves to even in the default rounding mode.
    const double first = std::nearbyint(std::max(selection.top, 0.0));
    const double last = std::nearbyint(std::min(selection.top + selection.height - 1, double(lastRow)));
    const double left = std::nearbyint(std::max(selection.left, 0.0));
    const double right = std::nearbyint(std::min(selection.left + selection.width - 1, double(lastColumn)));
    // A selection far off the grid may be beyond int; such a span is empty.
    auto toInt = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
    span.firstRow = toInt(first);
    span.lastRow = toInt(last);
    span.firstColumn = toInt(left);
    span.lastColumn = toInt(right);
    return span;
}

} // namespace overlays
