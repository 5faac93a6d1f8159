#pragma once
// Map extraction: builds the current map from the pending header and the
// elevation layers, then computes its statistics, shows it as a picture and
// records it in the map history.
#include <QString>

#include <cstdint>

namespace terrain {

enum class ExtractionStatus {
    Completed,
    Stopped,   // the user stopped it: the map that was there before is back
    Failed,    // the grid could not be made; the current map is unchanged
};

struct ExtractionResult {
    ExtractionStatus status = ExtractionStatus::Failed;
    QString error;
};

// Runs the whole extraction for a `columns` by `rows` grid:
//  1. the pending header becomes the current header; the grid is remade,
//     all zero, and the land cover of the previous map is dropped; the map
//     counts as modified;
//  2. a fill pass sets every cell to the fill elevation when that is not 0;
//  3. the layers of elevationSources run from layer 0 (bottom) to layer 4
//     (top) through their registered readers (ElevationLayers.h); a layer
//     without a reader adds nothing;
//  4. the statistics of the new map;
//  5. with the adjust bit AdjustUnitElevations, units on the map are raised
//     to the ground (AdjustedUnitElevation);
//  6. colour tables, the map picture, the merge dialog and grey
//     scale as the adjust bits ask, land cover, the network redraw and the
//     map history follow.
// A stop (Stop, or Abort at a missing tile) during steps 2 to 4 ends the
// extraction there and puts back the map that was there before: header,
// corners, grids, modified flag; its picture was never touched, and the
// status line says the map was kept (MapKeptText). The caller stores the
// layer settings beforehand.
ExtractionResult ExtractMap(int columns, int rows);

// The ground elevation of a unit after "Adjust units elevation": a unit at
// exactly 0 m on ground below sea level takes the ground's elevation; any
// other unit is raised to the ground when it lies below it.
float AdjustedUnitElevation(float unit_m, float ground_m);

// The status text a stopped extraction leaves: the map was kept.
QString MapKeptText();

// The picture of an extracted map: the map file's name without its last
// three characters, followed by the picture extension ("New.map" gives
// "New.bmp").
QString MapPictureName(const QString& mapFile, const QString& pictureExtension);

} // namespace terrain
