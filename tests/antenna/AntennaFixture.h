#pragma once
// Every antenna test reads its pattern files from its own temporary antenna
// folder, starting from an empty cache with nothing to report.
#include "antenna/AntennaPattern.h"
#include "antenna/AntennaPatternFile.h"
#include "core/ProgramSettings.h"
#include "tests/support/TestSupport.h"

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

} // namespace antennatest
