// gettopo30: one GTOPO30 tile resampled into the grid.
//
// A GTOPO30 tile (.dem) has no header: big-endian signed 16-bit metres, row
// after row from the north, each row west to east, every value standing for
// the centre of its 30 arc-second cell. Tiles are 40 degrees wide by 50 high
// (4800 by 6000 values), those of the southernmost row 60 by 30 (7200 by
// 3600). Ocean cells hold -9999.
#include "vltdlx32/Progress.h"
#include "vltdlx32/TileFile.h"
#include "vltdlx32/TileResample.h"
#include "vltdlx32/VectorState.h"
#include "vltdlx32/vltdlx32.h"

#include <cmath>
#include <vector>

namespace {

using namespace vltdlx32;

struct TileShape {
    int columns;
    int rows;
};
constexpr TileShape kNorthernTile{4800, 6000};
constexpr TileShape kSouthernTile{7200, 3600};

// Cell-centred values: the first lies half an interval inside the edge.
constexpr double kCentreShift_posts = 0.5;

class TileRows {
public:
    TileRows(TileFile& file, int columns)
        : m_file(file), m_columns(columns), m_bytes(std::size_t(columns) * 2) {}

    // Row `row` of the tile, west to east.
    bool read(int row, std::vector<int>& values) {
        if (!m_file.readAt(long(row) * long(m_bytes.size()), m_bytes.data(), m_bytes.size())) return false;
        values.resize(std::size_t(m_columns));
        for (int c = 0; c < m_columns; ++c)
            values[std::size_t(c)] = std::int16_t((m_bytes[2 * std::size_t(c)] << 8) | m_bytes[2 * std::size_t(c) + 1]);
        return true;
    }

private:
    TileFile& m_file;
    int m_columns;
    std::vector<unsigned char> m_bytes;
};

bool usableStep(double step) { return std::isfinite(step) && step > 0; }

} // namespace

extern "C" VLTDLX32_API int32_t gettopo30(vlt_grid_i16* grid, const char* path, double colOffset,
                                          double rowOffset, double colStep, double rowStep, uint8_t south) {
    vltdlx32::ClearUpperVectors();
    if (grid == nullptr || grid->cells == nullptr || grid->columns < 1 || grid->rows < 1 || path == nullptr ||
        !usableStep(colStep) || !usableStep(rowStep) || !std::isfinite(colOffset) || !std::isfinite(rowOffset))
        return VLT_TILE_ERR_ARGUMENT;
    const TileShape shape = south ? kSouthernTile : kNorthernTile;
    TileFile file(path);
    if (!file.isOpen()) return VLT_TILE_ERR_OPEN;
    if (file.size() != long(shape.columns) * shape.rows * 2) return VLT_TILE_ERR_SIZE;

    // Grid rows are taken from the north here: g = 0 is the map's north edge.
    int k0 = 0, k1 = 0, g0 = 0, g1 = 0;
    if (!CoveredIndices(colOffset, colStep, 0, shape.columns, grid->columns, k0, k1) ||
        !CoveredIndices(rowOffset, rowStep, 0, shape.rows, grid->rows, g0, g1))
        return VLT_TILE_DONE;   // the tile lies off the map

    std::vector<PostPair> colPairs;
    for (int k = k0; k <= k1; ++k)
        colPairs.push_back(PairAt((k - colOffset) * colStep - kCentreShift_posts, shape.columns));

    TileRows rows(file, shape.columns);
    std::vector<int> north, southRow;
    int heldRow = -2;   // north row of the pair held
    const std::size_t columns = std::size_t(grid->columns);
    for (int g = g0; g <= g1; ++g) {
        const PostPair row = PairAt((g - rowOffset) * rowStep - kCentreShift_posts, shape.rows);
        if (row.first != heldRow) {
            bool ok = true;
            if (row.first == heldRow + 1) north.swap(southRow);
            else ok = rows.read(row.first, north);
            if (!ok || !rows.read(row.first + 1, southRow)) return VLT_TILE_ERR_READ;
            heldRow = row.first;
        }
        int16_t* line = grid->cells + std::size_t(grid->rows - 1 - g) * columns;
        for (int k = k0; k <= k1; ++k) {
            const PostPair& col = colPairs[std::size_t(k - k0)];
            const int a = north[std::size_t(col.first)], b = north[std::size_t(col.first + 1)];
            const int c = southRow[std::size_t(col.first)], d = southRow[std::size_t(col.first + 1)];
            if (!AllAtLeast(a, b, c, d, kLowestValidPost_m)) continue;   // ocean keeps the earlier value
            line[k] = RoundToCell(Bilinear(a, b, c, d, col.weight, row.weight));
        }
        if (!ReportProgress(g + 1)) return VLT_TILE_STOPPED;
    }
    return VLT_TILE_DONE;
}
