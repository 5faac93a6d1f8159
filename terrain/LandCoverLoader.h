#pragma once
// Filling the current map's land-cover grid from the land-cover files: the
// global grid, or one-degree tiles found in the tile folder, in the local
// tile folder (LCVlocalPath) or downloaded as N45W074.lcv.zip from
// LCVinternetPath, as LCVinternet says (0 fetch without keeping, 1 fetch and
// keep, 2 local files only). Runs as a long task that Stop ends.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace terrain {

struct LandCoverLoaderHooks {
    // Clears the overlays of every picture before the grid is reloaded.
    std::function<void()> clearMapOverlays;
};
LandCoverLoaderHooks& landCoverLoaderHooks();

// What the last LoadLandCover found.
struct LandCoverLoadReport {
    int squares = 0;               // one-degree squares the map touches
    int squaresWithoutData = 0;    // no file was found (or it could not be read)
    QStringList failedTiles;       // download or archive failures, one line each
    // Tiles downloaded and used for this map, which could not be kept in
    // the local folder (something else stands under the name), one line each.
    QStringList unkeptTiles;
    bool stopped = false;
};
const LandCoverLoadReport& LastLandCoverLoad();

// Fills the land-cover grid for the current map in the elevation grid's
// shape; cells without data hold class 15. With land cover off the grid
// becomes a single cell. Squares without data are counted on the status
// line; failed downloads and bad archives, and downloads used but not kept,
// are told in one message at the end, each under its own heading, naming the
// tiles.
void LoadLandCover();

// Copies the one-degree square (lat, lon) of the file LandCoverFile names
// into the land-cover grid; each grid point takes the class of the file cell
// that holds it.
void ReadLandCoverTile(std::int16_t lat, std::int16_t lon);

// Reloads the land-cover grid when land cover is on and `force` is set or
// the grid's shape differs from the elevation grid's.
void RefreshLandCover(bool force);

} // namespace terrain
