#include "network/UnitOrdering.h"
#include "network/NetworkRevision.h"

#include <utility>

namespace network {

namespace {

// Compared as the sort compares names: the whole 20-character field, lower
// case, character code by character code (no locale collation), so that
// "Unit    7" comes before "Unit   12" (a blank sorts before a digit).
QString sortKey(const UnitRecord& unit) { return unit.name.text().toLower(); }

bool blankName(const UnitRecord& unit) { return unit.name.trimmed().isEmpty(); }

template <class T>
void permuteTable(Table<T>& table, const UnitOrder& order) {
    const int n = std::min(table.count(), order.units());
    std::vector<T> old;
    old.reserve(std::size_t(n) + 1);
    for (int i = 0; i <= n; ++i) old.push_back(std::move(table[i]));
    for (int i = 1; i <= n; ++i) table[i] = std::move(old[std::size_t(order.formerIndex[std::size_t(i)])]);
    table[0] = std::move(old[0]);
}

template <class T, class Rewrite>
void permuteNetUnitTable(NetUnitTable<T>& table, const UnitOrder& order, Rewrite rewrite) {
    const int n = std::min(table.units(), order.units());
    for (int net = 0; net <= table.nets(); ++net) {
        std::vector<T> old(std::size_t(n) + 1);
        for (int u = 1; u <= n; ++u) old[std::size_t(u)] = table(net, u);
        for (int u = 1; u <= n; ++u) table(net, u) = rewrite(old[std::size_t(order.formerIndex[std::size_t(u)])]);
    }
}

} // namespace

int UnitOrder::newPositionOf(int former) const {
    if (former < 1 || former > units()) return former;
    for (int i = 1; i <= units(); ++i)
        if (formerIndex[std::size_t(i)] == former) return i;
    return former;
}

bool UnitOrder::isIdentity() const {
    for (int i = 0; i <= units(); ++i)
        if (formerIndex[std::size_t(i)] != i) return false;
    return true;
}

UnitOrder IdentityOrder(int units) {
    UnitOrder order;
    order.formerIndex.resize(std::size_t(std::max(units, 0)) + 1);
    for (int i = 0; i <= std::max(units, 0); ++i) order.formerIndex[std::size_t(i)] = i;
    return order;
}

UnitOrder PlanUnitOrder(const NetworkTables& tables, int mode) {
    const int last = tables.units.count();
    UnitOrder order = IdentityOrder(last);
    std::vector<int>& p = order.formerIndex;
    const int k = tables.CurrentUnit;
    switch (mode) {
    case kMoveUnitDown:
        if (k >= 1 && k <= last - 1) std::swap(p[std::size_t(k)], p[std::size_t(k + 1)]);
        break;
    case kMoveUnitUp:
        if (k >= 2 && k <= last) std::swap(p[std::size_t(k)], p[std::size_t(k - 1)]);
        break;
    case kSortUnits: {
        // A plain exchange sort whose exchanges take effect at once: later
        // comparisons for the same i see the unit now at i. Equal names are
        // never exchanged, but the order of equal names may still change,
        // exactly as the exchanges fall.
        std::vector<QString> key(std::size_t(last) + 1);
        std::vector<char> blank(std::size_t(last) + 1);
        for (int i = 1; i <= last; ++i) {
            key[std::size_t(i)] = sortKey(tables.units[i]);
            blank[std::size_t(i)] = blankName(tables.units[i]);
        }
        for (int i = 1; i <= last - 1; ++i)
            for (int j = i + 1; j <= last; ++j) {
                const std::size_t a = std::size_t(i), b = std::size_t(j);
                const bool exchange = blank[a] || (!blank[b] && key[b] < key[a]);
                if (!exchange) continue;
                std::swap(p[a], p[b]);
                std::swap(key[a], key[b]);
                std::swap(blank[a], blank[b]);
            }
        break;
    }
    default:
        break;
    }
    return order;
}

void ApplyUnitOrder(NetworkTables& tables, const UnitOrder& order) {
    if (order.units() != tables.units.count()) return;   // an order made for another network
    permuteTable(tables.units, order);
    permuteTable(tables.unitExtras, order);
    const auto same = [](auto v) { return v; };
    permuteNetUnitTable(tables.membership, order, same);
    permuteNetUnitTable(tables.systemNumber, order, same);
    permuteNetUnitTable(tables.antennaHeight_m, order, same);
    permuteNetUnitTable(tables.antennaElevation, order, same);
    // Inverse of the order, for the aimed azimuths of every net.
    std::vector<int> newPosition(order.formerIndex.size());
    for (int i = 0; i <= order.units(); ++i) newPosition[std::size_t(order.formerIndex[std::size_t(i)])] = i;
    permuteNetUnitTable(tables.antennaAzimuth, order, [&newPosition](std::int16_t code) {
        const int target = code - kAimedAtUnit;
        if (target < 1 || target >= int(newPosition.size())) return code;
        return static_cast<std::int16_t>(kAimedAtUnit + newPosition[std::size_t(target)]);
    });
    tables.CurrentUnit = static_cast<std::int16_t>(order.newPositionOf(tables.CurrentUnit));
}

UnitOrderHooks& unitOrderHooks() {
    static UnitOrderHooks hooks;
    return hooks;
}

UnitOrder ArrangeUnits(int mode) {
    NetworkState& s = state();
    const UnitOrder order = PlanUnitOrder(s, mode);
    if (order.isIdentity()) return order;
    ApplyUnitOrder(s, order);
    for (const auto& follow : unitOrderHooks().followers)
        if (follow) follow(order);
    MarkNetworkModified();
    return order;
}

} // namespace network
