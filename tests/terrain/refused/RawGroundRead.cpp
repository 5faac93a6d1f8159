// Kept out of the build: compiled by RawGroundReadRefused.cmake once for
// each SPELLING, each a way of reading the map's elevation cells raw from a
// file the ground check does not list. Every one must be refused by the
// compiler as private; SPELLING 0 is the listed readers' own way (with the
// key of terrain/RawCellReaders.h) and must compile, so that a refusal is
// known to come from the key and not from a broken include.
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

#include <cstdint>

#define GROUND terrain::state().elevationGrid

namespace {

const terrain::MapElevationGrid& returnedGrid() { return terrain::state().elevationGrid; }

} // namespace

int readRaw() {
#if SPELLING == 0
    return terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(3, 4);
#elif SPELLING == 1   // a reference alias
    const auto& grid = terrain::state().elevationGrid;
    return grid(3, 4);
#elif SPELLING == 2   // a pointer alias
    const terrain::MapElevationGrid* grid = &terrain::state().elevationGrid;
    return (*grid)(3, 4);
#elif SPELLING == 3   // a lambda's capture
    const auto read = [&grid = terrain::state().elevationGrid](int c, int r) { return grid(c, r); };
    return read(3, 4);
#elif SPELLING == 4   // a macro
    return GROUND(3, 4);
#elif SPELLING == 5   // a copy
    const terrain::MapElevationGrid copy = terrain::state().elevationGrid;
    return copy(3, 4);
#elif SPELLING == 6   // the grid returned by a function
    return returnedGrid()(3, 4);
#elif SPELLING == 7   // a pointer to its member
    constexpr auto member = &terrain::MapElevationGrid::m_grid;
    return (terrain::state().elevationGrid.*member)(3, 4);
#elif SPELLING == 8   // pointer arithmetic over its cells
    const std::int16_t* cells = terrain::state().elevationGrid.cells().data();
    return *(cells + 3 + 4 * terrain::state().elevationGrid.columns());
#elif SPELLING == 9   // a key made on the spot
    return terrain::state().elevationGrid.raw(terrain::RawCellsKey())(3, 4);
#elif SPELLING == 10  // a key made from braces
    return terrain::state().elevationGrid.raw({})(3, 4);
#endif
}
