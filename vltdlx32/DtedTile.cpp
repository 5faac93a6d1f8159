// getdted: one DTED cell (levels 0, 1 and 2) resampled into the grid. The
// file's UHL gives the origin (the south-west post), the post spacing and
// the counts, so every level reads alike (DtedHeader.h).
#include "vltdlx32/DtedHeader.h"
#include "vltdlx32/Progress.h"
#include "vltdlx32/TileFile.h"
#include "vltdlx32/TileResample.h"
#include "vltdlx32/VectorState.h"
#include "vltdlx32/vltdlx32.h"

#include <cmath>
#include <vector>

namespace {

using namespace vltdlx32;

class DtedCell {
public:
    DtedCell(TileFile& file, const DtedCellHeader& h)
        : m_file(file), m_h(h), m_recordBytes(h.recordBytes()), m_bytes(std::size_t(m_recordBytes)) {}

    // The posts of longitude line `line`, south to north.
    int32_t readLine(int line, std::vector<int>& posts) {
        if (!m_file.readAt(kDtedDataStart + line * m_recordBytes, m_bytes.data(), m_bytes.size()))
            return VLT_TILE_ERR_READ;
        if (m_bytes[0] != kDtedRecordSentinel) return VLT_TILE_ERR_RECORD;
        posts.resize(std::size_t(m_h.latPoints));
        for (int i = 0; i < m_h.latPoints; ++i)
            posts[std::size_t(i)] = DtedPostValue(m_bytes[std::size_t(kDtedRecordHeaderBytes + 2 * i)],
                                                  m_bytes[std::size_t(kDtedRecordHeaderBytes + 2 * i + 1)]);
        return VLT_TILE_DONE;
    }

private:
    TileFile& m_file;
    DtedCellHeader m_h;
    long m_recordBytes;
    std::vector<unsigned char> m_bytes;
};

bool usableStep(double step) { return std::isfinite(step) && step > 0; }

} // namespace

extern "C" VLTDLX32_API int32_t getdted(vlt_grid_i16* grid, const char* path, int32_t /*layout*/,
                                        double colOffset, double rowOffset, double colStep, double rowStep) {
    vltdlx32::ClearUpperVectors();
    if (grid == nullptr || grid->cells == nullptr || grid->columns < 1 || grid->rows < 1 || path == nullptr ||
        !usableStep(colStep) || !usableStep(rowStep) || !std::isfinite(colOffset) || !std::isfinite(rowOffset))
        return VLT_TILE_ERR_ARGUMENT;
    TileFile file(path);
    if (!file.isOpen()) return VLT_TILE_ERR_OPEN;
    char uhl[kDtedUhlBytes];
    DtedCellHeader h;
    if (file.size() < kDtedDataStart || !file.readAt(0, uhl, sizeof uhl) || !ParseDtedUhl(uhl, h))
        return VLT_TILE_ERR_HEADER;
    if (file.size() < h.fileBytes()) return VLT_TILE_ERR_TRUNCATED;
    DtedCell cell(file, h);

    // Steps come in level-1 intervals; the file's own spacing turns them
    // into its post intervals.
    const double lonPostsPerGrid =
        colStep / vlt_dted_lon_posts_level1(h.cellLat) * kDtedTenthsPerDegree / h.lonInterval;
    const double latPostsPerGrid = rowStep / VLT_DTED_LAT_POSTS_LEVEL1 * kDtedTenthsPerDegree / h.latInterval;
    int k0 = 0, k1 = 0, r0 = 0, r1 = 0;
    if (!CoveredIndices(colOffset, lonPostsPerGrid, 0, h.lonLines - 1, grid->columns, k0, k1) ||
        !CoveredIndices(rowOffset, latPostsPerGrid, 0, h.latPoints - 1, grid->rows, r0, r1))
        return VLT_TILE_DONE;   // the cell lies off the map

    std::vector<PostPair> rowPairs;
    for (int r = r0; r <= r1; ++r) rowPairs.push_back(PairAt((r - rowOffset) * latPostsPerGrid, h.latPoints));

    std::vector<int> west, east;
    int heldLine = -2;   // west line of the pair held
    const std::size_t columns = std::size_t(grid->columns);
    for (int k = k0; k <= k1; ++k) {
        const PostPair col = PairAt((k - colOffset) * lonPostsPerGrid, h.lonLines);
        if (col.first != heldLine) {
            int32_t rc = VLT_TILE_DONE;
            if (col.first == heldLine + 1) west.swap(east);
            else rc = cell.readLine(col.first, west);
            if (rc == VLT_TILE_DONE) rc = cell.readLine(col.first + 1, east);
            if (rc != VLT_TILE_DONE) return rc;
            heldLine = col.first;
        }
        for (int r = r0; r <= r1; ++r) {
            const PostPair& row = rowPairs[std::size_t(r - r0)];
            const int w0 = west[std::size_t(row.first)], w1 = west[std::size_t(row.first + 1)];
            const int e0 = east[std::size_t(row.first)], e1 = east[std::size_t(row.first + 1)];
            if (!AllAtLeast(w0, w1, e0, e1, kLowestValidPost_m)) continue;   // a void keeps the earlier value
            grid->cells[std::size_t(r) * columns + std::size_t(k)] =
                RoundToCell(Bilinear(w0, w1, e0, e1, row.weight, col.weight));
        }
        // The part of the cell done, on the scale of the grid's last column.
        const int32_t count = int32_t(std::int64_t(k - k0 + 1) * (grid->columns - 1) / (k1 - k0 + 1));
        if (!ReportProgress(count)) return VLT_TILE_STOPPED;
    }
    return VLT_TILE_DONE;
}
