/*
 * Works out which scroll bars a window needs, shrinking its own copies of the client size as each
 * bar takes room.
 */
#include "pathviewer/ScrollLayout.h"

#include <algorithm>

namespace pathviewer {

ScrollLayout ArrangeScrollBars(int W, int H, int pictureWidth, int pictureHeight, int bar) {
    ScrollLayout s;
    int w = pictureWidth;
    int h = pictureHeight;
    // Each bar is added once, so two rounds settle it; the bound is a guard.
    for (int round = 0; round < 4 && (W < w || H < h); ++round) {
        if (W < w) {
            w = W;
            if (!s.horizontal) {
                s.horizontal = true;
                // With a 390 x 300 client, a 400 x 300 picture and 17-pixel bars, H drops to 283,
                // so the vertical bar follows and 373 x 283 stays visible.
                H -= bar;
            }
        }
        if (H < h) {
            h = H;
            if (!s.vertical) {
                s.vertical = true;
                W -= bar;
            }
        }
    }
    s.visibleWidth = std::max(0, w);
    s.visibleHeight = std::max(0, h);
    s.corner = s.horizontal && s.vertical;
    s.horizontalMax = std::max(0, pictureWidth - s.visibleWidth);
    s.verticalMax = std::max(0, pictureHeight - s.visibleHeight);
    return s;
}

} // namespace pathviewer
