#pragma once
// Filling a picture window with the global satellite mosaic of a web map
// service. Without a cache (LandsatSave 0, or LandsatPath no folder) one
// GetMap image of the picture's box, as large as the picture, is merged at
// once. With a cache the box is cut into square cells of a level chosen from
// the picture's scale; each cell is one 512-pixel-high JPEG kept under
// LandsatPath, downloaded only when missing (never with LandsatSave 2,
// "local files only"), and merged cell by cell. The run ends with
// "Keep LANDSAT in picture ?".
#include <cstdint>

class frmPic;

namespace imagery {

void DownloadLandsatWms(std::int16_t mergeMode, frmPic* window);

} // namespace imagery
