#pragma once
// Filling a geo-referenced picture from raster maps on disk: ADRG
// distributions (tiles drawn into a buffer over the picture's latitude /
// longitude box, then merged once through the picture's corners) and CADRG
// frames (each frame that overlaps the picture merged through its corners).
// Both read the folder of the AdrgDrive setting.
#include "imagery/AdrgDistribution.h"
#include "imagery/CadrgFrame.h"
#include "pictures/PixelArray.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class frmPic;

namespace imagery {

// The distributions of `folder`: the folder itself when it is one, else each
// of its entries (names not beginning with ".") that is one, in name order.
// Distributions refused for a reason add that reason to *problems.
QStringList FindAdrgDistributions(const QString& folder, QStringList* problems = nullptr);

// Draws the tiles of `d` that fall inside `box` into `buffer`, which covers
// the box linearly in degrees (row 1 at the north edge). Answers the number
// of tiles drawn; stops (answering what was drawn) when keepGoing() answers
// false. Tiles the image file does not hold are left white.
int DrawAdrgTiles(const AdrgDistribution& d, const GeoBox& box, PixelArray& buffer,
                  const std::function<bool()>& keepGoing = {});

// The merge dialog's ADRG source: fills the picture of `window` from the
// distributions under AdrgDrive with the merge mode and the dialog's
// contrast and brightness, and asks whether to keep the change ("ADRG").
void ImportAdrgPicture(std::int16_t mergeMode, frmPic* window);

// The merge dialog's CADRG source: merges every frame under AdrgDrive that
// overlaps the picture of `window` and asks whether to keep the change
// ("CADRG").
void MergeCadrgFrames(std::int16_t mergeMode, frmPic* window);

// The folder AdrgDrive names, or "" with the message to show when the box is
// empty, the folder does not exist, or it is the file-system root, which is
// never searched.
QString RasterMapRoot(const QString& adrgDrive, QString* message);

} // namespace imagery
