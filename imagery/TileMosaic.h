#pragma once
// Filling a picture window with the tiles of a web map (Virtual Earth,
// Google, OpenStreetMap, Yahoo, or the Canadian WMS asked tile by tile): the
// tiles that cover the picture at the chosen zoom level come from the
// source's disk cache or are downloaded, and are merged in with the merge
// dialog's mode, contrast and brightness, row by row, so that the picture
// grows as the tiles arrive. The run ends with the keep question naming the
// service.
//
// What happens, in order:
//   - a window that is not a north-up (1) or calibrated (2) picture is left alone;
//   - task 10 ("Merging pictures..."); the window's cursor lines and
//     selection are hidden;
//   - for every tile: the cache (settings "<source>Path" and "<source>Save":
//     0 temporary, 1 keep a copy, 2 local files only) is looked up under
//     folder/z/column/name, a tile still found at folder/name is moved there;
//     a missing tile is downloaded (unless the mode is 2) and kept in the
//     cache in mode 1 when it is large enough to be real imagery;
//   - no connection (or a server failing) ends the run without the keep
//     question: the rows drawn stay on screen only; a tile the server does
//     not have, that is not an image or that does not decode whole (cut
//     short) is skipped with a note on the status line and never cached; a
//     cached tile that does not decode whole is removed and fetched again;
//     Stop ends the run after the current tile, also without the keep
//     question;
//   - after the last row, "Keep <service> in picture ?"; a run in which no
//     tile arrived asks nothing and ends with "<service>: nothing drawn -
//     <the last reason>" on the status line (ImageryOutcome).
#include <cstdint>

class frmPic;

namespace imagery {

// mergeMode: MergeMode (0 Copy, 1 Add, 2 Multiply, 3 Bitwise); tileType:
// TileType; zoom: 2..20.
void DownloadTileMosaic(std::int16_t mergeMode, std::int16_t tileType, frmPic* window, std::int16_t zoom);

} // namespace imagery
