#pragma once
// Every antenna test reads its pattern files from its own temporary antenna
// folder, starting from an empty cache with nothing to report.
#include "antenna/AntennaPattern.h"
#include "antenna/AntennaPatternFile.h"
#include "core/ProgramSettings.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace antennatest {

// The lines of a pattern file joined by `lineEnd`, the last one ended too.
inline QByteArray PatternBytes(const QStringList& lines, const char* lineEnd = "\n") {
    QByteArray bytes;
    for (const QString& line : lines) bytes += line.toLatin1() + lineEnd;
    return bytes;
}

// `count` lines, line k (from 0) holding value(k) with two decimals.
inline QStringList PatternLines(int count, const std::function<double(int)>& value) {
    QStringList lines;
    for (int k = 0; k < count; ++k) lines.append(QString::number(value(k), 'f', 2));
    return lines;
}

// A cardioid horizontal cut, 20 log10((1 + cos x) / 2) limited to -40 dB,
// and a vertical cut whose every angle has its own value (front and back
// halves differ), so that any mix-up of angles shows.
inline double CardioidHorizontal_dB(int angle_deg) {
    const double x = angle_deg * std::numbers::pi / 180;
    return std::max(-40.0, 20 * std::log10(std::max(1e-9, (1 + std::cos(x)) / 2)));
}
inline double CardioidVertical_dB(int angle_deg) { return -0.05 * angle_deg - (angle_deg > 180 ? 3 : 0); }
inline double CardioidLine_dB(int k) {
    return k < 360 ? CardioidHorizontal_dB(k) : CardioidVertical_dB(k - 360);
}
// The cardioid's first `count` lines with some of them (numbered from 1)
// replaced.
inline QStringList CardioidLinesWith(std::initializer_list<std::pair<int, QString>> lines, int count = 720) {
    QStringList all = PatternLines(count, CardioidLine_dB);
    for (const auto& [lineNumber, text] : lines) all[lineNumber - 1] = text;
    return all;
}

// The value a line of the file holds, as the file has it (two decimals).
inline float AsWritten_dB(double value) { return QString::number(value, 'f', 2).toFloat(); }

class AntennaTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString savedFolder;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        savedFolder = programSettings().coverage.AntennaFolder;
        programSettings().coverage.AntennaFolder = dir.path() + QLatin1Char('/');
        coverage::ClearAntennaPatternCache();
    }
    void TearDown() override {
        coverage::ClearAntennaPatternCache();
        programSettings().coverage.AntennaFolder = savedFolder;
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const { testsupport::WriteFile(path(name), bytes); }
    void writeCardioid(const QString& name) const { write(name, PatternBytes(PatternLines(720, CardioidLine_dB))); }
    // A pattern of one gain everywhere.
    void writeConstant(const QString& name, double gain_dB) const {
        write(name, PatternBytes(PatternLines(720, [gain_dB](int) { return gain_dB; })));
    }
};

// Pattern files for the aiming, link and drawing tests.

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

// What AntennaTest does, as a member for fixtures built on other bases (the
// link and picture fixtures): a private antenna folder and an empty pattern
// cache around a test.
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
