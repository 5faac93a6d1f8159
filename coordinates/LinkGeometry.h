#pragma once
// Small angle function shared by the link analysis, the antenna aiming, the
// terrain views, the link line on maps and the picture tools.

namespace radiolink {

// Direction of the vector (x, y) from the x axis toward the y axis, radians
// in [0, 2 pi); 0 for (0, 0). With x the cosine part and y the sine part of
// an angle it returns that angle.
double AzimuthFromXY(double x, double y);

} // namespace radiolink
