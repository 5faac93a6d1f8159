#include "link/LinkLine.h"

namespace radiolink {

LinkLineHooks& linkLineHooks() {
    static LinkLineHooks hooks;
    return hooks;
}

void ShowLinkLine(std::int16_t unitA, std::int16_t unitB, QRgb colour) {
    if (linkLineHooks().showLinkLine) linkLineHooks().showLinkLine(unitA, unitB, colour);
}

void HideLinkLine() {
    if (linkLineHooks().hideLinkLine) linkLineHooks().hideLinkLine();
}

} // namespace radiolink
