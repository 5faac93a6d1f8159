#include "terrain/MapStatistics.h"

#include "core/ComputationLibrary.h"
#include "core/TaskControl.h"
#include "terrain/MapState.h"
#include "terrain/RawCellReaders.h"

namespace terrain {

namespace {

using GetMapStat = std::int32_t(vlt_map_header*, const vlt_grid_i16*, std::int16_t);

// Presets the library leaves in place when it counts nothing: the lowest
// value stays above the highest.
constexpr float kNoLowest_m = 9999;
constexpr float kNoHighest_m = -999;

} // namespace

void MarkStatisticsUnknown(MapHeader& header, std::int16_t noData) {
    header.hmin = header.hmax = header.hmoy = float(noData);
    header.minx = header.maxx = float(noData);
}

bool ComputeMapStatistics() {
    MapState& s = state();
    const std::int16_t noData = s.elevationSources.mapNoData;
    BeginTask(Task::MapStatistics);
    MapHeader copy = s.mapHeader;
    copy.hmin = kNoLowest_m;
    copy.hmax = kNoHighest_m;
    bool counted = false;
    if (GetMapStat* getmapstat = complib::Function<GetMapStat>("getmapstat")) {
        const vlt_grid_i16 grid = LibraryGrid(s.elevationGrid.raw(RawCellReaders::Key()));
        counted = getmapstat(&copy, &grid, noData) != 0;
    }
    const bool finished = TaskGoesOn();
    if (counted && finished && copy.hmin <= copy.hmax) {
        copy.minx = copy.hmin;
        copy.maxx = copy.hmax;
    } else {
        MarkStatisticsUnknown(copy, noData);
    }
    s.mapHeader = copy;
    EndTask();
    return finished;
}

} // namespace terrain
