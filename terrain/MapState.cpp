#include "terrain/MapState.h"

#include "core/Settings.h"
#include "core/TaskControl.h"
#include "terrain/RawCellReaders.h"

namespace terrain {

namespace {

MapState makeStartState() {
    MapState s;
    s.mapHeader = DefaultMapHeader();
    static_cast<MapHeader&>(s.pendingMapHeader) = s.mapHeader;
    s.elevationGrid.raw(RawCellReaders::Key()).reallocate(kStartGridSide, kStartGridSide);
    s.landCoverGrid.reallocate(kStartGridSide, kStartGridSide);
    return s;
}

// The progress scales of the grid tasks follow the current grid.
const bool g_scalesRegistered = [] {
    taskScales().gridLastRow = [] { return state().elevationGrid.lastRow(); };
    taskScales().gridLastColumn = [] { return state().elevationGrid.lastColumn(); };
    return true;
}();

QString layerKey(const char* stem, int layer) {
    return QLatin1String(stem) + QString::number(layer);
}

} // namespace

MapState& state() {
    static MapState s = makeStartState();
    return s;
}

MapHeader DefaultMapHeader() {
    MapHeader h{};
    h.size = kMinMapSize_km;
    h.Mapmode = 5;
    h.con = 30;
    h.bri = 70;
    h.light = 335;
    return h;
}

bool ReallocateMapGrids(int columns, int rows, QString* error) {
    MapState& s = state();
    ElevationGrid elevation;
    LandCoverGrid landCover;
    if (!elevation.reallocate(columns, rows, error)) return false;
    const bool landCoverShaped = s.UseLandCover;
    if (!landCover.reallocate(landCoverShaped ? columns : 1, landCoverShaped ? rows : 1, error))
        return false;
    s.elevationGrid.raw(RawCellReaders::Key()) = std::move(elevation);
    s.landCoverGrid = std::move(landCover);
    s.filledCells = FilledCellGrid{};
    s.holdsGround = true;
    return true;
}

bool MakeBlankMapGrids(int columns, int rows, QString* error) {
    if (!ReallocateMapGrids(columns, rows, error)) return false;
    state().holdsGround = false;
    return true;
}

void ReadElevationSettings() {
    MapState& s = state();
    ElevationSources& src = s.elevationSources;
    for (int i = 0; i < kLayerCount; ++i) {
        // An empty or foreign text reads as None.
        const int type = ReadSettingInt(layerKey("DATASOURCE", i), i == 0 ? SourceType::Srtm : SourceType::None);
        src.DATASOURCE[i] = std::int16_t(type >= SourceType::None && type <= SourceType::Last ? type
                                                                                           : SourceType::None);
        src.DRV[i] = ReadSetting(layerKey("DRV", i), QString()).trimmed();   // unset: no folder
    }
    src.mapNoData = std::int16_t(ReadSettingInt(QStringLiteral("mapNoData"), 0, -32768, 32767));
    src.IGNMIS = ReadSettingBool(QStringLiteral("IGNMIS"), false);
    s.UseLandCover = ReadSettingBool(QStringLiteral("UseLandCover"), true);
    // 0: profiles from the map in memory; 1: from the tiles; 2: from the
    // tiles, and no link computed where they hold no data.
    s.SRTMuse = std::int16_t(ReadSettingInt(QStringLiteral("SRTMuse"), 0, 0, 2));
}

void WriteElevationSources() {
    const ElevationSources& src = state().elevationSources;
    WriteSettingBool(QStringLiteral("IGNMIS"), src.IGNMIS);
    WriteSettingInt(QStringLiteral("mapNoData"), src.mapNoData);
    for (int i = 0; i < kLayerCount; ++i) {
        WriteSetting(layerKey("DRV", i), src.DRV[i]);
        WriteSettingInt(layerKey("DATASOURCE", i), src.DATASOURCE[i]);
    }
}

MapNotifier& MapNotifier::instance() {
    static MapNotifier notifier;
    return notifier;
}

} // namespace terrain
