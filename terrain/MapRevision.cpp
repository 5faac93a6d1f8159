#include "terrain/MapRevision.h"

namespace terrain {

namespace {

std::uint64_t& revision() {
    static std::uint64_t r = 1;
    return r;
}

} // namespace

std::uint64_t MapRevision() { return revision(); }

void NoteMapChange() { ++revision(); }

} // namespace terrain
