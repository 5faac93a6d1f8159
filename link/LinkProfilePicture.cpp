/*
 * Wipes a picture box, then has a link's side view drawn into its image.
 */
#include "link/LinkProfilePicture.h"

#include "link/LinkProfileDrawing.h"
#include "pictures/PictureBox.h"

namespace radiolink {

std::int16_t DrawLinkProfile(PictureBox* picture, std::int16_t unitA, std::int16_t unitB, std::int16_t net) {
    if (!picture) return 0;
    picture->setAutoRedraw(true);
    // Without this, a result below 2 would leave the previous link showing.
    picture->Cls();
    const std::int16_t n = DrawLinkProfileImage(picture->image(), unitA, unitB, net);
    picture->Pen().colour = qRgb(0, 0, 0);
    picture->update();
    return n;
}

} // namespace radiolink
