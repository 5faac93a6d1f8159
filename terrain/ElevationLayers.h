#pragma once
// Elevation layers: the extension point through which map extraction reads
// elevation data. Each layer type (SRTM, DTED, GTOPO30, GLOBE, BIL) has one
// reader, registered under its SourceType in ElevationLayerList.cpp; the
// extraction driver (MapExtraction.h) knows none of them by name.
//
// What a layer reader must do, called as reader(folder) with the layer's
// folder (DRV of ElevationSources, letter case as the user typed it):
//   - run as a task of its own: BeginTask(its task code) ... EndTask();
//     a layer whose folder is not set (LayerFolderSet) looks for nothing;
//   - compute the map's corners first with ComputeMapCorners(state().mapHeader)
//     and place its data by the grid geometry of MapRecords.h;
//   - write only the cells of state().elevationGrid for which it has valid
//     data, leaving every other cell as the fill pass or a lower layer left
//     it (layers run from the bottom, layer 0, to the top, layer 4, so a
//     higher layer overwrites a lower one exactly where it has data);
//   - call ProgressCallback (or JobYield/SetProgress) at least once per grid
//     row or tile and stop as soon as StopAsked();
//   - report missing tiles itself (ShowMessage with Abort, Retry and Ignore
//     unless elevationSources.IGNMIS), Abort stopping the task (StopTask);
//   - return false only when the extraction must stop (StopAsked);
//     a tile it cannot use is skipped and is no reason to return false.
#include <QString>

#include <cstdint>
#include <functional>

namespace terrain {

using LayerReader = std::function<bool(const QString& folder)>;

// Makes `reader` the reader of the layer type, replacing any earlier one; an
// empty function removes it.
void RegisterLayerReader(std::int16_t sourceType, LayerReader reader);

// The reader of the layer type, or nullptr when none is registered (the layer
// then adds nothing to the map).
const LayerReader* FindLayerReader(std::int16_t sourceType);

// Registers the reader of every layer type the program has; the registry
// calls it once, before its first lookup. Defined in ElevationLayerList.cpp.
void RegisterStandardLayerReaders();

} // namespace terrain
