// The antenna pattern reader on any bytes: a file it cannot use is named and
// takes no slot; a file it reads gives gains within the clamp in both
// tables, reads the same from disk as from memory, and gives finite gains in
// every direction through the cache.
#include "antenna/AntennaPattern.h"
#include "antenna/AntennaPatternFile.h"
#include "core/ProgramSettings.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>

using namespace coverage;

namespace {

// The gain blends two values of the vertical cut and adds the horizontal
// cut's departure from the vertical horizon, each within +-100 dB.
constexpr double kMaxBlend_dB = 3 * kPatternGainLimit_dB;

QByteArray patternText(int lineCount, const char* lineEnd) {
    QByteArray bytes;
    for (int k = 0; k < lineCount; ++k) {
        const double angle = (k % kPatternAngles) * 3.14159265358979 / 180;
        const double gain_dB = k < kPatternAngles ? 20 * std::log10((1.0001 + std::cos(angle)) / 2.0001)
                                                  : -0.05 * (k - kPatternAngles);
        bytes += QByteArray::number(gain_dB, 'f', 2) + lineEnd;
    }
    return bytes;
}

void writeSeeds(const QString& folder) {
    fuzz::WriteSeed(folder, QStringLiteral("cardioid.ant"), patternText(kPatternLines, "\n"));
    fuzz::WriteSeed(folder, QStringLiteral("mirrored_crlf.ant"), patternText(541, "\r\n"));
    fuzz::WriteSeed(folder, QStringLiteral("horizontal_cr.ant"), patternText(kPatternAngles, "\r"));
    fuzz::WriteSeed(folder, QStringLiteral("gaps.ant"), QByteArray("3,5\n250\nabc\n\n-1e3\n  -2.5 dB\n"));
}

bool sameTables(const AntennaPatternTables& a, const AntennaPatternTables& b) {
    return a.horizontalGain_dB == b.horizontalGain_dB && a.verticalGain_dB == b.verticalGain_dB;
}

void checkTable(const PatternTable& t, const char* which) {
    for (float g : t)
        fuzz::Check(std::isfinite(g) && std::fabs(g) <= kPatternGainLimit_dB, which, QString::number(g));
    fuzz::Check(t[kPatternAngles] == t[0], "index 360 does not repeat index 0", QLatin1String(which));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"antenna_pattern", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString folder = fuzz::ScratchFolder() + QStringLiteral("/antenna/");
    const QString path = fuzz::WriteScratchFile(QStringLiteral("antenna/fuzzed.ant"), data, size);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    const AntennaPatternRead read = ReadAntennaPatternText(bytes, path);
    const AntennaPatternRead fromDisk = ReadAntennaPatternFile(path);
    fuzz::Check(read.usable == fromDisk.usable && read.error == fromDisk.error && read.warning == fromDisk.warning &&
                    (!read.usable || sameTables(read.tables, fromDisk.tables)),
                "the file reads differently from disk and from memory");
    if (!read.usable) {
        fuzz::CheckNamesFile(read.error, path, "an unusable pattern file is not named");
    } else {
        checkTable(read.tables.horizontalGain_dB, "a horizontal gain outside the clamp");
        checkTable(read.tables.verticalGain_dB, "a vertical gain outside the clamp");
        if (!read.warning.isEmpty())
            fuzz::Check(read.warning.startsWith(path + QStringLiteral(": line ")),
                        "a warning does not name the file and line", read.warning);
    }

    programSettings().coverage.AntennaFolder = folder;
    ClearAntennaPatternCache();
    const AntennaSlot slot = LoadAntennaPattern(QStringLiteral("FUZZED.ANT"));
    fuzz::Check((slot != 0) == read.usable, "the cache and the reader disagree on the file");
    for (int k = 0; k < 64; ++k) {
        const float azimuth = float(k * 47 % 360), elevation = float(k * 29 % 181 - 90);
        const float aim = float(k * 83 % 360), tilt = float(k * 11 % 91 - 45);
        const double gain = GetAntennaGain(azimuth, elevation, aim, tilt, slot);
        fuzz::Check(std::isfinite(gain) && std::fabs(gain) <= kMaxBlend_dB, "a gain beyond the pattern's values",
                    QString::number(gain));
    }
    return 0;
}
