#pragma once
// The geometry of the antenna pattern viewer's 3-D wire view: where a point
// of the pattern surface lands on the viewer's square picture, and the turn
// of a viewing direction that shows an antenna whose boresight points
// straight up ("Vertical").
#include <cstdint>

namespace coverage {

// What the viewer stores before it draws.
struct AntennaViewState {
    // Width of the viewer's 3-D picture in pixels.
    float AntennaViewSize = 0;
};

AntennaViewState& antennaViewState();

// A point of the pattern surface on the viewer's picture.
struct AntennaViewPoint {
    std::int32_t x = 0;   // pixels from the left
    std::int32_t y = 0;   // pixels from the top
    float depth = 0;      // toward the viewer (up); the viewer shades by it
};

// The point at azimuth and elevation (degrees) and relative gain g (0 at the
// centre, 1 at 0.91 of the half width) on a sphere around the picture's
// centre seen from above, north up, with the current AntennaViewSize. x and
// y are rounded to whole pixels, halves to even.
AntennaViewPoint ProjectAntennaPoint(float azimuth_deg, float elevation_deg, float relativeGain);

// A viewing direction, degrees.
struct AntennaDirection {
    float azimuth_deg = 0;     // 0..359 (see RotateAntennaAngles)
    float elevation_deg = 0;   // -90..90
};

// The direction turned by 90 degrees about the east-west axis, so that a
// pattern read at the result looks like the antenna with its boresight
// straight up: the horizon at azimuth 0 comes out at elevation 90, straight
// up on the horizon at azimuth 270.
AntennaDirection RotateAntennaAngles(float azimuth_deg, float elevation_deg);

} // namespace coverage
