#pragma once
// The rules of the merge dialog that do not need its window: which source
// the saved setting opens on, how each source's option is kept in range,
// the tile zoom that fits a picture, and which tile type a tile source draws.
#include "coordinates/GeoTransforms.h"

#include <QString>

#include <cstdint>

namespace imagery {

// The dialog's sources, in the order of its list.
namespace MergeSource {
inline constexpr int AnotherPicture = 0;
inline constexpr int Landsat = 1;
inline constexpr int Terraserver = 2;
inline constexpr int Tiger = 3;
inline constexpr int Toporama = 4;
inline constexpr int LandCover = 5;
inline constexpr int Adrg = 6;
inline constexpr int MapPoint = 7;
inline constexpr int VirtualEarth = 8;
inline constexpr int MapQuest = 9;
inline constexpr int GoogleMap = 10;
inline constexpr int OpenStreetMap = 11;
inline constexpr int YahooMap = 12;
inline constexpr int Count = 13;
} // namespace MergeSource

// The source the setting MergeSource ("100 x source + option") opens on:
// its hundreds, clamped to 0..12; a text that is no number opens source 0.
int MergeSourceFromSetting(const QString& text);

// The option of a source brought into its range (Terraserver: kind x 10 +
// resolution, kind 0..2).
std::int16_t NormaliseMergeOption(int source, int option);

// The zoom level whose 256-pixel tiles match the picture's scale along its
// middle latitude, rounded (halves to even) and kept in 2..20; 2 when the
// picture cannot be placed.
int FittingTileZoom(const PictureGeoRef& picture);

// The tile type the source and option draw with DownloadTileMosaic; 0 when
// the source does not draw tiles.
std::int16_t MergeTileType(int source, int option);

} // namespace imagery
