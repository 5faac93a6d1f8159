#pragma once
// The combined-coverage settings file (.cov): one set-up of the combined
// cartesian coverage, units and nets stored by name so that it can be
// loaded with another network whose names are the same. Plain text in the
// Windows-1252 code page, one value per line, CR LF:
//
//   1        "1223.122" (the file marker; "1223,122" is read alike)
//   2        the net's name as stored (30 characters)
//   3        the mobile unit's name, trimmed
//   4        signal unit 0..3
//   5        block size, pixels
//   6..13    From and To of signal units 0, 1, 2 and 3
//   14       plot colour, six upper-case hexadecimal digits (red in the low byte)
//   15       N, the fixed units that follow
//   16..15+N name TAB pattern-drawn 0/1 TAB azimuth TAB pattern file TAB tilt TAB
//   16+N     link direction: 0 mobile receives, 1 mobile transmits
//
// Numbers are written with "."; the reader takes "," as well.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace coverage {

inline constexpr char kCombinedSettingsMarker[] = "1223.122";

// The file's text for the current combined-coverage state and the network's
// fixed units (coverage bit 0), in table order.
QByteArray CombinedSettingsText();

// Writes CombinedSettingsText to the file without putting the old one at
// risk. False with the message text (naming the file) in *error.
bool SaveCombinedSettings(const QString& path, QString* error = nullptr);

// What reading a settings file applied and what it found wrong.
struct CombinedSettingsLoad {
    bool applied = false;     // anything at all was applied
    QStringList messages;     // each naming the file
};

// Applies the text to the combined-coverage state, the block size and the
// units' coverage choices, as far as it can be applied: a foreign marker
// applies nothing; a net or mobile not found stops there, leaving the link
// direction as it was; a file that ends early applies nothing of the lines
// it lacks (only the link direction may be missing: the mobile then
// receives).
CombinedSettingsLoad ApplyCombinedSettings(const QByteArray& text, const QString& fileName);

// Reads and applies the file; a file that cannot be read is reported.
CombinedSettingsLoad LoadCombinedSettings(const QString& path);

} // namespace coverage
