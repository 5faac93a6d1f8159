// getmapstat: lowest, highest and average elevation of the map grid.
#include "vltdlx32/Progress.h"
#include "vltdlx32/VectorState.h"
#include "vltdlx32/vltdlx32.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

// Columns summed before their progress is reported: the grid is stored row
// by row, so a band of columns is walked row by row to stay in the cache.
constexpr int32_t kColumnBand = 32;

} // namespace

extern "C" VLTDLX32_API int32_t getmapstat(vlt_map_header* header, const vlt_grid_i16* grid, int16_t noData) {
    vltdlx32::ClearUpperVectors();
    if (header == nullptr || grid == nullptr || grid->cells == nullptr || grid->columns < 1 || grid->rows < 1)
        return 1;   // nothing to count: the header stays as it is
    const int16_t* cells = grid->cells;
    const std::size_t columns = std::size_t(grid->columns);
    int lowest_m = std::numeric_limits<int>::max();
    int highest_m = std::numeric_limits<int>::min();
    double sum_m = 0;   // exact: at most 1e8 cells of at most 32767
    std::int64_t counted = 0;

    for (int32_t band = 0; band < grid->columns; band += kColumnBand) {
        const int32_t bandEnd = std::min(band + kColumnBand, grid->columns);
        for (int32_t row = 0; row < grid->rows; ++row) {
            const int16_t* line = cells + std::size_t(row) * columns;
            for (int32_t column = band; column < bandEnd; ++column) {
                const int16_t v = line[column];
                if (v == noData) continue;
                lowest_m = std::min<int>(lowest_m, v);
                highest_m = std::max<int>(highest_m, v);
                sum_m += v;
                ++counted;
            }
        }
        for (int32_t column = band; column < bandEnd; ++column)
            if (!vltdlx32::ReportProgress(column)) return 0;
    }
    if (counted > 0) {
        header->hmin = float(lowest_m);
        header->hmax = float(highest_m);
        header->hmoy = float(sum_m / double(counted));
    }
    return 1;
}
