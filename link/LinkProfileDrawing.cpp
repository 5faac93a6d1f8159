#include "link/LinkProfileDrawing.h"

#include "link/LinkState.h"

namespace radiolink {

std::int16_t DrawLinkProfileImage(QImage&, std::int16_t, std::int16_t, std::int16_t) { return 0; }

float ProfileElevToY(float) { return 0; }
float ProfileDistToX(float) { return 0; }
double ProfilePointAtX(double) { return 0; }

} // namespace radiolink
