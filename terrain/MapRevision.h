#pragma once
// The map's revision: one number that moves on whenever the current map's
// grids are replaced (extracted, opened, made blank for a network, put back
// after a stopped extraction), so that figures computed over the map know
// they are old by comparing one number.
#include <cstdint>

namespace terrain {

// The current revision; it only grows during a run.
std::uint64_t MapRevision();

// The current map's grids were replaced.
void NoteMapChange();

} // namespace terrain
