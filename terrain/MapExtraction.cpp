#include "terrain/MapExtraction.h"

#include "core/Settings.h"
#include "core/TaskControl.h"
#include "terrain/ElevationLayers.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapHistory.h"
#include "terrain/MapNeighbours.h"
#include "terrain/MapState.h"
#include "terrain/MapStatistics.h"
#include "terrain/RawCellReaders.h"

#include <algorithm>
#include <limits>

namespace terrain {

namespace {

// Networks larger than this are not redrawn automatically after a new map.
constexpr std::size_t kMaxUnitsForAutoRedraw = 50;

void call(const std::function<void()>& hook) {
    if (hook) hook();
}

// Runs the layers bottom first; false as soon as one asks to stop.
bool runLayers(const ElevationSources& sources) {
    for (int layer = 0; layer < kLayerCount; ++layer) {
        const LayerReader* reader = FindLayerReader(sources.DATASOURCE[layer]);
        if (reader == nullptr) continue;
        if (!(*reader)(sources.DRV[layer])) return false;
    }
    return true;
}

void adjustUnitElevations() {
    const MapNeighbours& n = neighbours();
    if (!n.units || !n.setUnitElevation || !n.mapElevationAt) return;
    for (const UnitPlace& u : n.units()) {
        if (u.locked) continue;
        float ground_m = 0;
        if (!n.mapElevationAt(u.lon_deg, u.lat_deg, ground_m)) continue;
        const float adjusted_m = AdjustedUnitElevation(u.elevation_m, ground_m);
        if (adjusted_m != u.elevation_m) n.setUnitElevation(u.unit, adjusted_m);
    }
}

// What the extraction replaces, kept until it has a whole map to put in its
// place: a user who stops it, or answers Abort to a missing tile, still has
// the map (and so every link and plot over it) that was there before.
struct MapBeforeExtraction {
    MapHeader mapHeader;
    MapCorners mapCorners;
    ElevationGrid elevationGrid;
    LandCoverGrid landCoverGrid;
    FilledCellGrid filledCells;
    bool holdsGround;
    bool MapModified;
};

MapBeforeExtraction takeMap(MapState& s) {
    return {s.mapHeader,
            s.mapCorners,
            std::move(s.elevationGrid.raw(RawCellReaders::Key())),
            s.landCoverGrid.take(),
            std::move(s.filledCells),
            s.holdsGround,
            s.MapModified};
}

void putBack(MapState& s, MapBeforeExtraction& kept) {
    s.mapHeader = kept.mapHeader;
    s.mapCorners = kept.mapCorners;
    s.elevationGrid.raw(RawCellReaders::Key()) = std::move(kept.elevationGrid);
    s.landCoverGrid = std::move(kept.landCoverGrid);
    s.filledCells = std::move(kept.filledCells);
    s.holdsGround = kept.holdsGround;
    s.MapModified = kept.MapModified;
}

// The map that was there before comes back, and the status line says so.
ExtractionResult stopped(MapBeforeExtraction& kept) {
    putBack(state(), kept);
    const bool running = TaskGoesOn();
    LeaveTask();
    if (running) EndTask();
    SetStatusText(MapKeptText());
    return {ExtractionStatus::Stopped, QString()};
}

// What the grid holds before the layers run: no layer writes it (a layer
// writes only values from valid posts, all far above it), so a cell that
// still holds it afterwards was covered by none. A source's own void of this
// value is no ground either.
constexpr std::int16_t kUncoveredCell = std::numeric_limits<std::int16_t>::min();

// Gives every cell no layer covered the fill elevation and records it as
// filled, so that a fill of 0 stays "no data" and is never taken for ground
// at sea level. The record stays empty when every cell was covered.
void fillUncoveredCells(MapState& s, std::int16_t fill) {
    ElevationGrid& grid = s.elevationGrid.raw(RawCellReaders::Key());
    s.filledCells = FilledCellGrid{};
    auto cells = grid.cells();
    const auto first = std::find(cells.begin(), cells.end(), kUncoveredCell);
    if (first == cells.end()) return;
    FilledCellGrid marks;
    // Without memory for the record the map stays usable: only the cells
    // below the lowest ground then count as no data.
    const bool recorded = marks.reallocate(grid.columns(), grid.rows());
    auto marked = marks.cells();
    for (auto it = first; it != cells.end(); ++it) {
        if (*it != kUncoveredCell) continue;
        *it = fill;
        if (recorded) marked[std::size_t(it - cells.begin())] = 1;
    }
    if (recorded) s.filledCells = std::move(marks);
}

} // namespace

float AdjustedUnitElevation(float unit_m, float ground_m) {
    if (ground_m < 0 && unit_m == 0) return ground_m;
    return std::max(unit_m, ground_m);
}

QString MapKeptText() { return TaskStoppedText() + QStringLiteral(" The map was kept as it was."); }

QString MapPictureName(const QString& mapFile, const QString& pictureExtension) {
    return mapFile.left(std::max<qsizetype>(0, mapFile.size() - 3)) + pictureExtension;
}

ExtractionResult ExtractMap(int columns, int rows) {
    MapState& s = state();
    const MapNeighbours& n = neighbours();
    BeginTask(Task::MapStatistics);

    // The new map is built in the current map's place, since the layers
    // write there; what it replaces is kept aside until the map is whole.
    // The grid is made first: if that fails nothing changes.
    ElevationGrid grid;
    QString error;
    if (!grid.reallocate(columns, rows, &error)) {
        EndTask();
        return {ExtractionStatus::Failed, error};
    }
    MapBeforeExtraction kept = takeMap(s);
    s.elevationGrid.raw(RawCellReaders::Key()) = std::move(grid);
    s.filledCells = FilledCellGrid{};
    // What the layers leave uncovered holds the fill elevation the user chose.
    s.holdsGround = true;
    s.landCoverGrid.reallocate(1, 1);
    s.mapHeader = s.pendingMapHeader;   // the sixteen header fields, not the preview corners
    // The layers place their data by these corners; they are set here too so
    // that a map without any layer reader still lies where it was asked.
    ComputeMapCorners(s.mapHeader);
    TakeTaskCode(Task::MapStatistics);
    s.MapModified = true;

    const ElevationSources sources = s.elevationSources;
    if (!FillElevationGrid(kUncoveredCell)) return stopped(kept);
    if (!runLayers(sources)) return stopped(kept);
    fillUncoveredCells(s, sources.mapNoData);
    if (!ComputeMapStatistics()) return stopped(kept);
    // The units are moved onto the ground only once nothing can stop the
    // map any more: a stopped extraction leaves them where they were.
    kept = {};
    if (s.mapHeader.adjust & AdjustBits::AdjustUnitElevations) adjustUnitElevations();

    call(n.buildColorTables);
    if (n.showMapPicture)
        n.showMapPicture(MapPictureName(s.MapFile, ReadSetting(QStringLiteral("PicExt"), QStringLiteral("bmp"))));
    if (s.mapHeader.adjust & AdjustBits::MergePictures) call(n.mergePictures);
    if (s.mapHeader.adjust & AdjustBits::ForceGrayScale) call(n.forceGrayScale);
    call(n.loadLandCover);
    if (n.redrawNetwork && n.autoRedrawOn && n.autoRedrawOn() &&
        (!n.units || n.units().size() <= kMaxUnitsForAutoRedraw))
        n.redrawNetwork();
    RecordMapHistory(HistoryMode::Append);
    if (TaskGoesOn()) EndTask();
    LeaveTask();
    return {ExtractionStatus::Completed, QString()};
}

} // namespace terrain
