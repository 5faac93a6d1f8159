#pragma once
// Elevation tiles for the tests, written by GDAL where GDAL writes the
// format (SRTM .hgt, DTED), and GDAL's reading of a tile as the oracle the
// readers are checked against.
#include "terrain/MapExtraction.h"
#include "terrain/SrtmTiles.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace terraintest {

// Post value of column c (from the west) and row r (from the north).
using PostFunction = std::function<int(int c, int r)>;

// A raw grid GDAL reads (EHdr: .bil with a .hdr beside it), little-endian
// signed 16-bit, rows from the north; (ulx, uly) is the centre of the first
// value, dx and dy the spacing in degrees.
bool WriteEhdrGrid(const QString& basePath, int columns, int rows, double ulx, double uly, double dx,
                   double dy, const PostFunction& f);

// The SRTM tile of the one-degree square at (tileLat, tileLon) with
// intervals + 1 posts a side, written by gdal_translate into
// folder/<name>.hgt. Returns the path ("" on failure).
QString GdalSrtmTile(const QString& folder, int tileLat, int tileLon, int intervals, const PostFunction& f);

// A zip archive (written by Python's zipfile, deflated) whose entries are
// the given names, each that many bytes of zeros: how a decompression bomb
// dressed as a tile archive is made. False when Python failed.
bool ZipOfZeros(const QString& zipPath, const QList<QPair<QString, qint64>>& entries);

// Makes the SRTM tiles in `folder` the program's only elevation layer, with
// no land cover, and "no data" answered as -20 m.
void UseOnlySrtmLayer(const QString& folder);

// Makes the program read SRTM tiles from `folder` only (no download), and
// forgets the folder listings and open tiles of an earlier test.
void UseLocalSrtmFolder(const QString& folder);

// Extracts the current map from the elevation layers in use: `side` by `side`
// points over `size_km` around (lat, lon), the rest of the map header at its
// defaults.
terrain::ExtractionResult ExtractMapAt(float lat, float lon, float size_km, int side);

// The current map as a user makes it from one SRTM tile that GDAL wrote:
// the tile's posts, the fill elevation for ground no source covered, the
// extraction, and (with a map path) the map saved and opened again from its
// file, which then answers for ground alone (SRTMuse 0).
struct MapFromTile {
    QString tilesFolder;
    int tileLat = 0;
    int tileLon = 0;
    int intervals = terrain::kSrtm3Intervals;
    PostFunction post;
    // The fill elevation; none leaves the one UseOnlySrtmLayer sets.
    std::optional<std::int16_t> fill;
    float lat = 0;          // the map's centre, its size and points a side
    float lon = 0;
    float size_km = 0;
    int side = 0;
    QString mapPath;        // "" keeps the extracted map in memory only
};
// "" when the map is in memory, else what failed.
QString MakeMapFromTile(const MapFromTile& m);

// Closes the file of every elevation reader slot, so the next read opens the
// tiles a test has just written instead of one a previous test left open.
void CloseElevationReaders();

// A DTED cell (one degree) with lonIntervals + 1 columns and latIntervals + 1
// rows, written by gdal_translate to `path`.
bool GdalDtedCell(const QString& path, int cellLat, int cellLon, int lonIntervals, int latIntervals,
                  const PostFunction& f);

// Big-endian .hgt written directly (for sub-tiles, which GDAL does not name).
bool WriteHgt(const QString& path, int intervals, const PostFunction& f);

// GDAL's values of the raster at the given pixels (column, row from the
// top-left); empty on failure.
std::vector<int> GdalPixelValues(const QString& raster, const QList<QPoint>& pixels);

} // namespace terraintest
