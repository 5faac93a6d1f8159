/*
 * Keeps the program's one network, created by the first call of state(), and builds tables filled
 * with defaults. ReDimNetwork replaces every table before it sets names and ids, and passes each
 * net through SetNetDefaults; the overloads without a table argument do the same to state().
 */
#include "network/NetworkModel.h"

#include "core/TaskControl.h"
#include "terrain/MapState.h"

namespace network {

NetworkState& state() {
    static NetworkState network;
    // The network-links task scales its progress by the number of units.
    static const bool scaleSet = [] {
        // Registered once, but the count is read each time the function is called, so it follows a
        // later ReDimNetwork.
        taskScales().unitCount = [] { return state().units.count(); };
        return true;
    }();
    (void)scaleSet;
    return network;
}

QString& CurrentMapFile() { return terrain::state().MapFile; }

UnitId NewUnitId() {
    static UnitId last = 0;
    return ++last;
}

// The number is padded with blanks on the left: unit 7 gets four blanks between "Unit" and the 7.
QString DefaultUnitName(int unit) { return QStringLiteral("Unit%1").arg(unit, 5); }
QString DefaultSystemName(int system) { return QStringLiteral("System%1").arg(system, 4); }
QString DefaultNetName(int net) { return QStringLiteral("Net%1").arg(net, 3); }

void ReDimNetwork(NetworkTables& t, int nets, int units, int systems) {
    t.units = Table<UnitRecord>(units);
    t.systems = Table<SystemRecord>(systems);
    t.nets = Table<NetRecord>(nets);
    t.membership = NetUnitTable<std::uint8_t>(nets, units, 0);
    // Filled with 1, not 0, since system numbers count from 1.
    t.systemNumber = NetUnitTable<std::int16_t>(nets, units, 1);
    t.antennaHeight_m = NetUnitTable<float>(nets, units, 0.0f);
    t.antennaAzimuth = NetUnitTable<std::int16_t>(nets, units, 0);
    t.antennaElevation = NetUnitTable<std::int16_t>(nets, units, 0);
    t.unitExtras = Table<UnitExtra>(units);
    t.systemExtras = Table<SystemExtra>(systems);
    t.additionalLossPercent = Table<double>(nets);

    // The record defaults (position 0, enabled, white on black, 10 W ...)
    // come with the records; only the numbered names are set here.
    for (int u = 1; u <= units; ++u) t.units[u].name.set(DefaultUnitName(u));
    // Entry 0 gets an id as well, and a rebuild draws new numbers instead of reusing earlier ones.
    for (int u = 0; u <= units; ++u) t.unitExtras[u].id = NewUnitId();
    t.CurrentUnit = 1;
    for (int s = 1; s <= systems; ++s) t.systems[s].name.set(DefaultSystemName(s));
    for (int n = 1; n <= nets; ++n) {
        t.nets[n].name.set(DefaultNetName(n));
        SetNetDefaults(t, n);
    }
}

void ReDimNetwork(std::int16_t nets, std::int16_t units, std::int16_t systems) {
    ReDimNetwork(state(), nets, units, systems);
}

void SetNetDefaults(NetworkTables& t, int net) {
    // at() also hands out the reserved entry 0, so the test for net < 1 is needed beside the null
    // check.
    NetRecord* n = t.nets.at(net);
    if (!n || net < 1) return;
    // Every field takes its default but the name and the rebroadcasts.
    const NetRecord kept = *n;
    *n = NetRecord{};
    n->name = kept.name;
    n->maxRebroadcasts = kept.maxRebroadcasts;
}

void SetNetDefaults(std::int16_t net) { SetNetDefaults(state(), net); }

} // namespace network
