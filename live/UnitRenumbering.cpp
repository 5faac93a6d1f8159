#include "live/UnitRenumbering.h"

#include "coverage/CoverageState.h"
#include "link/LinkState.h"
#include "live/LivePositions.h"

namespace live {

namespace {

std::int16_t follow(const network::UnitOrder& order, std::int16_t unit) {
    return static_cast<std::int16_t>(order.newPositionOf(unit));
}

// Entries of units beyond the order (a matrix sized for another network)
// keep their place.
int formerOf(const network::UnitOrder& order, int position) {
    return position >= 1 && position <= order.units() ? order.formerIndex[std::size_t(position)] : position;
}

// The link matrix keeps a pair's direct entry below the diagonal and its
// relay entry above it, so a pair whose two units change their order also
// changes triangle.
void reorderLinkMatrix(radiolink::LinkMatrix& matrix, const network::UnitOrder& order) {
    if (matrix.units() == 0) return;
    const radiolink::LinkMatrix old = matrix;
    const int units = matrix.units();
    for (int net = 0; net <= matrix.nets(); ++net)
        for (int a = 0; a <= units; ++a)
            for (int b = 0; b <= units; ++b) {
                const int fa = formerOf(order, a);
                const int fb = formerOf(order, b);
                if (a == b) matrix(net, a, b) = old.at(net, fa, fb);
                else if (a > b) matrix(net, a, b) = old.direct(net, fa, fb);
                else matrix(net, a, b) = old.relay(net, fa, fb);
            }
}

} // namespace

void FollowUnitOrder(const network::UnitOrder& order) {
    radiolink::LinkState& link = radiolink::state();
    link.linkPair.CentreUnit = follow(order, link.linkPair.CentreUnit);
    link.linkPair.MobileUnit = follow(order, link.linkPair.MobileUnit);
    reorderLinkMatrix(link.linkMatrix, order);
    coverage::CoverageState& cov = coverage::coverageState();
    cov.CombinedMobile = order.newPositionOf(cov.CombinedMobile);
    LiveSettings& s = settings();
    s.GPSunit = follow(order, s.GPSunit);
}

void ConnectUnitRenumbering() { network::unitOrderHooks().followers.push_back(FollowUnitOrder); }

} // namespace live
