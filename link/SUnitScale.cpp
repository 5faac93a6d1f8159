#include "link/SUnitScale.h"

#include "core/NumberText.h"
#include "core/ShownNumber.h"

#include <QLocale>

#include <cmath>

namespace radiolink {

namespace {

// Colours of the standard 16-colour palette the meter uses (index: colour).
const QColor kDarkGreen(0, 128, 0);     // 2
const QColor kDarkRed(128, 0, 0);       // 4
const QColor kLightGreen(0, 255, 0);    // 10
const QColor kLightRed(255, 0, 0);      // 12

constexpr int kHighestSUnit = 9;
// Geometry of segment i in meter units: 16 wide with 4 between segments,
// from 2 to 8 down.
constexpr double kSegmentPitch = 16.0;
constexpr double kSegmentLeftOffset = 14.0;
constexpr double kSegmentRightOffset = 2.0;
constexpr double kSegmentTop = 2.0;
constexpr double kSegmentBottom = 8.0;

// Rounds to `decimals` places, halves to the even neighbour.
double roundHalfEven(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(x * scale) / scale;
}

// The value with at most `decimals` places and no trailing zeros.
QString shortNumberText(double x, int decimals) {
    QString text = ShownNumber(roundHalfEven(x, decimals) + 0.0, 'f', decimals);   // + 0.0: no "-0"
    const QString point = UserDecimalMark();
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(point)) text.chop(point.size());
    }
    return text;
}

} // namespace

SMeterLook SMeterLookOf(float reading) {
    SMeterLook look;
    // nearbyint rounds halves to the even neighbour.
    look.reading = static_cast<int>(std::nearbyint(reading));
    const int s = look.reading;
    for (int i = 1; i <= kSMeterSegmentCount; ++i) {
        SMeterSegment& seg = look.segments[std::size_t(i - 1)];
        seg.left = kSegmentPitch * i - kSegmentLeftOffset;
        seg.right = kSegmentPitch * i - kSegmentRightOffset;
        seg.top = kSegmentTop;
        seg.bottom = kSegmentBottom;
        if (i <= kHighestSUnit) {
            seg.lit = i <= s;
            seg.colour = seg.lit ? kLightGreen : kDarkGreen;
        } else {
            seg.lit = s >= (i - kHighestSUnit) * 10;
            seg.colour = seg.lit ? kLightRed : kDarkRed;
        }
    }
    if (reading < 0) {
        look.caption = QStringLiteral("S");
        look.captionColour = QColor(0, 0, 0);
        return look;
    }
    look.caption = s < 10 ? QStringLiteral("S") + FormatSigned(s, QStringLiteral("0"))
                          : QStringLiteral("S9+") + QString::number(s);
    look.captionColour = s != 0 ? QColor(0, 0, 0) : QColor(255, 0, 0);
    return look;
}

SUnitScale SUnitScaleOfSettings(const LinkToolSettings& settings) {
    return SUnitScale{settings.SU1_uV, settings.SU2_dB, settings.SU3_uV, settings.SU4_dB};
}

SUnitPreset PresetOfSettings(const LinkToolSettings& settings) {
    const SUnitScale scale = SUnitScaleOfSettings(settings);
    if (scale == kProgramDefaultScale) return SUnitPreset::ProgramDefault;
    if (scale == kIaruRegion1Scale) return SUnitPreset::IaruRegion1;
    return SUnitPreset::Custom;
}

PresetValues ValuesOfPreset(SUnitPreset preset, const LinkToolSettings& settings) {
    switch (preset) {
    case SUnitPreset::ProgramDefault:
        return {SUnitScaleMode::Relative, kProgramDefaultScale, false};
    case SUnitPreset::IaruRegion1:
        return {SUnitScaleMode::Absolute, kIaruRegion1Scale, false};
    case SUnitPreset::Custom:
        break;
    }
    PresetValues v;
    v.editable = true;
    if (settings.SU1_uV == 0 || settings.SU3_uV == 0) {
        // A relative scale has no S9 levels of its own: offer the IARU ones
        // for when the user switches to Absolute.
        v.mode = SUnitScaleMode::Relative;
        v.working.s9Below30_uV = kCustomS9Below30Default_uV;
        v.working.s9From30_uV = kCustomS9From30Default_uV;
    } else {
        v.mode = SUnitScaleMode::Absolute;
        v.working.s9Below30_uV = settings.SU1_uV;
        v.working.s9From30_uV = settings.SU3_uV;
    }
    if (settings.SU2_dB > 0 && settings.SU4_dB > 0) {
        v.working.stepBelow30_dB = settings.SU2_dB;
        v.working.stepFrom30_dB = settings.SU4_dB;
    } else {
        v.working.stepBelow30_dB = kProgramDefaultScale.stepBelow30_dB;
        v.working.stepFrom30_dB = kProgramDefaultScale.stepFrom30_dB;
    }
    return v;
}

void StoreSUnitScale(SUnitScaleMode mode, const SUnitScale& working, LinkToolSettings& settings) {
    const bool absolute = mode == SUnitScaleMode::Absolute;
    settings.SU1_uV = absolute ? working.s9Below30_uV : 0.0f;
    settings.SU3_uV = absolute ? working.s9From30_uV : 0.0f;
    settings.SU2_dB = working.stepBelow30_dB;
    settings.SU4_dB = working.stepFrom30_dB;
}

QString SUnitMarkName(int mark) {
    return mark <= kHighestSUnit ? QStringLiteral("S%1").arg(mark)
                                 : QStringLiteral("S9+%1").arg((mark - kHighestSUnit) * 10);
}

double SUnitMarkLevel_uV(int mark, float s9_uV, float step_dB) {
    if (mark < kHighestSUnit) {
        // A step of s dB is a voltage ratio of 10^(s / 20).
        const double stepRatio = std::pow(10.0, double(step_dB) / 20.0);
        return double(s9_uV) / std::pow(stepRatio, kHighestSUnit - mark);
    }
    // 10 dB more is a voltage ratio of 10^(1/2).
    return std::pow(10.0, (mark - kHighestSUnit) / 2.0) * double(s9_uV);
}

QString SUnitMarkText(int mark, float s9_uV, float step_dB) {
    // S9 itself keeps 2 decimals, so the IARU level reads 50.06 as entered.
    return shortNumberText(SUnitMarkLevel_uV(mark, s9_uV, step_dB), mark <= kHighestSUnit ? 2 : 1);
}

} // namespace radiolink
