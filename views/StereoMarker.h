#pragma once
// The stereo cursor of the stereo pictures: two small squares, red and cyan,
// whose horizontal separation (the depth) gives the mark its apparent depth
// through red/cyan glasses, each framed by a larger square of the other
// colour. One cursor state serves every stereo picture.
#include <QRect>

namespace views {

struct StereoMarkerState {
    float x = 0, y = 0;   // picture pixels, y from the top
    float depth = 0;      // pixels between the two small squares, -10 .. 30
};
StereoMarkerState& stereoMarker();

inline constexpr float kLeastStereoDepth_px = -10;
inline constexpr float kLargestStereoDepth_px = 30;

// Absolute: the cursor moves to (x, y), its depth stays. Relative: x, y and
// depthStep are added, the depth kept within -10 .. 30.
void MoveStereoMarker(StereoMarkerState& m, float x, float y, float depthStep, bool relative);

// Where the four squares lie for a cursor: the red small square is centred
// Int((D + 1) / 2) pixels right of x and the cyan one Int(D / 2) left of it,
// so they stand exactly D apart, red on the right for a positive depth; each
// large square frames the small square of the other colour one pixel wider
// on every side.
struct StereoMarkerSquares {
    QRect red;         // Shape1(0): 9 x 9, red
    QRect cyan;        // Shape1(1): 9 x 9, cyan
    QRect cyanFrame;   // Shape1(2): 11 x 11 around the red one
    QRect redFrame;    // Shape1(3): 11 x 11 around the cyan one
};
StereoMarkerSquares StereoMarkerGeometry(const StereoMarkerState& m);

// The stereo picture's depth scale: metres of elevation per pixel of
// disparity, a tenth of the map's drawing range (counted as at least 1 m).
float StereoDepthScale(float minx_m, float maxx_m);

} // namespace views
