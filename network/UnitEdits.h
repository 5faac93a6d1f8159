#pragma once
// Edits of whole units made by the units window: clearing units, copying
// one unit's label style onto others, and the one-unit undo snapshot.
#include "network/NetworkModel.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace network {

// Style byte bits of a unit's label.
inline constexpr std::uint8_t kLabelTransparent = 0x01;
inline constexpr std::uint8_t kLabelAlignMask = 0x06;   // 0 centre, 1 right, 2 left, times 2
inline constexpr std::uint8_t kNoLabel = 0x80;

// Name, position, colours, style, lock, description and icon back to those
// of an empty unit (blank name, white on black, enabled, at 0, 0, icon 1)
// and no membership in any net. Its systems, antenna heights and antenna
// directions stay. Indices outside the table are skipped.
void ClearUnit(NetworkTables& tables, int unit);

// Gives every target the label style of `from`: fore and back colour, the
// whole flags word (enabled bit and icon bank), the style byte and the icon
// byte. `from` itself and indices outside the table are skipped.
void ApplyUnitStyle(NetworkTables& tables, int from, const std::vector<int>& targets);

// One unit as it was: its record, icon byte and description.
struct UnitSnapshot {
    int unit = 0;   // 0: no snapshot
    UnitRecord record;
    std::uint8_t iconByte = 0;
    QString description;
};
UnitSnapshot TakeUnitSnapshot(const NetworkTables& tables, int unit);
// Writes the snapshot back into its unit; false when it names no unit.
bool RestoreUnitSnapshot(NetworkTables& tables, const UnitSnapshot& snapshot);

} // namespace network
