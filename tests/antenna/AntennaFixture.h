#pragma once
// Antenna tests: pattern files written into the test's own antenna folder,
// with an empty pattern cache before and after each test.
#include "antenna/AntennaPattern.h"
#include "core/ProgramSettings.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace antennatest {

// Gain in dB at an angle in degrees.
using GainAt = std::function<double(int angle_deg)>;

// A pattern file of 720 lines: the horizontal cut at azimuths 0..359, then
// the vertical cut at angles 0..359 (0 up, 90 the boresight), two decimals.
inline QByteArray PatternFileBytes(const GainAt& horizontal, const GainAt& vertical) {
    QByteArray bytes;
    for (int a = 0; a < 360; ++a) bytes += QByteArray::number(horizontal(a), 'f', 2) + "\r\n";
    for (int a = 0; a < 360; ++a) bytes += QByteArray::number(vertical(a), 'f', 2) + "\r\n";
    return bytes;
}

// A cardioid whose field strength (1 + k cos psi) / (1 + k) at psi degrees
// off the boresight falls to a tenth behind: 0 dB in front, -20 dB behind,
// flat at both ends. k = 9/11 gives (1 - k) / (1 + k) = 1/10.
inline double CardioidGain_dB(double offBoresight_deg) {
    constexpr double k = 9.0 / 11.0;
    const double psi_rad = offBoresight_deg * 3.14159265358979323846 / 180.0;
    return 20.0 * std::log10((1.0 + k * std::cos(psi_rad)) / (1.0 + k));
}
inline constexpr double kCardioidBack_dB = -20.0;

// The vertical angle (0 up, 90 the boresight) as an angle off the boresight.
inline double OffBoresight_deg(int verticalAngle_deg) {
    const int d = std::abs(verticalAngle_deg - 90);
    return d > 180 ? 360 - d : d;
}

// The same cardioid in both cuts, lifted by `front_dB`.
inline QByteArray CardioidFile(double front_dB = 0) {
    return PatternFileBytes([front_dB](int a) { return front_dB + CardioidGain_dB(a); },
                            [front_dB](int a) { return front_dB + CardioidGain_dB(OffBoresight_deg(a)); });
}

// Keeps the antenna folder of the program settings on a private folder and
// the pattern cache empty around a test.
class AntennaFolder {
public:
    AntennaFolder() {
        saved_ = programSettings().coverage.AntennaFolder;
        programSettings().coverage.AntennaFolder = dir_.path() + QLatin1Char('/');
        coverage::ClearAntennaPatternCache();
    }
    ~AntennaFolder() {
        coverage::ClearAntennaPatternCache();
        programSettings().coverage.AntennaFolder = saved_;
    }
    AntennaFolder(const AntennaFolder&) = delete;
    AntennaFolder& operator=(const AntennaFolder&) = delete;

    QString path(const QString& name) const { return dir_.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const { testsupport::WriteFile(path(name), bytes); }

private:
    QTemporaryDir dir_;
    QString saved_;
};

} // namespace antennatest
