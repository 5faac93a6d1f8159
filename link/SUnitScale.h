#pragma once
// The S-unit scale as the S-meters and the S-unit options show it: the
// segments and label of an S-meter for a reading, the three scale presets,
// and the level in microvolts of each mark of a scale. Plain values; the
// meter drawing (link/SMeter.h) and the options dialog (link/frmSunit.h)
// put them on screen. The conversion of a level into a reading is
// LevelToSUnits (core/LevelToSUnits.h).
#include "core/ProgramSettings.h"

#include <QColor>
#include <QString>

#include <array>

namespace radiolink {

// ----------------------------------------------------------------- S-meter

// The meter's drawing scale (user units across the picture, whatever its
// size in pixels).
inline constexpr double kSMeterScaleWidth = 195.0;
inline constexpr double kSMeterScaleHeight = 11.0;
inline constexpr int kSMeterSegmentCount = 12;   // S1..S9, then S9+10, +20, +30

// One segment: a filled box in meter scale units, corners included.
struct SMeterSegment {
    double left = 0, top = 0, right = 0, bottom = 0;
    QColor colour;
    bool lit = false;
};

struct SMeterLook {
    int reading = 0;   // the reading rounded to a whole number
    std::array<SMeterSegment, kSMeterSegmentCount> segments;
    QString caption;   // "S7", "S9+20"
    QColor captionColour;
};

// What the meter shows for a reading (S-units 0..9, or 10, 20, ... for S9
// plus that many dB): segment i (1..12) lies from (16 i - 14, 2) to
// (16 i - 2, 8); S1..S9 light green when the reading reaches them, else dark
// green; the three S9+ segments light red from S9+10, +20, +30 on, else dark
// red. The label is black, red for S0.
//
// A negative reading is no reading at all (a meter cleared while no level
// is shown): every segment dark and the label a bare "S" in black. A
// cleared meter must not read S0 in red, which says a level was computed
// and lies below S1.
SMeterLook SMeterLookOf(float reading);

// The reading of a meter that shows no level.
inline constexpr float kSMeterNoReading = -100;

// ------------------------------------------------------------ scale options

// The four values of a scale, in the order of the settings SU1..SU4.
struct SUnitScale {
    float s9Below30_uV = 0;     // 0: relative to the receiver threshold
    float stepBelow30_dB = 6;
    float s9From30_uV = 0;
    float stepFrom30_dB = 3;
    bool operator==(const SUnitScale&) const = default;
};

enum class SUnitPreset { ProgramDefault = 0, IaruRegion1 = 1, Custom = 2 };
enum class SUnitScaleMode { Relative = 0, Absolute = 1 };

// The program's own scale: S1 at the receiver threshold, 6 dB per S-unit
// below 30 MHz and 3 dB from 30 MHz.
inline constexpr SUnitScale kProgramDefaultScale{0.0f, 6.0f, 0.0f, 3.0f};
// IARU Region 1 S-meter recommendation: S9 = -73 dBm (50.06 µV) below 30 MHz
// and -93 dBm (5.01 µV) from 30 MHz, 6 dB per S-unit.
inline constexpr SUnitScale kIaruRegion1Scale{50.06f, 6.0f, 5.01f, 6.0f};

// The S9 levels (µV) the custom preset offers when the settings hold none.
inline constexpr float kCustomS9Below30Default_uV = 50.06f;
inline constexpr float kCustomS9From30Default_uV = 5.01f;

// The ranges of the dialog's boxes.
inline constexpr double kS9LevelMin_uV = 0.005;
inline constexpr double kS9LevelMax_uV = 50000.0;
inline constexpr double kSUnitStepMin_dB = 0.1;
inline constexpr double kSUnitStepMax_dB = 20.0;

SUnitScale SUnitScaleOfSettings(const LinkToolSettings& settings);

// The preset the settings match exactly: the program's default, else IARU,
// else Custom.
SUnitPreset PresetOfSettings(const LinkToolSettings& settings);

// What choosing a preset puts into the dialog: the scale mode, the four
// working values and whether the boxes can be edited. Custom starts from the
// settings: their S9 levels when both are set (mode Absolute), else the IARU
// levels in Relative mode; their steps when both are above 0, else 6 and 3.
struct PresetValues {
    SUnitScaleMode mode = SUnitScaleMode::Relative;
    SUnitScale working;
    bool editable = false;
};
PresetValues ValuesOfPreset(SUnitPreset preset, const LinkToolSettings& settings);

// What "OK" stores: the steps always, the S9 levels in Absolute mode, 0
// (relative to the threshold) in Relative mode.
void StoreSUnitScale(SUnitScaleMode mode, const SUnitScale& working, LinkToolSettings& settings);

// ------------------------------------------------------------ scale marks

inline constexpr int kSUnitMarkCount = 12;   // S1..S9, S9+10, S9+20, S9+30

// "S1".."S9", "S9+10", "S9+20", "S9+30" for mark 1..12.
QString SUnitMarkName(int mark);

// Level of mark 1..12 in µV on a scale with that S9 level and step: S1..S8
// lie whole steps below S9, the S9+ marks 10 dB apart above it.
double SUnitMarkLevel_uV(int mark, float s9_uV, float step_dB);

// The level as the dialog writes it: 2 decimals for S1..S9, 1 decimal for
// the S9+ marks, rounded half to even, without trailing zeros, in the
// user's decimal point ("50.06", "25.09", "158.3", "5").
QString SUnitMarkText(int mark, float s9_uV, float step_dB);

} // namespace radiolink
