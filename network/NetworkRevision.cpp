#include "network/NetworkRevision.h"

#include "network/NetworkModel.h"

namespace network {

namespace {

std::uint64_t& revision() {
    static std::uint64_t r = 1;
    return r;
}

} // namespace

std::uint64_t NetworkRevision() { return revision(); }

void NoteNetworkChange() { ++revision(); }

void MarkNetworkModified() {
    state().NetworkModified = true;
    NoteNetworkChange();
}

} // namespace network
