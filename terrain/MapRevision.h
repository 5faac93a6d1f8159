#pragma once
// The map's revision: one number that moves on whenever the current map's
// elevations may change (extracted, opened, made blank for a network, put
// back after a stopped extraction, a cell written), so that figures
// computed over the map know they are old by comparing one number. The
// elevation grid moves it itself: its cells are handed out for writing only
// through MapElevationGrid::raw, which notes the change.
#include <cstdint>

namespace terrain {

// The current revision; it only grows during a run.
std::uint64_t MapRevision();

// The current map's elevations were handed out for writing.
void NoteMapChange();

} // namespace terrain
