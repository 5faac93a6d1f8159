#pragma once
// Reordering the units of the network. A unit is known everywhere by its
// position in the units table, so a new order is a permutation that every
// per-unit table, every net-by-unit table and every stored unit number must
// follow. The network's own tables and references follow here; the parts
// above the network that keep unit numbers (the link pair and link matrix,
// the combined-coverage mobile, the live positions) follow through the hook.
#include "network/NetworkModel.h"

#include <functional>
#include <vector>

namespace network {

// formerIndex[i] is the position that the unit now at position i had before
// (1-based; entry 0 stays 0).
struct UnitOrder {
    std::vector<int> formerIndex;

    int units() const { return formerIndex.empty() ? 0 : int(formerIndex.size()) - 1; }
    // The new position of the unit that was at `former`. Numbers that name no
    // unit of the table (0 for none, or beyond the table) come back unchanged.
    int newPositionOf(int former) const;
    bool isIdentity() const;
};

// The identity order of n units.
UnitOrder IdentityOrder(int units);

enum ArrangeMode : int {
    kSortUnits = 1,       // by name, blanks last
    kMoveUnitDown = 2,    // exchange CurrentUnit with the next unit
    kMoveUnitUp = 3,      // exchange CurrentUnit with the previous unit
};

// The order the mode gives, without changing anything. Any other mode gives
// the identity.
UnitOrder PlanUnitOrder(const NetworkTables& tables, int mode);

// Moves every per-unit and net-by-unit table into the order and rewrites the
// references the tables hold: antennas aimed at a unit (kAimedAtUnit + n)
// and CurrentUnit. An aim at a unit outside the table is left as it is.
void ApplyUnitOrder(NetworkTables& tables, const UnitOrder& order);

// What else keeps unit numbers. Each entry rewrites its numbers with
// order.newPositionOf; start-up connects them.
struct UnitOrderHooks {
    std::vector<std::function<void(const UnitOrder& order)>> followers;
};
UnitOrderHooks& unitOrderHooks();

// Sort, move down or move up the units of the network in memory: plans the
// order, applies it, lets every follower rewrite its unit numbers and marks
// the network modified when anything moved. Returns the order.
UnitOrder ArrangeUnits(int mode);

} // namespace network
