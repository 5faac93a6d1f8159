#include "terrain/DtedLayer.h"

#include "core/ComputationLibrary.h"
#include "core/TaskControl.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapState.h"
#include "terrain/TileFiles.h"
#include "vltdlx32/vltdlx32_tiles.h"
#include "terrain/RawCellReaders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace terrain {

namespace {

constexpr int kLowestCellLat = -90;
constexpr int kHighestCellLat = 89;
constexpr int kLayoutPlain = 0;
constexpr int kLayoutZeroPadded = -1;   // W0730000/N450000.DT1

using GetDted = std::int32_t(vlt_grid_i16*, const char*, std::int32_t, double, double, double, double);

QString hemisphere(int v, char positive, char negative, int digits) {
    return QLatin1Char(v < 0 ? negative : positive) +
           QStringLiteral("%1").arg(std::abs(v), digits, 10, QLatin1Char('0'));
}

// Reads one cell file through the library. "" when read, else the problem.
QString readCell(const DtedCellFile& file, const DtedCell& cell) {
    QString why;
    GetDted* getdted = complib::Function<GetDted>("getdted", &why);
    if (getdted == nullptr) return file.path + QLatin1String(": the computation library cannot be called: ") + why;
    vlt_grid_i16 grid = LibraryGrid(state().elevationGrid.raw(RawCellReaders::Key()));
    const std::int32_t rc = getdted(&grid, LibraryPath(file.path).constData(), file.layout, cell.colOffset,
                                    cell.rowOffset, cell.colStep, cell.rowStep);
    if (rc == VLT_TILE_DONE || rc == VLT_TILE_STOPPED) return QString();
    return file.path + QLatin1String(": ") + TileResultText(rc);
}

// Tries the cell's files in order; the files that exist but cannot be read
// are named in the attempt's problems.
TileAttempt readFirstUsable(const QString& folder, const DtedCell& cell) {
    TileAttempt tried{TileAttempt::Missing, {}};
    for (const DtedCellFile& file : FindDtedCellFiles(folder, cell.lat, cell.lon)) {
        const QString problem = readCell(file, cell);
        if (problem.isEmpty() || StopAsked()) {   // read, or stopped: nothing more to try
            tried.outcome = TileAttempt::Read;
            return tried;
        }
        tried.outcome = TileAttempt::Unusable;
        tried.problems << problem;
    }
    return tried;
}

} // namespace

QString DtedRoot(const QString& folder) {
    QString root = LayerFolderPath(folder);   // ends in "/"
    if (root.size() > 5 && root.right(6).compare(QLatin1String("/dted/"), Qt::CaseInsensitive) == 0)
        root.chop(5);
    return root;
}

QString DtedLongitudePart(int cellLon) {
    if (cellLon > 179) cellLon -= 360;
    if (cellLon < -180) cellLon += 360;
    return hemisphere(cellLon, 'E', 'W', 3);
}

QString DtedLatitudePart(int cellLat) { return hemisphere(cellLat, 'N', 'S', 2); }

std::vector<DtedCandidate> DtedCandidates(int cellLat, int cellLon) {
    const QString lon = DtedLongitudePart(cellLon);
    const QString lat = DtedLatitudePart(cellLat);
    const QString plain = lon + QLatin1Char('/') + lat + QLatin1String(".DT");
    const QString dted = QStringLiteral("dted/");
    return {
        {dted + plain + QLatin1Char('2'), kLayoutPlain},
        {dted + plain + QLatin1Char('1'), kLayoutPlain},
        {dted + lon + QLatin1String("0000/") + lat + QLatin1String("0000.DT1"), kLayoutZeroPadded},
        {dted + plain + QLatin1Char('0'), kLayoutPlain},
        {plain + QLatin1Char('2'), kLayoutPlain},
        {plain + QLatin1Char('1'), kLayoutPlain},
        {plain + QLatin1Char('0'), kLayoutPlain},
    };
}

std::vector<DtedCellFile> FindDtedCellFiles(const QString& folder, int cellLat, int cellLon) {
    std::vector<DtedCellFile> found;
    const QString root = DtedRoot(folder);
    const QString direct = LayerFolderPath(folder);
    for (const DtedCandidate& c : DtedCandidates(cellLat, cellLon)) {
        // Candidates without "dted/" hang from the folder as given.
        const bool underDted = c.relativePath.startsWith(QLatin1String("dted/"));
        const QString path = FindTileFile(underDted ? root : direct, c.relativePath);
        if (path.isEmpty()) continue;
        if (std::none_of(found.begin(), found.end(), [&](const DtedCellFile& f) { return f.path == path; }))
            found.push_back({path, c.layout});
    }
    return found;
}

std::vector<DtedCell> DtedCellsOf(const LayerExtent& map) {
    std::vector<DtedCell> cells;
    if (!map.placeable()) return cells;
    const double rowStep = map.latSpan() * VLT_DTED_LAT_POSTS_LEVEL1 / (map.rows - 1);
    const int firstLat = std::max(kLowestCellLat, int(std::floor(map.south)));
    const int lastLat = std::min(kHighestCellLat, int(std::floor(map.north)));
    for (int lon = int(std::floor(map.west)); lon <= int(std::floor(map.east)); ++lon)
        for (int lat = firstLat; lat <= lastLat; ++lat) {
            const double colStep = map.lonSpan() * vlt_dted_lon_posts_level1(lat) / (map.columns - 1);
            cells.push_back({lon, lat, map.columnOf(lon), map.rowFromSouthOf(lat), colStep, rowStep});
        }
    return cells;
}

bool ExtractDted(const QString& folder) {
    if (LayerWithoutFolder(folder, QStringLiteral("DTED"))) return true;
    TaskState& task = taskState();
    task.TilesDone = 0;
    const LayerExtent map = CurrentLayerExtent();
    const std::vector<DtedCell> cells = DtedCellsOf(map);
    task.TileCount = std::int32_t(cells.size());
    BeginTask(Task::ExtractDted);
    CloseElevationReaderFile(ReaderSlot::Dted);
    const QString root = DtedRoot(folder);

    QStringList passedOver;   // unusable files of cells read from another file
    for (const DtedCell& cell : cells) {
        const QString stem = QLatin1String("dted/") + DtedLongitudePart(cell.lon) + QLatin1Char('/') +
                             DtedLatitudePart(cell.lat) + QLatin1String(".dt0/1/2");
        const TileQuestions questions{QStringLiteral("DTED file not found."), root + stem.toLower(),
                                      QStringLiteral("DTED file cannot be read.")};
        const TileAttempt tried = ReadTileAsking(questions, [&] {
            JobYield(false);
            return readFirstUsable(folder, cell);
        });
        if (StopAsked()) break;
        if (tried.outcome == TileAttempt::Read) passedOver << tried.problems;
        ++task.TilesDone;
    }
    if (TaskGoesOn())
        ReportPassedOverFiles(QStringLiteral("These DTED files cannot be read; the cells were taken from other "
                                             "files:"),
                              passedOver);
    return EndLayerTask();
}

} // namespace terrain
