/*
 * Converts a unit's stored position to picture pixels and has the picture box paint the antenna
 * figure there, returning without drawing at the first lookup that fails.
 */
#include "antenna/AntennaOnPicture.h"

#include "antenna/AntennaDrawing.h"
#include "network/NetworkModel.h"
#include "pictures/KeepPicture.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/frmPic.h"

#include <QPainter>

namespace coverage {

void DrawAntennaPattern(PictureBox* box, std::int16_t unit, const QString& patternName, float antennaAzimuth_deg,
                        bool background, bool big) {
    const frmPic* window = pictures::WindowOfPictureBox(box);
    if (!window) return;
    const network::NetworkState& s = network::state();
    if (!s.units.contains(unit)) return;
    const network::UnitRecord& u = s.units[unit];
    float x = 0, y = 0;
    // Longitude goes before latitude here; x and y are used only after this succeeds.
    if (!GeoToPicture(*window, u.longitude_deg, u.latitude_deg, x, y)) return;

    AntennaPatternFigure figure;
    figure.centre = QPointF(x, y);
    figure.patternName = patternName;
    figure.antennaAzimuth_deg = antennaAzimuth_deg;
    figure.background = background;
    figure.big = big;
    // The lambda holds the local figure by reference, so it must run before this function returns.
    box->draw([&figure](QPainter& painter) { DrawAntennaPatternFigure(painter, figure); });
}

} // namespace coverage
