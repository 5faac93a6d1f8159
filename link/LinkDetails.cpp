#include "link/LinkDetails.h"

#include "link/LinkDetailTexts.h"
#include "link/LinkProfilePicture.h"

namespace radiolink {

void ComputeLinkDetails(PictureBox* picture, std::int16_t unitA, std::int16_t unitB, std::int16_t net) {
    const std::int16_t n = DrawLinkProfile(picture, unitA, unitB, net);
    if (n <= 0) return;
    FillLinkDetailTexts(unitA, unitB, net, std::nullopt);
}

} // namespace radiolink
