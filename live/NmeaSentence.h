#pragma once
// One NMEA 0183 sentence turned into a fix: RMC (recommended minimum data)
// or GGA (fix data), one of them at a time, from any satellite system's
// talker (GP, GN, GL, GA, GB...). No state: the caller stores the time and
// moves the unit.
#include <QString>

#include <optional>

namespace live {

struct NmeaFix {
    float latitude_deg = 0;   // north positive
    float longitude_deg = 0;  // east positive
    QString utcTime;          // "hh:mm:ss", empty when the sentence had no time
    QString statusText;       // the status line: time, and for RMC speed and course
};

// fromGga picks the sentence type taken (GGA when set, else RMC); the other
// type, a void RMC, a GGA without fix, an empty coordinate, a hemisphere
// field that is not N/S (E/W) or a coordinate beyond 90 (180) degrees gives
// no fix. Whatever follows the fields used
// (checksum characters, later fields) is ignored.
std::optional<NmeaFix> ParseNmeaFix(const QString& sentence, bool fromGga);

// The sentence a play-back line holds. Our own log writes the two checksum
// characters straight after the last field, and four characters are cut
// (the two before them belong to fields the parser does not use); another
// program's log ends in "*hh", of which exactly those three are cut.
QString PlaybackSentence(const QString& line);

// Whether a play-back line is an RMC or GGA sentence of any talker: one
// play-back read ends after such a line.
bool IsPositionSentence(const QString& line);

} // namespace live
