#include "link/LinkState.h"

#include "core/ValueHelpers.h"
#include "network/NetworkNeighbours.h"

namespace radiolink {

LinkState& state() {
    static LinkState link;
    return link;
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
