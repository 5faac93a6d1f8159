#pragma once
// Reading one antenna pattern file (.ant) into its two gain tables.
//
// The file is plain text, one gain in dB per line (LF, CRLF or CR line
// ends): lines 1..360 the horizontal cut (azimuth 0..359 from the boresight,
// clockwise seen from above), lines 361..720 the vertical cut (0 up, 90 the
// horizon in front, 180 down, 270 the horizon behind); later lines are
// ignored. Each line is trimmed, "," becomes ".", and its leading number is
// the gain, clamped to -100..100 dB; a line without one counts as 0 dB. Lines
// missing at the end read as empty lines. An empty line of the vertical cut
// at 181..359 degrees mirrors the front half (the value of 360 minus that
// angle), so a file of 541 lines describes a vertical cut symmetric about the
// vertical axis and a file of 360 lines one of zeros; any other empty line
// gives 0 dB.
#include <QByteArray>
#include <QString>

#include <array>

namespace coverage {

inline constexpr int kPatternAngles = 360;                       // lines per cut, one per degree
inline constexpr int kPatternLines = 2 * kPatternAngles;         // lines read; later ones are ignored
inline constexpr double kPatternGainLimit_dB = 100;              // gains are clamped to +-this

// Gains for the angles 0..360 degrees; index 360 repeats index 0 so that
// interpolation between 359 and 360 needs no wrap.
using PatternTable = std::array<float, kPatternAngles + 1>;

struct AntennaPatternTables {
    PatternTable horizontalGain_dB{};
    PatternTable verticalGain_dB{};
};

struct AntennaPatternRead {
    AntennaPatternTables tables;
    // False when the file cannot be used at all (missing, unreadable, a
    // folder, empty); `error` then says why, naming the file.
    bool usable = false;
    QString error;
    // The file was read, but with a gap: fewer than 360 lines, or a line
    // without a number. Names the file and its first such line (number and
    // text); empty for a file without gaps.
    QString warning;
};

// Reads the bytes of a pattern file; `path` only names it in the texts.
// Pure: touches no file and no shared state.
AntennaPatternRead ReadAntennaPatternText(const QByteArray& bytes, const QString& path);

// Opens the file and reads it. Only the first 720 lines are taken from disk.
AntennaPatternRead ReadAntennaPatternFile(const QString& path);

} // namespace coverage
