#include "pictures/UnitOverlayHooks.h"

namespace pictures {

// Here rather than beside the unit markers (overlays/): the picture window's
// own mouse handling reads these hooks too.
UnitOverlayHooks& unitOverlayHooks() {
    static UnitOverlayHooks hooks;
    return hooks;
}

} // namespace pictures
