/*
 * Passes show and hide requests to the connected hooks, and works out the mark's strokes from two
 * pixel positions alone.
 */
#include "link/LinkLine.h"

#include "coordinates/LinkGeometry.h"

#include <cmath>

namespace radiolink {

LinkLineHooks& linkLineHooks() {
    // Built on the first call, so it is ready whatever the order of static initialisation.
    static LinkLineHooks hooks;
    return hooks;
}

void ShowLinkLine(std::int16_t unitA, std::int16_t unitB, QRgb colour) {
    if (linkLineHooks().showLinkLine) linkLineHooks().showLinkLine(unitA, unitB, colour);
}

void HideLinkLine() {
    if (linkLineHooks().hideLinkLine) linkLineHooks().hideLinkLine();
}

LinkLineStrokes LinkLineShape(QPointF a_px, QPointF b_px) {
    // The direction with y taken upwards, counter-clockwise from +x.
    const double c_rad = AzimuthFromXY(b_px.x() - a_px.x(), a_px.y() - b_px.y());
    const QPointF middle = (a_px + b_px) / 2;
    auto headEnd = [&](double angle_rad) {
        return QPointF(middle.x() + kArrowSide_px * std::cos(angle_rad),
                       middle.y() - kArrowSide_px * std::sin(angle_rad));
    };
    // For A (0, 0) and B (100, 0) the sides run from (50, 0) back to about (22.9, 12.8) and (22.9,
    // -12.8).
    return {QLineF(a_px, b_px), QLineF(middle, headEnd(c_rad - kArrowTurn_rad)),
            QLineF(middle, headEnd(c_rad + kArrowTurn_rad))};
}

} // namespace radiolink
