#pragma once
// The current map: the one terrain model every terrain computation works on,
// with the layer settings, the map file it came from and the map history.
// There is exactly one, reached through terrain::state().
//
// Who writes what: map extraction and OpenMapFile replace the header, the
// corners and the grids; a new or loaded network reallocates the grids
// (ReallocateMapGrids) and sets the header's centre, size and rendering
// values; the land-cover loader fills landCoverGrid; the map dialogs edit
// pendingMapHeader and elevationSources. Everyone else reads.
#include "terrain/MapRecords.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace terrain {

// One map that was opened or extracted during this run of the program.
struct MapHistoryEntry {
    float lat = 0;
    float lon = 0;
    float size = 0;          // km
    std::int32_t width = 0;  // grid columns
    std::int32_t height = 0; // grid rows
    QString fileName;        // file name part of the map file
};

// Entries 1..n (held from index 0 of `entries`) and the current index, 0
// while the history is empty. Kept in memory only, never shortened.
struct MapHistory {
    std::vector<MapHistoryEntry> entries;
    std::int16_t current = 0;
    int count() const { return int(entries.size()); }
};

struct MapState {
    MapHeader mapHeader{};
    MapCorners mapCorners;
    MapElevationGrid elevationGrid;
    MapLandCoverGrid landCoverGrid;
    // The cells that hold the fill elevation for want of data; empty, or of
    // the elevation grid's shape. Whoever replaces the elevation grid
    // replaces this too.
    FilledCellGrid filledCells;
    PendingMapHeader pendingMapHeader{};
    ElevationSources elevationSources;
    QString MapFile;            // path of the current map file
    bool MapModified = false;   // the current map differs from MapFile
    // The grid holds elevations of map data: a map file was read or a map
    // extracted. The zero grid of start-up, of File > New networks and of a
    // network opened without its map holds none, though its corners may
    // still place it on the earth: there a ground lookup must answer "no
    // data", never 0 m.
    bool holdsGround = false;
    MapHistory mapHistory;
    // Land-cover heights are used in profiles and landCoverGrid is kept in
    // the elevation grid's shape (settings key UseLandCover).
    bool UseLandCover = true;
    // Elevation source of profiles: 0 the map in memory, 1 directly from the
    // tiles, 2 directly and skip links without data (settings key SRTMuse).
    std::int16_t SRTMuse = 0;
};

// The current map. At start-up it holds a kStartGridSide square grid of zeros
// and the default rendering values (DefaultMapHeader).
MapState& state();

inline constexpr int kStartGridSide = 514;

// Rendering values of a new map: mode 5 (rainbow), contrast 30, brightness 70,
// light from 335 degrees.
MapHeader DefaultMapHeader();

// Replaces the grids by `columns` by `rows` cells of zeros: the elevation
// grid, and the land-cover grid in the same shape while land cover is in
// use, else 1 by 1. On failure (a side outside 1..ElevationGrid::kMaxSide,
// or no memory) both grids stay as they were and *error says why. The
// caller fills the grid with map data (holdsGround becomes true).
bool ReallocateMapGrids(int columns, int rows, QString* error = nullptr);

// The same grids of zeros for a network without a map (start-up, File > New
// networks, a network opened before its map): they hold no ground, so every
// ground lookup answers "no data" until a map is read or extracted.
bool MakeBlankMapGrids(int columns, int rows, QString* error = nullptr);

// Reads the layer settings and the terrain switches (DATASOURCE0..4, DRV0..4,
// mapNoData, IGNMIS, UseLandCover, SRTMuse) into state(); start-up calls it.
void ReadElevationSettings();

// Stores elevationSources in the settings (IGNMIS, mapNoData, DRV0..4,
// DATASOURCE0..4).
void WriteElevationSources();

// Signals of the current map, for the windows that follow it.
class MapNotifier : public QObject {
    Q_OBJECT
public:
    static MapNotifier& instance();
signals:
    // The map history changed: current index and entry count. The main
    // window enables Previous map and Next map once count is above 0 and
    // shows them greyed at the ends (current <= 1, current >= count).
    void historyChanged(int current, int count);
    // Previous map or Next map selected this entry (1-based): the map
    // properties dialog shows it (frmMapPro).
    void historyEntrySelected(int index);
};

} // namespace terrain
