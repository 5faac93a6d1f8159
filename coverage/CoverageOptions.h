#pragma once
// The coverage option word: sixteen option bits that every coverage dialog
// edits and every coverage engine reads. It lives in
// programSettings().coverage.CombSav, read from the setting CombSav at
// start-up (default 32) and written back at the orderly exit.
//
// Each dialog check box clears its own bit and sets it again from the box;
// the other bits stay. A bit is set while its box is checked, except
// NoPatternBackground, which is set while "Draw background" is NOT checked.
#include <cstdint>

namespace coverage {

namespace CoverageOption {
inline constexpr std::uint16_t SaveRasterData = 0x0001;       // combined: coverage data text file
inline constexpr std::uint16_t SaveFrames = 0x0002;           // combined: pictures in a "frames" folder
inline constexpr std::uint16_t ListUnselectedUnits = 0x0004;  // the data file lists the units not selected too
inline constexpr std::uint16_t NoPatternBackground = 0x0008;  // patterns without the grey disc
inline constexpr std::uint16_t SmallPatterns = 0x0010;        // patterns of radius 30 px instead of 60
inline constexpr std::uint16_t NetworkAntennas = 0x0020;      // patterns and directions from the network
inline constexpr std::uint16_t MaximumRange = 0x0040;         // combined: limited range
inline constexpr std::uint16_t SolidBlocks = 0x0080;          // colour replaces the picture instead of AND
inline constexpr std::uint16_t CompleteSound = 0x0100;        // play complete.wav at the end
inline constexpr std::uint16_t BestUnit = 0x0200;             // combined: best-unit mode
inline constexpr std::uint16_t UpperBound = 0x0400;           // the "To" of the signal range applies
inline constexpr std::uint16_t AmplitudeSum = 0x0800;         // combined: levels summed (CombineLevels)
inline constexpr std::uint16_t SignalLayer = 0x1000;          // combined: raster kept as signal layer
inline constexpr std::uint16_t NetworkStyle = 0x2000;         // red, yellow, green classes
inline constexpr std::uint16_t PngFrames = 0x4000;            // frames as PNG instead of BMP
// 0x8000 is not used.
} // namespace CoverageOption

// A fresh installation: network antenna settings used, pattern background
// drawn, every other option off.
inline constexpr std::uint16_t kCoverageOptionsDefault = CoverageOption::NetworkAntennas;

// The option word as it stands.
std::uint16_t CoverageOptions();
bool HasCoverageOption(std::uint16_t option);
// Sets or clears one option (or several), leaving the other bits.
void SetCoverageOption(std::uint16_t option, bool on);

// What the antenna pattern drawing of the engines takes from the options.
bool DrawPatternBackground();   // NoPatternBackground clear
bool DrawPatternsBig();         // SmallPatterns clear

// The side of a block of the cartesian plots, in picture pixels
// (programSettings().coverage.CombSize_px), kept within 1..50: a block size
// of 0 from an old settings file would divide the picture by nothing.
inline constexpr int kMinCoverageBlockSize_px = 1;
inline constexpr int kMaxCoverageBlockSize_px = 50;
int CoverageBlockSize_px();

} // namespace coverage
