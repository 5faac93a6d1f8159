#pragma once
// Recognising an ADRG distribution on disk: a folder holding the transmittal
// header TRANSH01.THF and a sub-folder named after the data set, which holds
// the general information file <name>.GEN and the image file. The two header
// files are ISO 8211 files; what the import needs is read from the "VTH01"
// and "GIN01" records at their fixed offsets. Names are matched without
// regard to letter case (distributions are written in upper case).
#include <QString>

#include <cstdint>
#include <vector>

namespace imagery {

inline constexpr int kAdrgTileSide_px = 128;   // image pixels per tile side
inline constexpr int kAdrgMaxTileCount = 999;  // tile rows and columns are three digits

struct AdrgDistribution {
    QString folder;                    // the distribution folder, final "/"
    QString dataSetName;               // as the transmittal header names it
    QString imagePath;                 // the image file, found without regard to case
    double pixelsPerDegreeLon = 0;     // ARV / 360
    double pixelsPerDegreeLat = 0;     // BRV / 360
    float originLon_deg = 0;           // west edge of the image
    float originLat_deg = 0;           // north edge of the image
    std::int16_t tileRows = 0;         // from the north edge, 1..999
    std::int16_t tileColumns = 0;      // from the west edge, 1..999
    // Tile number (from 1; 0 none) of tile (column c, row r) at r * columns + c.
    std::vector<std::int32_t> tileMap;
    std::int32_t tileNumber(int column, int row) const {
        return tileMap[std::size_t(row) * std::size_t(tileColumns) + std::size_t(column)];
    }
};

// "+dddmmss.ss" or "+ddmmss.ss" in degrees (negative with a leading "-").
double AdrgAngle_deg(const QByteArray& text, int degreeDigits);

// Reads the distribution in `folder` (a path as the settings hold it; a
// single letter names the file-system root). Answers the image path, ""
// when the folder holds no distribution; *problem then says which file is
// at fault and why ("" when there simply is none: no TRANSH01.THF).
QString DetectAdrg(const QString& folder, AdrgDistribution& out, QString* problem = nullptr);

// The distribution recognised last (kept between imports).
AdrgDistribution& LastAdrgDistribution();

} // namespace imagery
