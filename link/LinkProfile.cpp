// BuildLinkProfile: the profile of a unit pair as every link computation
// builds it.
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "network/NetworkModel.h"
#include "network/UnitQueries.h"
#include "terrain/MapState.h"

namespace radiolink {

int BuildLinkProfile(std::int16_t unitA, std::int16_t unitB, std::int16_t net) {
    PathProfile& profile = state().pathProfile;
    // Until this pair's profile is whole the profile is no link's.
    state().profileUnitA = state().profileUnitB = 0;
    const network::NetworkState& network = network::state();
    if (!network.units.contains(unitA) || !network.units.contains(unitB)) {
        profile.elevations[1] = 0;
        return 0;
    }
    const network::UnitRecord& a = network.units[unitA];
    const network::UnitRecord& b = network.units[unitB];

    int n = 0;
    if (terrain::state().SRTMuse != 0) {
        const ProfileEnd endA{a.latitude_deg, a.longitude_deg, a.elevation_m + network::UnitAntennaHeight(net, unitA)};
        const ProfileEnd endB{b.latitude_deg, b.longitude_deg, b.elevation_m + network::UnitAntennaHeight(net, unitB)};
        if (ExtractProfile(endA, endB, 0, ProfileMode::Build)) n = profile.intervals();
    } else {
        n = ExtractGridProfile(unitA, unitB);
    }
    if (n >= 1) {
        // The antennas stand on the units' own ground, not on the terrain
        // the map or the tiles give at their places.
        profile.elevation_m(0) = a.elevation_m;
        profile.elevation_m(n) = b.elevation_m;
        state().profileUnitA = unitA;
        state().profileUnitB = unitB;
    }
    return n;
}

} // namespace radiolink
