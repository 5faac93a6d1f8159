/*
 * Finds which nets, units and systems go together, and enlarges the network tables by rebuilding
 * them and copying the old entries back. AssociationsOf reads membership and systemNumber into two
 * lists of names with parallel keys; AssociatedRows then needs that result and the same sort mode
 * to turn a row of one list into rows of the other. Nothing is kept here between calls.
 */
#include "network/NetworkManager.h"

#include <algorithm>
#include <utility>

namespace network {
namespace {

// Tests bit 7 alone, whatever the role in the lower bits: 0x80 (role 0) is a member, 0x03 is not.
bool member(const NetworkTables& t, int n, int u) { return (t.membership(n, u) & kMemberBit) != 0; }

// Systems used by the rows of list 1, in system order.
void listUsedSystems(const NetworkTables& t, Associations& a) {
    // Slots are numbered like the systems, slot 0 staying unused, so repeated keys collapse into
    // one row: keys 3, 1, 3 give systems 1 and 3.
    std::vector<bool> used(std::size_t(t.systems.count()) + 1, false);
    for (int s : a.list1Keys)
        if (s >= 1 && s <= t.systems.count()) used[std::size_t(s)] = true;
    for (int s = 1; s <= t.systems.count(); ++s)
        if (used[std::size_t(s)]) {
            a.list2 << t.systems[s].name.trimmed();
            a.list2Keys.push_back(s);
        }
}

} // namespace

QStringList ManagerItemNames(const NetworkTables& t, SortMode mode) {
    QStringList names;
    switch (mode) {
    case SortMode::Network:
        for (int n = 1; n <= t.nets.count(); ++n) names << t.nets[n].name.trimmed();
        break;
    case SortMode::Unit:
        for (int u = 1; u <= t.units.count(); ++u) names << t.units[u].name.trimmed();
        break;
    case SortMode::System:
        for (int s = 1; s <= t.systems.count(); ++s) names << t.systems[s].name.trimmed();
        break;
    }
    return names;
}

Associations AssociationsOf(const NetworkTables& t, SortMode mode, int c) {
    Associations a;
    switch (mode) {
    case SortMode::Network:
        if (!t.nets.contains(c)) return a;
        for (int u = 1; u <= t.units.count(); ++u)
            if (member(t, c, u)) {
                a.list1 << t.units[u].name.trimmed();
                a.list1Keys.push_back(t.systemNumber(c, u));
            }
        listUsedSystems(t, a);
        break;
    case SortMode::Unit:
        if (!t.units.contains(c)) return a;
        for (int n = 1; n <= t.nets.count(); ++n)
            if (member(t, n, c)) {
                a.list1 << t.nets[n].name.trimmed();
                a.list1Keys.push_back(t.systemNumber(n, c));
            }
        listUsedSystems(t, a);
        break;
    case SortMode::System: {
        if (!t.systems.contains(c)) return a;
        std::vector<bool> netUsed(std::size_t(t.nets.count()) + 1, false);
        for (int u = 1; u <= t.units.count(); ++u) {
            // Holds the unit to one row even when it uses the system in several nets.
            bool listed = false;
            for (int n = 1; n <= t.nets.count(); ++n) {
                if (!member(t, n, u) || t.systemNumber(n, u) != c) continue;
                if (!listed) {
                    a.list1 << t.units[u].name.trimmed();
                    a.list1Keys.push_back(u);
                    listed = true;
                }
                netUsed[std::size_t(n)] = true;
            }
        }
        for (int n = 1; n <= t.nets.count(); ++n)
            if (netUsed[std::size_t(n)]) {
                a.list2 << t.nets[n].name.trimmed();
                a.list2Keys.push_back(n);
            }
        // Sized only now that both lists are complete. A net in list 2 is used by at least one
        // listed unit, not necessarily by all, so each pair is tested again.
        a.usage.assign(a.list1Keys.size(), std::vector<bool>(a.list2Keys.size(), false));
        for (std::size_t i = 0; i < a.list1Keys.size(); ++i)
            for (std::size_t j = 0; j < a.list2Keys.size(); ++j) {
                const int u = a.list1Keys[i], n = a.list2Keys[j];
                a.usage[i][j] = member(t, n, u) && t.systemNumber(n, u) == c;
            }
        break;
    }
    }
    return a;
}

std::vector<bool> AssociatedRows(const Associations& a, SortMode mode, bool fromList1, int row) {
    const std::vector<int>& mine = fromList1 ? a.list1Keys : a.list2Keys;
    const std::vector<int>& other = fromList1 ? a.list2Keys : a.list1Keys;
    std::vector<bool> selected(other.size(), false);
    if (row < 0 || std::size_t(row) >= mine.size()) return selected;
    for (std::size_t k = 0; k < other.size(); ++k) {
        // Here the keys are unit and net numbers, and comparing them would pair unit 3 with net 3,
        // so the matrix decides. In the other modes both keys are system numbers: with list 1 keys
        // 3, 1, 3 and list 2 keys 1, 3, row 1 of list 2 selects rows 0 and 2.
        if (mode == SortMode::System)
            selected[k] = fromList1 ? a.usage[std::size_t(row)][k] : a.usage[k][std::size_t(row)];
        else
            selected[k] = other[k] == mine[std::size_t(row)];
    }
    return selected;
}

bool GrowNetworkTables(NetworkTables& t, int nets, int units, int systems) {
    const int oldNets = t.nets.count(), oldUnits = t.units.count(), oldSystems = t.systems.count();
    if (nets < oldNets || units < oldUnits || systems < oldSystems) return false;
    if (nets > kMaxNets || units > kMaxUnits || systems > kMaxSystems) return false;
    if (nets == oldNets && units == oldUnits && systems == oldSystems) return false;

    // Refusals come before this move, so a false return leaves the tables as they were.
    NetworkTables old = std::move(t);
    t = NetworkTables{};
    ReDimNetwork(t, nets, units, systems);
    for (int u = 1; u <= oldUnits; ++u) {
        t.units[u] = old.units[u];
        // Brings back the unit's id too, in place of the new one ReDimNetwork gave it, so a window
        // holding the unit by id still finds it.
        t.unitExtras[u] = old.unitExtras[u];
    }
    for (int s = 1; s <= oldSystems; ++s) {
        t.systems[s] = old.systems[s];
        t.systemExtras[s] = old.systemExtras[s];
    }
    for (int n = 1; n <= oldNets; ++n) {
        t.nets[n] = old.nets[n];
        t.additionalLossPercent[n] = old.additionalLossPercent[n];
    }
    // Copied entry by entry because an offset depends on the net count: growing from 2 to 4 nets
    // moves (1, 1) from offset 4 to 6.
    for (int u = 1; u <= oldUnits; ++u)
        for (int n = 1; n <= oldNets; ++n) {
            t.membership(n, u) = old.membership(n, u);
            t.systemNumber(n, u) = old.systemNumber(n, u);
            t.antennaHeight_m(n, u) = old.antennaHeight_m(n, u);
            t.antennaAzimuth(n, u) = old.antennaAzimuth(n, u);
            t.antennaElevation(n, u) = old.antennaElevation(n, u);
        }
    return true;
}

} // namespace network
