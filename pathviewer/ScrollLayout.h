#pragma once
// Where the picture's scroll bars go when the window's client area is
// smaller than the picture. A bar takes room from the other direction, so
// once one is needed the other often is too.
namespace pathviewer {

// Thickness of the scroll bars, in pixels.
inline constexpr int kScrollBarThickness_px = 17;

struct ScrollLayout {
    bool horizontal = false;
    bool vertical = false;
    bool corner = false;     // the box between two shown bars
    int visibleWidth = 0;    // of the picture; also the horizontal bar's width and the vertical bar's left
    int visibleHeight = 0;   // also the vertical bar's height and the horizontal bar's top
    int horizontalMax = 0;
    int verticalMax = 0;
};

ScrollLayout ArrangeScrollBars(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight,
                               int barThickness = kScrollBarThickness_px);

} // namespace pathviewer
