#pragma once
// The link line on the map pictures: the one entry every link drawing goes
// through to mark the current link on the maps, and to take the mark away,
// and the shape of the mark.
//
// The mark is a line from unit A to unit B with an arrow head at its middle
// pointing towards B, made of the six overlay lines Line4 of each picture
// window (LinkLineOnMaps.h places them). The windows lie above this engine:
// the program's start-up connects the hooks (ConnectLinkLineToMaps); until
// then both calls do nothing.
#include <QLineF>
#include <QPointF>
#include <QRgb>

#include <cstdint>
#include <functional>

namespace radiolink {

struct LinkLineHooks {
    // Draws the link between units A and B on every map picture in the
    // colour, then the two units' markers again.
    std::function<void(std::int16_t unitA, std::int16_t unitB, QRgb colour)> showLinkLine;
    // Hides the link line on every picture.
    std::function<void()> hideLinkLine;
};

LinkLineHooks& linkLineHooks();

void ShowLinkLine(std::int16_t unitA, std::int16_t unitB, QRgb colour);
void HideLinkLine();

// Each side of the arrow head is this long and turned this far from the
// direction of the line, so that the head points towards B.
inline constexpr double kArrowSide_px = 30.0;
inline constexpr double kArrowTurn_rad = 2.7;

// The three strokes of the mark, in picture pixels (y growing downwards):
// the line from A to B and the two sides of the head, each from the middle
// of the line outwards. A and B on the same pixel point the head along +x.
struct LinkLineStrokes {
    QLineF line;
    QLineF headSide1;
    QLineF headSide2;
};
LinkLineStrokes LinkLineShape(QPointF a_px, QPointF b_px);

} // namespace radiolink
