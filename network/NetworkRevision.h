#pragma once
// The network's revision: one number that moves on whenever something a
// link's figures hang on may have changed, so that a window showing figures
// of the network knows, by comparing one number, that it has to compute
// them again.
//
// Every writer moves it: the editors of the network tables and of the
// network's style (through MarkNetworkModified), a new, opened or enlarged
// network, a unit moved on a map, and the options dialogs whose values enter
// a link's figures (the profile and elevation options, the S-meter scale),
// through NoteNetworkChange. A new map (extracted, opened) moves it too,
// through the map's own revision (terrain/MapRevision.h).
#include <cstdint>

namespace network {

// The current revision; it only grows during a run.
std::uint64_t NetworkRevision();

// The network or an option its figures hang on changed (or may have).
void NoteNetworkChange();

// The user changed the network: it is marked as modified (to be saved) and
// its revision moves on.
void MarkNetworkModified();

} // namespace network
