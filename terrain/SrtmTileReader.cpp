// Reading SRTM tiles into the current grid: ReadSrtmTile and ReadHgtFile.
#include "core/TaskControl.h"
#include "platform/OpenForReading.h"
#include "terrain/MapState.h"
#include "terrain/SrtmLayer.h"
#include "terrain/SrtmTiles.h"
#include "terrain/TileFiles.h"
#include "terrain/RawCellReaders.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <vector>

namespace terrain {
namespace {

// Posts below this are voids; -999 itself is a valid (if odd) elevation.
constexpr int kLowestValidPost = -999;
// A grid point this close to a tile's last post row or column (in posts)
// lies on it: floating-point noise must not push an edge point off the tile.
constexpr double kEdgeTolerance_posts = 1e-6;

// The file `name` in `folder`, else in its sub-folder named by the tile's
// latitude part (N45/N45W074.hgt).
QString findInTileFolder(const QString& folder, const QString& tile, const QString& name) {
    const QString direct = FindTileFile(folder, name);
    if (!direct.isEmpty()) return direct;
    return FindTileFile(folder, tile.left(3) + QLatin1Char('/') + name);
}

// Big-endian posts of two neighbouring file rows.
class PostRows {
public:
    explicit PostRows(int posts)
        : m_posts(posts), m_rowBytes(2 * qint64(posts)), m_bytes(std::size_t(2 * m_rowBytes)),
          m_values(2 * std::size_t(posts)) {}

    // Holds file rows `row` and `row` + 1.
    bool load(QFile& file, int row) {
        if (row == m_row) return true;
        const qint64 size = 2 * m_rowBytes;
        if (!file.seek(qint64(row) * m_rowBytes) || file.read(m_bytes.data(), size) != size) return false;
        for (std::size_t i = 0; i < m_values.size(); ++i)
            m_values[i] = std::int16_t((std::uint8_t(m_bytes[2 * i]) << 8) | std::uint8_t(m_bytes[2 * i + 1]));
        m_row = row;
        return true;
    }
    int north(int column) const { return m_values[std::size_t(column)]; }
    int south(int column) const { return m_values[std::size_t(m_posts + column)]; }

private:
    int m_posts;
    qint64 m_rowBytes;
    int m_row = -1;
    std::vector<char> m_bytes;
    std::vector<std::int16_t> m_values;
};

// The post index and fraction of a position `v` (in posts from the tile's
// first row or column); false beyond the tile's last post.
bool postOf(double v, int intervals, int& index, double& fraction) {
    if (v > intervals + kEdgeTolerance_posts) return false;
    index = std::min(int(std::floor(v)), intervals - 1);
    fraction = std::min(1.0, v - index);
    return true;
}

} // namespace

bool ReadHgtFile(const QString& path, const HgtPlacement& at, bool subTile, QString* error) {
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        if (error) *error = path + QLatin1String(": ") + refused;
        return false;
    }
    QString why;
    const int n = HgtIntervals(file.size(), &why);
    if (n == 0) {
        if (error) *error = path + QLatin1String(": ") + why;
        return false;
    }
    // The steps are given in 1/1200 degree; in posts of this file they are
    // larger by the file's resolution, and by 9 for a ninth of a degree.
    const double scale = double(n) / kSrtm3Intervals * (subTile ? kNinthsPerDegree : 1);
    const double colStep = at.colStep * scale;
    const double rowStep = at.rowStep * scale;

    ElevationGrid& grid = state().elevationGrid.raw(RawCellReaders::Key());
    const int columns = grid.columns();
    const int rows = grid.rows();
    PostRows posts(n + 1);
    const int firstRow = std::max(0, int(std::ceil(at.rowStart)));
    const int firstColumn = std::max(0, int(std::ceil(at.colStart)));
    for (int t = firstRow; t < rows; ++t) {
        int p = 0;
        double fy = 0;
        if (!postOf((t - at.rowStart) * rowStep, n, p, fy)) break;   // south of the tile
        if (!posts.load(file, p)) {
            if (error) *error = path + QLatin1String(": ") + file.errorString();
            return false;
        }
        const int gridRow = rows - 1 - t;
        for (int s = firstColumn; s < columns; ++s) {
            int q = 0;
            double fx = 0;
            if (!postOf((s - at.colStart) * colStep, n, q, fx)) break;   // east of the tile
            const int a = posts.north(q), b = posts.north(q + 1);
            const int c = posts.south(q), d = posts.south(q + 1);
            if (std::min({a, b, c, d}) < kLowestValidPost) continue;   // a void: the cell keeps its value
            const double value = ((1 - fx) * a + fx * b) * (1 - fy) + fy * ((1 - fx) * c + fx * d);
            grid(s, gridRow) = std::int16_t(std::nearbyint(value));   // ties to even
        }
        if (ProgressCallback(t) == 0) break;
    }
    return true;
}

int ReadSrtmTile(const QString& folder, const QString& tile, const HgtPlacement& at, QStringList* problems) {
    int result = 0;
    auto read = [&](const QString& path, const HgtPlacement& where, bool subTile) {
        QString why;
        if (ReadHgtFile(path, where, subTile, &why)) result = 1;
        else if (problems) *problems << why;
    };
    const QString whole = findInTileFolder(folder, tile, tile + QLatin1String(".hgt"));
    if (!whole.isEmpty()) {
        LetWindowsCatchUp();
        if (StopAsked()) return 0;
        read(whole, at, false);
    }
    // Sub-tiles come after the whole tile and overwrite it where they have data.
    const double columnsPerNinth = kSrtm3Intervals / at.colStep / kNinthsPerDegree;
    const double rowsPerNinth = kSrtm3Intervals / at.rowStep / kNinthsPerDegree;
    for (int r = 1; r <= kNinthsPerDegree; ++r) {
        for (int c = 1; c <= kNinthsPerDegree; ++c) {
            LetWindowsCatchUp();
            if (StopAsked()) return result;
            const QString name = SrtmSubTileName(tile, r, c) + QLatin1String(".hgt");
            const QString path = findInTileFolder(folder, tile, name);
            if (path.isEmpty()) continue;
            HgtPlacement sub = at;
            sub.colStart = at.colStart + (c - 1) * columnsPerNinth;
            sub.rowStart = at.rowStart + (kNinthsPerDegree - r) * rowsPerNinth;
            read(path, sub, true);
        }
    }
    return result;
}

} // namespace terrain
