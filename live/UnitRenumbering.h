#pragma once
// When the units are reordered, every unit number kept outside the network
// tables must name the same unit afterwards: the radio link pair, the link
// matrix of the networks (so that no link colour lands on another pair), the
// mobile unit of the combined coverage, and the units the live sources move
// (the own GPS unit). Otherwise a GPS fix after a sort would move another
// unit.
#include "network/UnitOrdering.h"

namespace live {

// Rewrites those numbers for the new order.
void FollowUnitOrder(const network::UnitOrder& order);

// Adds FollowUnitOrder to the followers of network::ArrangeUnits.
void ConnectUnitRenumbering();

} // namespace live
