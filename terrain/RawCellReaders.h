#pragma once
// The key to the current map's elevation cells as they are stored, for the
// readers that use them for something else than ground under a link: the
// map's own folder (extraction, the .map file, layers, statistics,
// history), the pictures drawn from the grid, its editor, and the readers
// of a place on the grid. Ground is read through terrain/ElevationSampler.h
// and terrain/MapGridLookup.h. scripts/check-ground-reads.py keeps this
// header to the files it lists, each with its reason.
#include "terrain/MapRecords.h"

namespace terrain {

struct RawCellReaders {
    static constexpr RawCellsKey Key() { return {}; }
};

} // namespace terrain
