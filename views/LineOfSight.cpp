/*
 * Gives the line-of-sight tools one grid cell's ground and clutter, the dip of the sea-level
 * horizon, and the wording of their refusals and notes.
 */
#include "views/LineOfSight.h"

#include "terrain/LandCover.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapGridLookup.h"
#include "terrain/MapState.h"

namespace views {

CellGround CellGroundAt(int column, int row) {
    CellGround cell;
    float elevation_m = 0;
    std::uint8_t landCover = 0;
    cell.onGrid = terrain::InterpolateElevation(float(column), float(row), elevation_m, landCover);
    if (!cell.onGrid) return cell;
    // The interpolated elevation is dropped: that call serves for the grid test and the land
    // cover, while an empty ground here still leaves the cell on the grid.
    cell.ground_m = MapGroundAtGrid(float(column), float(row));
    cell.clutter_m = terrain::GetLandHeight(landCover);
    return cell;
}

QString ObserverWithoutGroundText(const QString& observer, const QString& reason) {
    return QStringLiteral("No line of sight from \"%1\": no ground under it (%2).").arg(observer, reason);
}

QString ObserverOffPictureText(const QString& observer) {
    return QStringLiteral("No line of sight from \"%1\": it lies outside the map picture.").arg(observer);
}

QString CellsWithoutGroundNote(long long cells) {
    if (cells <= 0) return QString();
    if (cells == 1) return QStringLiteral("1 cell stands on ground without data and is left unpainted.");
    return QStringLiteral("%1 cells stand on ground without data and are left unpainted.").arg(cells);
}

bool TheoreticalHorizonDip(double eye_m, double& dip_deg) {
    // The negated test turns away NaN too, and dip_deg then keeps its old value.
    if (!(eye_m >= 0)) return false;
    // Angle below the horizontal of the tangent from the eye to a sphere of
    // radius R: cos(dip) = R / (R + h), i.e. tan(dip) = sqrt(((R + h) / R)^2 - 1).
    const double ratio = 1.0 + eye_m / kHorizonEarthRadius_km / 1000.0;
    // An eye at 100 m gives a ratio of 1.0000157 and a dip of about -0.32 degrees.
    dip_deg = -std::atan(std::sqrt(ratio * ratio - 1.0)) * 180.0 / M_PI;
    return true;
}

} // namespace views
