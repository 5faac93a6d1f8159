#include "link/LinkState.h"

#include "core/ValueHelpers.h"
#include "network/NetworkNeighbours.h"

namespace radiolink {

LinkState& state() {
    static LinkState link;
    return link;
}

bool ProfileIsOfLink(std::int16_t unitA, std::int16_t unitB) {
    const LinkState& link = state();
    return unitA > 0 && unitB > 0 && link.profileUnitA == unitA && link.profileUnitB == unitB &&
           link.pathProfile.intervals() >= 1;
}

void ForgetLinkProfile() {
    LinkState& link = state();
    link.pathProfile.elevations[1] = 0;
    link.profileVoids = {};
    link.profileUnitA = 0;
    link.profileUnitB = 0;
    link.kmlPathPoints.assign(1, KmlPathPoint{});
    link.kmlPathClasses.assign(1, 0);
}

int ProfileIntervalLimit() {
    // A settings file edited by hand may hold any number. No interval, or
    // fewer, is no limit a profile can keep: it reads as the default. The
    // profile arrays end at point kMaxProfileIntervals.
    const std::int32_t wanted = state().MaxPflPts;
    if (wanted < 1) return kMaxPflPtsDefault;
    return MinVar(wanted, kMaxProfileIntervals);
}

void ConnectLinkToNeighbours() {
    network::neighbours().resetLinkPair = [] { state().linkPair = LinkPair{}; };
}

} // namespace radiolink
