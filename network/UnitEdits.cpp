/*
 * Edits rows of two parallel tables, units for the record and unitExtras for icon byte and
 * description. An icon is split between them, its bank in the flags and its byte in the extras, so
 * both are written together. A snapshot is a plain copy that stays valid while the tables change.
 */
#include "network/UnitEdits.h"

namespace network {

void ClearUnit(NetworkTables& tables, int unit) {
    if (!tables.units.contains(unit)) return;
    UnitRecord cleared;
    cleared.name.set(QString());
    cleared.foreColor = kWhite;
    cleared.backColor = 0;
    cleared.flags = kUnitEnabled;
    cleared.longitude_deg = 0;
    cleared.latitude_deg = 0;
    cleared.elevation_m = 0;
    cleared.labelStyle = 0;
    cleared.locked = 0;
    // Replaces the whole record, so a field not set above falls to the UnitRecord default instead
    // of keeping its old value.
    tables.units[unit] = cleared;
    UnitExtra& extra = tables.unitExtras[unit];
    extra.description.clear();
    extra.iconByte = 0;   // with bank 0: icon 1
    for (int net = 1; net <= tables.membership.nets(); ++net) tables.membership(net, unit) = 0;
}

void ApplyUnitStyle(NetworkTables& tables, int from, const std::vector<int>& targets) {
    if (!tables.units.contains(from)) return;
    const UnitRecord& source = tables.units[from];
    const std::uint8_t iconByte = tables.unitExtras[from].iconByte;
    for (const int t : targets) {
        if (t == from || !tables.units.contains(t)) continue;
        UnitRecord& target = tables.units[t];
        target.foreColor = source.foreColor;
        target.backColor = source.backColor;
        // The icon bank travels in here and must match the icon byte set below: icon 300 is bank 1
        // with byte 43.
        target.flags = source.flags;
        target.labelStyle = source.labelStyle;
        tables.unitExtras[t].iconByte = iconByte;
    }
}

UnitSnapshot TakeUnitSnapshot(const NetworkTables& tables, int unit) {
    UnitSnapshot snapshot;
    // The snapshot's unit stays 0 here, which RestoreUnitSnapshot answers with false.
    if (!tables.units.contains(unit)) return snapshot;
    snapshot.unit = unit;
    snapshot.record = tables.units[unit];
    snapshot.iconByte = tables.unitExtras[unit].iconByte;
    snapshot.description = tables.unitExtras[unit].description;
    return snapshot;
}

bool RestoreUnitSnapshot(NetworkTables& tables, const UnitSnapshot& snapshot) {
    if (!tables.units.contains(snapshot.unit)) return false;
    tables.units[snapshot.unit] = snapshot.record;
    tables.unitExtras[snapshot.unit].iconByte = snapshot.iconByte;
    tables.unitExtras[snapshot.unit].description = snapshot.description;
    return true;
}

} // namespace network
