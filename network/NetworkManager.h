#pragma once
// What the network manager shows and does, without its window: the
// associations between nets, units and radio systems, and the enlargement of
// the network tables that keeps every entry at its index.
#include "network/NetworkModel.h"

#include <QStringList>

#include <cstdint>
#include <vector>

namespace network {

// The kind of item listed on the left.
enum class SortMode : int { Network = 0, Unit = 1, System = 2 };

// The trimmed names of every net, unit or system, in table order.
QStringList ManagerItemNames(const NetworkTables& tables, SortMode mode);

// The items associated with item `item` (1-based) of the kind:
//   Network: list 1 its member units (key: the system each uses in it),
//            list 2 the systems they use (key: the system);
//   Unit:    list 1 the nets it belongs to (key: the system it uses there),
//            list 2 those systems (key: the system);
//   System:  list 1 the units that use it in some net (key: the unit),
//            list 2 the nets where they do (key: the net), and usage(i, j)
//            true when unit i uses it in net j.
struct Associations {
    QStringList list1, list2;
    std::vector<int> list1Keys, list2Keys;
    std::vector<std::vector<bool>> usage;   // System only: [row of list 1][row of list 2]
};
Associations AssociationsOf(const NetworkTables& tables, SortMode mode, int item);

// The rows of the other list to select when `row` is the single row chosen
// in list 1 (fromList1) or list 2.
std::vector<bool> AssociatedRows(const Associations& a, SortMode mode, bool fromList1, int row);

// Rebuilds the tables with the larger counts (none may be smaller than
// now) and puts every unit, system and net, every net-by-unit entry and every
// side-table value back at its index; the new entries hold the defaults.
// Returns false, changing nothing, when no count grows or one would shrink
// or pass the limits (50 nets, 2000 units and systems).
bool GrowNetworkTables(NetworkTables& tables, int nets, int units, int systems);

} // namespace network
