#pragma once
// Antenna pattern files (.ant) and the gain of a pattern toward a direction.
//
// A pattern file is plain text, one number in dB per line: lines 1..360 the
// horizontal cut (azimuth 0..359 relative to the boresight, clockwise seen
// from above), lines 361..720 the vertical cut through the boresight (0 up,
// 90 the horizon in front, 180 down, 270 the horizon behind). Up to fifteen
// patterns stay in memory; slot 0 is the isotropic antenna ("omni.ant" or no
// file), whose gain is 0 dB everywhere.
//
// Every gain of the program goes through GetAntennaGain: a caller turns a
// file name into a slot with LoadAntennaPattern (on the main thread, before
// its loops) and then asks GetAntennaGain as often as it needs, from any
// number of threads at once.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace coverage {

// 0 = isotropic; 1..15 = a slot of the pattern cache.
using AntennaSlot = std::int16_t;

inline constexpr int kAntennaSlotCount = 15;
inline constexpr char kIsotropicAntennaName[] = "omni.ant";

// The slot holding the pattern file `name` (a file name without folder, in
// any letter case), reading it from the antenna folder first when no slot
// holds it. "", "omni.ant" and every file that cannot be used give 0.
// Problems are recorded for ReportAntennaPatternProblems; nothing is shown.
// A file that cannot be used (missing, unreadable, empty, a folder, a name
// with a folder part) takes no slot and is not looked for again until the
// next report; a file read with gaps (fewer than 360 lines, a line without a
// number) is used, with one warning per file and run.
// Call it on the main thread before the loops that ask for gains: a load
// may evict the pattern of a slot another caller still uses.
AntennaSlot LoadAntennaPattern(const QString& name);

// Gain in dB (rounded to 2 decimals) of the pattern in `slot` toward the
// direction (compass azimuth, elevation above the horizontal, degrees) for an
// antenna whose boresight points to `antennaAzimuth_deg` and is tilted up by
// `antennaTilt_deg`. Relative to the pattern's own reference: the system's
// gain in dBi is the caller's. Safe to call from several threads at once.
double GetAntennaGain(float azimuth_deg, float elevation_deg, float antennaAzimuth_deg, float antennaTilt_deg,
                      AntennaSlot slot);

// Linear interpolation in the slot's horizontal and vertical tables (index
// 0..360, 360 repeating 0); 0 outside the table or for slot 0.
double InterpolateHorizontalGain(double angle_deg, AntennaSlot slot);
double InterpolateVerticalGain(double angle_deg, AntennaSlot slot);

// The names the antenna lists offer: "omni.ant", then every "*.ant" file of
// the antenna folder (".ANT" too), sorted without regard to letter case,
// without a file named exactly "omni.ant".
QStringList AntennaPatternNames();

// The folder the pattern files are read from, ending in "/": the antenna
// folder setting, or the program folder when that is empty.
QString AntennaPatternFolder();

// Shows, in one message, the pattern files that could not be read or were
// read with gaps since the last call, and forgets them (a file that could not
// be read is looked for again afterwards). Every command that computes gains
// calls it once at its end. True when there was something to show.
bool ReportAntennaPatternProblems();

// Empties the cache (tests, and a changed antenna folder) and forgets the
// problems not yet reported and the warnings already given.
void ClearAntennaPatternCache();

} // namespace coverage
