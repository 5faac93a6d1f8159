#pragma once
// Filling a picture window with TerraServer tiles: 200 x 200-pixel images of
// one theme and ground resolution laid on the UTM grid of the picture
// centre's zone. The tiles that cover the picture come from the cache folder
// (settings TerraserverPath and TerraserverSave: 0 temporary, 1 keep,
// 2 local files only) or are downloaded, and are merged in row of tiles by
// row of tiles; the run ends with "Keep TerraServerUSA in picture ?".
//
// A window that is not a north-up or calibrated picture is left alone. No
// connection ends the run (rows drawn stay on screen only, no keep
// question); a tile the service does not have or that is no image is
// skipped; Stop ends the run after the current tile.
#include <cstdint>

class frmPic;

namespace imagery {

// dialogCode: 10 x theme option (0 aerial colour, 1 aerial black and white,
// 2 topographic map) + resolution option (0 "1m" .. 5 "32m").
void DownloadTerraServerTiles(std::int16_t mergeMode, frmPic* window, std::int16_t dialogCode);

} // namespace imagery
