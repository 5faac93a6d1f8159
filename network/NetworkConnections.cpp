#include "network/NetworkModel.h"
#include "terrain/MapNeighbours.h"

namespace network {

void ConnectNetworkToNeighbours() {
    terrain::MapNeighbours& map = terrain::neighbours();
    map.projectFile = [] { return state().ProjectFile; };
    map.units = [] {
        std::vector<terrain::UnitPlace> places;
        const NetworkState& s = state();
        places.reserve(static_cast<std::size_t>(s.units.count()));
        for (int u = 1; u <= s.units.count(); ++u) {
            const UnitRecord& r = s.units[u];
            places.push_back({u, r.longitude_deg, r.latitude_deg, r.elevation_m, r.locked == kUnitLocked,
                              r.name.trimmed()});
        }
        return places;
    };
    map.setUnitElevation = [](int unit, float elevation_m) {
        if (UnitRecord* r = state().units.at(unit); r && unit >= 1 && r->elevation_m != elevation_m)
            r->elevation_m = elevation_m;
    };
}

} // namespace network
