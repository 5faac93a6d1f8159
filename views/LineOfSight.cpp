#include "views/LineOfSight.h"

#include "terrain/LandCover.h"
#include "terrain/MapGeometry.h"

namespace views {

bool TerrainTopAt(int column, int row, float& top_m) {
    float elevation_m = 0;
    std::uint8_t landCover = 0;
    if (!terrain::InterpolateElevation(float(column), float(row), elevation_m, landCover)) return false;
    top_m = elevation_m + terrain::GetLandHeight(landCover);
    return true;
}

bool TheoreticalHorizonDip(double eye_m, double& dip_deg) {
    if (!(eye_m >= 0)) return false;
    // Angle below the horizontal of the tangent from the eye to a sphere of
    // radius R: cos(dip) = R / (R + h), i.e. tan(dip) = sqrt(((R + h) / R)^2 - 1).
    const double ratio = 1.0 + eye_m / kHorizonEarthRadius_km / 1000.0;
    dip_deg = -std::atan(std::sqrt(ratio * ratio - 1.0)) * 180.0 / M_PI;
    return true;
}

} // namespace views
