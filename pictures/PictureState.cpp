#include "pictures/PictureState.h"

namespace pictures {

PictureState& state() {
    static PictureState s;
    return s;
}

} // namespace pictures
