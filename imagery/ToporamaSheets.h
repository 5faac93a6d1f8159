#pragma once
// Filling a picture window with Canadian topographic map sheets: every sheet
// of the chosen kind that covers the picture comes from the cache folder
// (settings ToporamaPath and ToporamaSave: 0 temporary, 1 keep, 2 local files
// only) or, at 1:50,000, from its zip archive on the national archive server,
// whose GeoTIFF is turned into a JPEG. Each sheet is merged through the
// picture's corners; with the "Index" option (ToporamaGrid) the sheet names
// are written on the picture as small yellow labels. The run ends with
// "Keep Toporama in picture ?".
//
// Archives are unpacked in a private folder of the run that is removed at
// its end, so a sheet that is not kept in the cache leaves nothing behind.
#include <cstdint>

class frmPic;

namespace imagery {

// kind: NtsKind (0 1:250,000 maps, from the cache only; 1 1:50,000 maps;
// 2 1:50,000 orthoimages).
void DownloadToporama(std::int16_t mergeMode, std::int16_t kind, frmPic* window);

} // namespace imagery
