#include "network/NetworkRevision.h"

#include "network/NetworkModel.h"
#include "terrain/MapRevision.h"

namespace network {

namespace {

std::uint64_t& revision() {
    static std::uint64_t r = 1;
    return r;
}

} // namespace

// A new map moves every link over it: the map's own revision is part of it.
std::uint64_t NetworkRevision() { return revision() + terrain::MapRevision(); }

void NoteNetworkChange() { ++revision(); }

void MarkNetworkModified() {
    state().NetworkModified = true;
    NoteNetworkChange();
}

} // namespace network
