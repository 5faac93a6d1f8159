#include "overlays/OverlayConnections.h"

#include "network/NetworkNeighbours.h"
#include "overlays/NetworkDrawing.h"
#include "overlays/UnitMarkers.h"
#include "overlays/UnitMarkerRules.h"
#include "pictures/MapOverlays.h"
#include "terrain/MapNeighbours.h"

namespace overlays {

void ConnectOverlaysToProgram() {
    // An extraction redraws the network when the automatic redraw is on.
    terrain::neighbours().redrawNetwork = [] { DrawNetwork(NetworkDrawMode::All); };
    // A network file ends its loading by drawing the network.
    network::neighbours().drawNetwork = [](std::int16_t mode) { DrawNetwork(mode); };

    pictures::MapOverlayServices& services = pictures::mapOverlayServices();
    services.redrawUnit = [](int unit) { DrawUnits(unit, UnitDrawMode::Repaint); };
    services.moveCurrentUnit = [](float lon_deg, float lat_deg) { SetUnitPosition(lon_deg, lat_deg); };
}

} // namespace overlays
