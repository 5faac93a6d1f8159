#include "terrain/MapExtraction.h"

#include "core/Settings.h"
#include "core/TaskControl.h"
#include "terrain/ElevationLayers.h"
#include "terrain/MapGeometry.h"
#include "terrain/MapHistory.h"
#include "terrain/MapNeighbours.h"
#include "terrain/MapState.h"
#include "terrain/MapStatistics.h"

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

// The partial map stays; its statistics would be the previous map's.
ExtractionResult stopped() {
    MapState& s = state();
    MarkStatisticsUnknown(s.mapHeader, s.elevationSources.mapNoData);
    const bool running = TaskCode() != 0;
    TaskCode() = 0;
    if (running) EndTask();
    return {ExtractionStatus::Stopped, QString()};
}

} // namespace

float AdjustedUnitElevation(float unit_m, float ground_m) {
    if (ground_m < 0 && unit_m == 0) return ground_m;
    return std::max(unit_m, ground_m);
}

QString MapPictureName(const QString& mapFile, const QString& pictureExtension) {
    return mapFile.left(std::max<qsizetype>(0, mapFile.size() - 3)) + pictureExtension;
}

ExtractionResult ExtractMap(int columns, int rows) {
    MapState& s = state();
    const MapNeighbours& n = neighbours();
    BeginTask(Task::MapStatistics);

    // The map is remade before any layer runs, so a stop leaves what was
    // read so far. The grid is made first: if that fails nothing changes.
    ElevationGrid grid;
    QString error;
    if (!grid.reallocate(columns, rows, &error)) {
        EndTask();
        return {ExtractionStatus::Failed, error};
    }
    s.elevationGrid = std::move(grid);
    // What the layers leave uncovered holds the fill elevation the user chose.
    s.holdsGround = true;
    s.landCoverGrid.reallocate(1, 1);
    s.mapHeader = s.pendingMapHeader;   // the sixteen header fields, not the preview corners
    // The layers place their data by these corners; they are set here too so
    // that a map without any layer reader still lies where it was asked.
    ComputeMapCorners(s.mapHeader);
    TaskCode() = Task::MapStatistics;
    s.MapModified = true;

    const ElevationSources sources = s.elevationSources;
    if (sources.mapNoData != 0 && !FillElevationGrid(sources.mapNoData)) return stopped();
    if (!runLayers(sources)) return stopped();

    if (s.mapHeader.adjust & AdjustBits::AdjustUnitElevations) adjustUnitElevations();

    if (!ComputeMapStatistics()) return stopped();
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
    if (TaskCode() != 0) EndTask();
    TaskCode() = 0;
    return {ExtractionStatus::Completed, QString()};
}

} // namespace terrain
