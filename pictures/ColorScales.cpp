#include "pictures/ColorScales.h"

#include "core/NumberText.h"
#include "core/Settings.h"
#include "pictures/SideFileText.h"
#include "platform/FileKind.h"
#include "platform/OpenForReading.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFileWrite.h"
#include "terrain/MapState.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pictures {

namespace {

// A colour file is a few dozen lines.
constexpr qint64 kMaxColorFile_bytes = 1 << 20;

constexpr char kColorFileHeader[] = "Color File";
constexpr char kDefaultColorFileName[] = "colors.dat";
constexpr int kRampColour = 10;   // BuildColorTables reads the file while this one is black
constexpr int kHexDigits = 6;

// Ramp: the middle of colours 1..10 and the step of each component.
constexpr double kRampCentre = 5.5;
constexpr double kRampRedBlueStep = 128;
constexpr double kRampGreenWidth = 4.5;
constexpr double kRampGreenStep = 220;
constexpr double kRampFloor = 100;
constexpr double kRampCeiling = 255;

constexpr ScaleColor kSeaBlue = ScaleRgb(90, 150, 205);
constexpr ScaleColor kWhite = ScaleRgb(255, 255, 255);

int rampComponent(double v) { return int(std::min(kRampCeiling, std::max(kRampFloor, v))); }

std::int16_t toInt16(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<std::int16_t>(std::clamp(std::nearbyint(v), double(std::numeric_limits<std::int16_t>::min()),
                                                 double(std::numeric_limits<std::int16_t>::max())));
}

// The numbers of lines 2..14: their leading number, rounded halves to even.
std::int16_t leadingInteger(const QString& line) { return toInt16(LeadingNumber(line)); }

// Line 27 is converted as a whole; anything but a number gives nothing.
std::optional<std::int16_t> wholeInteger(const QString& line) {
    bool ok = false;
    const double v = line.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return toInt16(v);
}

QString numberText(double v) {
    if (v == std::floor(v) && std::abs(v) < 1e9) return QString::number(static_cast<long long>(v));
    return WriteFormNumber(float(v));
}

} // namespace

ColorScales& colorScales() {
    static ColorScales scales;
    return scales;
}

ScaleColor RampColor(int i) {
    const double red = (i - kRampCentre) * kRampRedBlueStep;
    const double green = (kRampGreenWidth - std::abs(i - kRampCentre)) * kRampGreenStep;
    const double blue = (kRampCentre - i) * kRampRedBlueStep;
    return ScaleRgb(rampComponent(red), rampComponent(green), rampComponent(blue));
}

ColorTable DefaultElevationColors() {
    ColorTable t{};
    t[0] = kSeaBlue;
    for (int i = 1; i <= 10; ++i) t[std::size_t(i)] = RampColor(i);
    t[11] = kWhite;
    return t;
}

void SetDefaultElevationScale(ColorScales& scales) {
    scales.ElevationColorTable = DefaultElevationColors();
    scales.AbsoluteScale = 0;
    scales.LegendPlace = LegendCorner::TopLeft;
}

void SpreadRelativeThresholds(std::array<std::int16_t, kScaleThresholdCount>& thresholds, float minx,
                              float maxx) {
    if (!(maxx > minx)) return;
    for (int i = 0; i < kScaleThresholdCount; ++i)
        thresholds[std::size_t(i)] = toInt16(double(minx) + (double(maxx) - double(minx)) * i / 10.0);
}

void BuildColorTables(ColorScales& scales, const vlt_map_header& map) {
    if (scales.ElevationColorTable[kRampColour] == 0 &&
        !LoadColorFile(scales, scales.ElevationColorFile, ColorFileMode::Elevation))
        SetDefaultElevationScale(scales);
    if (scales.AbsoluteScale == 0) SpreadRelativeThresholds(scales.ElevationThresholds, map.minx, map.maxx);
}

void BuildColorTables() { BuildColorTables(colorScales(), terrain::state().mapHeader); }

bool ReadColorFile(const QString& path, ColorFileContents& contents, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = path + QStringLiteral(": ") + why;
        return false;
    };
    QByteArray bytes;
    if (const QString why = platform::ReadWholeFile(path, kMaxColorFile_bytes, bytes); !why.isEmpty()) return fail(why);
    const QStringList lines = DecodeSideFile(bytes).split(QLatin1Char('\n'));
    auto line = [&lines](int number) {   // 1-based, without its CR
        QString l = lines.value(number - 1);
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        return l;
    };
    if (line(1).trimmed().compare(QLatin1String(kColorFileHeader), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("line 1 is not \"%1\"").arg(QLatin1String(kColorFileHeader)));
    constexpr int kLastColourLine = 26;
    if (lines.size() < kLastColourLine || (lines.size() == kLastColourLine && line(kLastColourLine).isEmpty()))
        return fail(QStringLiteral("the file ends before line %1 (the last colour)").arg(kLastColourLine));

    ColorFileContents read;
    read.absoluteScale = leadingInteger(line(2));
    read.stratified = leadingInteger(line(3));
    for (int i = 0; i < kScaleThresholdCount; ++i) read.thresholds[std::size_t(i)] = leadingInteger(line(4 + i));
    for (int i = 0; i < kScaleColorCount; ++i)
        read.colours[std::size_t(i)] = HexToInt(line(15 + i).trimmed());
    if (lines.size() > kLastColourLine) read.legendPlace = wholeInteger(line(27));
    contents = read;
    return true;
}

bool LoadColorFile(ColorScales& scales, const QString& path, std::int16_t mode, QString* error) {
    ColorFileContents c;
    if (!ReadColorFile(path, c, error)) return false;
    if (mode == ColorFileMode::Elevation) {
        scales.AbsoluteScale = c.absoluteScale;
        scales.StratifiedColors = c.stratified;
        scales.ElevationThresholds = c.thresholds;
        scales.ElevationColorTable = c.colours;
        scales.ElevationColorFile = path;
    } else {
        scales.SignalColorTable = c.colours;
        scales.SignalColorFile = path;
    }
    if (c.legendPlace) scales.LegendPlace = *c.legendPlace;
    return true;
}

bool LoadColorFile(const QString& path, std::int16_t mode) { return LoadColorFile(colorScales(), path, mode); }

QStringList ColorFileLines(int absoluteScale, int stratified, const std::array<double, kScaleThresholdCount>& thresholds,
                           const ColorTable& colours, int legendPlace) {
    QStringList lines{QLatin1String(kColorFileHeader), QString::number(absoluteScale), QString::number(stratified)};
    for (double t : thresholds) lines << numberText(t);
    for (ScaleColor c : colours)
        lines << QString::number(quint32(c) & 0xFFFFFFu, 16).toUpper().rightJustified(kHexDigits, QLatin1Char('0'));
    if (legendPlace >= 0) lines << QString::number(legendPlace);
    return lines;
}

bool WriteColorFile(const QString& path, const QStringList& lines, QString* error) {
    return platform::WriteFileSafely(path, EncodeSideFileLines(lines), error);
}

QString DefaultColorFilePath() { return platform::ProgramFile(QLatin1String(kDefaultColorFileName)); }

} // namespace pictures
