#pragma once
// The records of the current map: its header, its corners, the two grids and
// the edit copy of the header that the map dialogs share.
//
// Grid geometry, used by every terrain computation: a map is a north-up
// rectangle in degrees; grid point (column x, row y) of a W by H grid lies at
//     longitude lon1 + x * (lon2 - lon1) / (W - 1)
//     latitude  lat3 + y * (lat1 - lat3) / (H - 1)
// so column 0 is the west edge, row 0 the south edge, and the outer grid
// points lie exactly on the corner coordinates (W - 1 intervals across).
// Longitudes are not wrapped: a map may reach past 180 degrees.
#include "vltdlx32/vltdlx32_map.h"

#include "core/ArgText.h"
#include "terrain/MapRevision.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace terrain {

// The header of the current map. In memory it has the computation library's
// 56-byte layout, so a copy goes to the library as it is; the .map file holds
// a packed 50-byte form of the same fields (MapFileFormat.h).
//   lon, lat   centre, degrees (east and north positive)
//   size       north-south extent, km, never below kMinMapSize_km
//   Mapmode .. adjust   rendering values and extraction options
//   hmin, hmax, hmoy    elevation statistics of the grid, m
//   reserved, reservedChar   never set by the program; carried unchanged
using MapHeader = ::vlt_map_header;

inline constexpr float kMinMapSize_km = 0.5f;

// Where a map can lie, for the readers of files that hold one. Its centre is
// a point of the earth. Its size is at most half a meridian of the sphere the
// map is measured on (pi x 6367 km = 20002.3 km, rounded down; the map dialog
// stops at 19900 km), so its corners lie less than 90 degrees of latitude
// beyond the centre. Its corners' longitudes grow as 1 / cos(centre
// latitude) toward the poles and are not wrapped (CornersForGrid): the
// widest map the dialog can make (centre at 89 degrees, 19900 km, 10000 by
// 10 pixels) reaches about 5.7e6 degrees, so the bound turns away only values
// no map can have, such as 1e30, and keeps whole degrees within 32 bits.
inline constexpr double kMaxMapCentreLat_deg = 90;
inline constexpr double kMaxMapCentreLon_deg = 180;
inline constexpr double kMaxMapSize_km = 20002.0;
inline constexpr double kMaxMapCornerLat_deg = 180;
inline constexpr double kMaxMapCornerLon_deg = 1e8;

// The map a user asks for: the ranges of the map properties window, which
// the home map (the one every new network starts from) keeps as well, so
// that a home read at start-up never shows red in that window. 180 and -180
// are one meridian; the window keeps the west one.
inline constexpr double kMinAskedLon_deg = -180, kMaxAskedLon_deg = 179.99999;
inline constexpr double kMinAskedLat_deg = -89, kMaxAskedLat_deg = 89;
inline constexpr double kMinAskedSize_km = 0.5, kMaxAskedSize_km = 19900;

// |value| <= limit; false for NaN.
inline bool WithinLimit(double value, double limit) { return value >= -limit && value <= limit; }

// Bits of MapHeader::adjust.
namespace AdjustBits {
inline constexpr std::uint8_t AdjustUnitElevations = 1;
inline constexpr std::uint8_t MergePictures = 2;
inline constexpr std::uint8_t ForceGrayScale = 4;
} // namespace AdjustBits

// The corners of the current map: 1 north-west, 2 north-east, 3 south-east,
// 4 south-west. `city` non-zero: city names are drawn on the map picture.
struct MapCorners {
    float lon1 = 0, lon2 = 0, lon3 = 0, lon4 = 0;
    float lat1 = 0, lat2 = 0, lat3 = 0, lat4 = 0;
    std::int16_t city = 0;
};

// The working copy of the header that the map dialogs edit before a map
// exists, with the corners of its preview. Extraction copies the header part
// into the current MapHeader; the preview corners are never copied.
struct PendingMapHeader : MapHeader {
    MapCorners corners;
};

// A rectangular grid of cells indexed (column, row), the column index varying
// fastest in memory. Reallocation either succeeds completely or leaves the
// grid as it was.
template <class Cell>
class Grid {
public:
    // Largest side a grid may have: the map dialog's limit, also checked for
    // grids whose size comes from a file.
    static constexpr int kMaxSide = 10000;

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    int lastColumn() const { return m_columns - 1; }
    int lastRow() const { return m_rows - 1; }
    bool empty() const { return m_cells.empty(); }
    bool contains(int column, int row) const {
        return column >= 0 && column < m_columns && row >= 0 && row < m_rows;
    }

    // Unchecked access; callers test contains() where a position may be off.
    Cell& operator()(int column, int row) { return m_cells[index(column, row)]; }
    Cell operator()(int column, int row) const { return m_cells[index(column, row)]; }

    std::span<Cell> cells() { return m_cells; }
    std::span<const Cell> cells() const { return m_cells; }

    void fill(Cell value) { std::fill(m_cells.begin(), m_cells.end(), value); }

    // Makes the grid `columns` by `rows` cells, all zero. Sides must lie in
    // 1..kMaxSide. On failure the grid keeps its shape and cells and *error
    // says why.
    bool reallocate(int columns, int rows, QString* error = nullptr) {
        if (columns < 1 || rows < 1 || columns > kMaxSide || rows > kMaxSide) {
            if (error)
                *error = QStringLiteral("grid size %1 by %2 is outside 1..%3")
                             .arg(ArgText(columns), ArgText(rows), ArgText(kMaxSide));
            return false;
        }
        try {
            std::vector<Cell> cells(std::size_t(columns) * std::size_t(rows), Cell{});
            m_cells.swap(cells);
        } catch (const std::bad_alloc&) {
            if (error)
                *error = QStringLiteral("not enough memory for a grid of %1 by %2")
                             .arg(ArgText(columns), ArgText(rows));
            return false;
        }
        m_columns = columns;
        m_rows = rows;
        return true;
    }

private:
    std::size_t index(int column, int row) const {
        return std::size_t(row) * std::size_t(m_columns) + std::size_t(column);
    }

    int m_columns = 0;
    int m_rows = 0;
    std::vector<Cell> m_cells;
};

// Elevations in metres.
using ElevationGrid = Grid<std::int16_t>;

class ElevationSampler;
struct RawCellReaders;

// The key to the map's elevation cells as they are stored. A cell may hold
// no ground (a void the tiles carried, or the fill of a cell no source
// covered): read raw, it is a pit or a false sea level, and a link computed
// over it gives a figure the radio link window refuses. So the map's grid
// hands its cells out only for a key, and a key is made only by the ground
// road (ElevationSampler) and by RawCellReaders (terrain/RawCellReaders.h),
// which only the readers scripts/check-ground-reads.py lists take: the
// map's own folder, the pictures drawn from the grid and the readers of its
// shape. Any other read of the cells, however it is spelt (a reference to
// the grid, a copy, a lambda's capture, a pointer to its member), does not
// compile.
class RawCellsKey {
    constexpr RawCellsKey() = default;
    friend class ElevationSampler;
    friend struct RawCellReaders;
};

// The current map's elevation grid: its shape for anyone, its cells for a
// key (RawCellsKey).
class MapElevationGrid {
public:
    static constexpr int kMaxSide = ElevationGrid::kMaxSide;

    int columns() const { return m_grid.columns(); }
    int rows() const { return m_grid.rows(); }
    int lastColumn() const { return m_grid.lastColumn(); }
    int lastRow() const { return m_grid.lastRow(); }
    bool empty() const { return m_grid.empty(); }
    bool contains(int column, int row) const { return m_grid.contains(column, row); }

    const ElevationGrid& raw(RawCellsKey) const { return m_grid; }
    // Every writer of the map's elevations passes here: the map's revision
    // moves on (terrain/MapRevision.h), so that figures computed over the
    // map are computed again. A reader takes the const one.
    ElevationGrid& raw(RawCellsKey) {
        NoteMapChange();
        return m_grid;
    }

private:
    // The cells without a key: declared, never defined, so that a read
    // through any name of the grid is refused as private, which says why.
    std::int16_t operator()(int column, int row) const;
    std::span<const std::int16_t> cells() const;

    ElevationGrid m_grid;
};

// Land-cover classes 0..13, kNoLandCoverClass where a cell has none. The same
// shape as the elevation grid while land cover is in use, else 1 by 1.
using LandCoverGrid = Grid<std::uint8_t>;
inline constexpr std::uint8_t kNoLandCoverClass = 15;

// The current map's land-cover grid. Land cover enters every profile, so
// every writer passes through the writable members, which move the map's
// revision on (terrain/MapRevision.h); a reader takes the const ones.
class MapLandCoverGrid {
public:
    int columns() const { return m_grid.columns(); }
    int rows() const { return m_grid.rows(); }
    int lastColumn() const { return m_grid.lastColumn(); }
    int lastRow() const { return m_grid.lastRow(); }
    bool empty() const { return m_grid.empty(); }
    bool contains(int column, int row) const { return m_grid.contains(column, row); }
    std::uint8_t operator()(int column, int row) const { return m_grid(column, row); }
    std::span<const std::uint8_t> cells() const { return m_grid.cells(); }
    const LandCoverGrid& grid() const { return m_grid; }
    operator const LandCoverGrid&() const { return m_grid; }

    std::uint8_t& operator()(int column, int row) { return edit()(column, row); }
    std::span<std::uint8_t> cells() { return edit().cells(); }
    void fill(std::uint8_t value) { edit().fill(value); }
    bool reallocate(int columns, int rows, QString* error = nullptr) { return edit().reallocate(columns, rows, error); }
    MapLandCoverGrid& operator=(LandCoverGrid&& grid) {
        edit() = std::move(grid);
        return *this;
    }
    // The grid handed over whole; this one is left empty.
    LandCoverGrid take() { return std::move(edit()); }
    LandCoverGrid& edit() {
        NoteMapChange();
        return m_grid;
    }

private:
    LandCoverGrid m_grid;
};

// Which cells of a map no elevation source covered, so that extraction wrote
// the fill elevation there: 1 for such a cell, 0 for ground. The fill is
// only a code for "no data", and may be any value the user chose, 0 among
// them; this record is what tells a filled 0 from real ground at sea level.
// Empty when the map has no filled cell, or came from a file without the
// record: then only cells below the lowest ground count as no data.
using FilledCellGrid = Grid<std::uint8_t>;

// The elevation grid as the computation library receives it.
inline vlt_grid_i16 LibraryGrid(ElevationGrid& grid) {
    return vlt_grid_i16{grid.cells().data(), grid.columns(), grid.rows()};
}

// Types of elevation layer (DATASOURCE values).
namespace SourceType {
inline constexpr std::int16_t None = 0;
inline constexpr std::int16_t Srtm = 1;
inline constexpr std::int16_t Dted = 2;
inline constexpr std::int16_t Gtopo30 = 3;
inline constexpr std::int16_t Globe = 4;
inline constexpr std::int16_t Bil = 5;
inline constexpr std::int16_t Last = Bil;
} // namespace SourceType

inline constexpr int kLayerCount = 5;   // layer 0 is the bottom, 4 the top

// The elevation layers of extraction and of the point readers, kept in the
// settings DATASOURCE0..4, DRV0..4, mapNoData and IGNMIS.
struct ElevationSources {
    std::array<std::int16_t, kLayerCount> DATASOURCE{SourceType::Srtm, SourceType::None,
                                                     SourceType::None, SourceType::None,
                                                     SourceType::None};
    // The layers' folders; "" (the default) sets none and the layer is not
    // used (LayerFolderSet).
    std::array<QString, kLayerCount> DRV{};
    // Fill elevation, m: the value of every cell no layer covers, and the
    // point readers' answer when no layer answers.
    std::int16_t mapNoData = 0;
    // A missing tile is skipped without asking.
    bool IGNMIS = false;
};

} // namespace terrain
