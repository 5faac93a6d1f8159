#pragma once
// The network's revision: one number that moves on whenever something a
// link's figures hang on has changed, so that a window showing figures of
// the network knows, by comparing one number, that it has to compute them
// again.
//
// The tables move it themselves: every writable access to a unit, net or
// system table (and every table given a whole new content) passes
// NoteTableAccess (NetworkModel.h), after which the next reading of the
// revision compares the tables and the network's style with those it saw
// last and moves on when they differ. A writer needs no line of its own,
// and a reader that happened to take a writable entry moves nothing. The
// same access tells the watchers (WatchNetworkTables) once the program is
// back in its main loop, so that a window that stays open while a live
// position, a report or an editor changes the network follows at once.
//
// The options dialogs whose values enter a link's figures (the profile and
// elevation options, the S-meter scale) hold no table: they say so through
// NoteLinkOptionChange. A new map moves it through the map's own revision
// (terrain/MapRevision.h).
#include <cstdint>
#include <functional>

namespace network {

// The current revision; it only grows during a run.
std::uint64_t NetworkRevision();

// An option outside the network tables that a link's figures hang on
// changed (or may have).
void NoteLinkOptionChange();

// The user changed the network: it is marked as modified (to be saved). The
// revision needs nothing: the tables moved it.
void MarkNetworkModified();

// `look` runs from the main loop after the tables were accessed for writing,
// at most once per turn of the loop; it is to read NetworkRevision and
// compare. Returns a handle for StopWatchingNetworkTables.
int WatchNetworkTables(std::function<void()> look);
void StopWatchingNetworkTables(int handle);

} // namespace network
