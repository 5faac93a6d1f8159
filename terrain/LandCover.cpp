#include "terrain/LandCover.h"

#include "core/ProgramSettings.h"
#include "terrain/LandCoverMessages.h"
#include "terrain/LandHeightFile.h"
#include "terrain/MapRecords.h"

#include <QFileInfo>

#include <algorithm>

namespace terrain {

namespace {

constexpr std::array<const char*, kNamedLandCoverClasses> kClassNames{
    "Water",           "Evergreen Needleleaf Forest", "Evergreen Broadleaf Forest", "Deciduous Needleleaf Forest",
    "Deciduous Broadleaf Forest", "Mixed Forest",     "Woodland",                   "Wooded Grassland",
    "Closed Shrubland", "Open Shrubland",             "Grassland",                  "Cropland",
    "Bare Ground",     "Urban and Built-up"};

// Built-in clutter of classes 0..13, in the order of the names above.
constexpr std::array<double, kNamedLandCoverClasses> kBuiltInHeight_m{0, 15, 25, 15, 15, 15, 10, 5, 1, 1, 1, 1, 0, 10};
constexpr std::array<double, kNamedLandCoverClasses> kBuiltInDensity{0,   1.0, 0.6, 1.0,  0.6, 0.7, 0.7,
                                                                     0.1, 0.1, 0.1, 0.05, 0,   0,   1.0};

// Display colours of classes 0..13 (red, green, blue), in the order above.
constexpr std::array<std::array<std::int32_t, 3>, kNamedLandCoverClasses> kClassColours{{
    {0, 30, 70}, {1, 100, 0}, {1, 130, 0}, {151, 191, 71}, {2, 220, 0}, {0, 255, 0}, {146, 174, 47},
    {220, 206, 0}, {255, 173, 0}, {255, 251, 195}, {140, 72, 9}, {247, 165, 255}, {255, 199, 174}, {0, 255, 255}}};
// Class 14 has no name and shows black; 15 (no class known) and anything
// above show white.
constexpr std::uint8_t kUnnamedClass = 14;
constexpr std::int32_t kWhite = 0xFFFFFF;

void applyBuiltInClutter(ClutterTable& table) {
    std::copy(kBuiltInHeight_m.begin(), kBuiltInHeight_m.end(), table.height_m.begin());
    std::copy(kBuiltInDensity.begin(), kBuiltInDensity.end(), table.density.begin());
    table.loaded = true;
}

} // namespace

ClutterTable& clutterTable() {
    static ClutterTable table;
    return table;
}

float GetLandHeight(std::int16_t landCoverClass) {
    ClutterTable& table = clutterTable();
    if (!table.loaded || landCoverClass < 0) {
        applyBuiltInClutter(table);
        if (landCoverClass != -1) {
            const QString file = programSettings().landCover.LandHeightFile;
            if (file.right(3).compare(QLatin1String("dat"), Qt::CaseInsensitive) == 0 && QFileInfo(file).isFile())
{
                QString why;
                if (!ReadLandHeightFile(file, table, &why)) ReportLandCoverProblemOnce(why);
            }
        }
    }
    const int index = std::clamp<int>(landCoverClass, 0, kLandCoverClassCount - 1);
    return float(table.height_m[std::size_t(index)]);
}

std::array<std::int32_t, kLandCoverClassCount>& landCoverPalette() {
    static std::array<std::int32_t, kLandCoverClassCount> palette{};
    return palette;
}

void InitLandCoverColors() {
    auto& palette = landCoverPalette();
    palette.fill(0);
    for (std::size_t i = 0; i < kClassColours.size(); ++i)
        palette[i] = kClassColours[i][0] + 256 * kClassColours[i][1] + 65536 * kClassColours[i][2];
}

// An empty palette is filled and the class colour answered at once, so the
// first picture drawn is not black.
std::int32_t GetLandCoverColor(std::uint8_t landCoverClass) {
    auto& palette = landCoverPalette();
    if (palette[0] == 0) InitLandCoverColors();
    if (landCoverClass < kUnnamedClass) return palette[landCoverClass];
    return landCoverClass == kUnnamedClass ? palette[kUnnamedClass] : kWhite;
}

bool LandCoverLabelIsWhite(std::int32_t colour) {
    return (colour & 0xFF) <= 160 && ((colour >> 8) & 0xFF) <= 160 && ((colour >> 16) & 0xFF) <= 160;
}

QString LandCoverClassName(std::int16_t landCoverClass) {
    if (landCoverClass < 0 || landCoverClass >= kNamedLandCoverClasses) return QString();
    return QString::fromLatin1(kClassNames[std::size_t(landCoverClass)]);
}

} // namespace terrain
