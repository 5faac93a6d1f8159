#pragma once
// The link line on the map pictures: the one entry every link drawing goes
// through to mark the current link on the maps, and to take the mark away.
// The picture windows connect it (setLinkLineHooks); until they do, both
// calls do nothing.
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

} // namespace radiolink
