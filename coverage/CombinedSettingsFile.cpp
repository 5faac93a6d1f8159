// Writing and reading combined-coverage settings files.
#include "coverage/CombinedSettingsFile.h"

#include "core/DelimitedText.h"
#include "core/NumberText.h"
#include "core/ProgramSettings.h"
#include "coverage/CoverageDataFile.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "network/NetworkModel.h"
#include "platform/Cp1252.h"
#include "platform/OpenForReading.h"
#include "platform/SafeFileWrite.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>
#include <optional>

namespace coverage {

namespace {

// Counted from 1 as in the messages; the matching list index is one less.
constexpr int kFirstUnitLine = 16;
// Text of a refused field shown in a message: enough to recognise it.
constexpr int kShownFieldMax = 40;

// Seven significant digits without padding zeros: 12.5 is written as 12.5 and -107 as -107.
QString number(float value) { return QString::number(double(value), 'g', 7); }

// The leading number of a line, "," read as "."; 0 without one.
double numberOf(const QString& line) {
    QString s = line;
    FixDecimalPoint(s);
    return coverage::LeadingNumber(s).value_or(0);
}

int roundedOf(const QString& line) {
    const double n = std::nearbyint(numberOf(line));
    // Limited to two thousand million either way so that the conversion to int cannot overflow;
    // callers then clamp to their own ranges.
    return n > 2e9 ? 2000000000 : n < -2e9 ? -2000000000 : int(n);
}

// A name as the file holds it: double quotes and control characters dropped, trimmed.
QString nameOf(const QString& line) {
    QString name;
    for (const QChar ch : line)
        if (ch != QLatin1Char('"') && ch.unicode() >= 32) name += ch;
    return name.trimmed();
}

// 1 to 6 hexadecimal digits.
std::optional<std::int32_t> hexColour(const QString& line) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.size() > 6) return std::nullopt;
    bool ok = false;
    const int value = t.toInt(&ok, 16);
    // toInt accepts a sign, so signed text such as -1 has to be refused separately.
    if (!ok || t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) return std::nullopt;
    return std::int32_t(value);
}

QString shownName(const QString& fileName) { return QDir::toNativeSeparators(fileName); }

} // namespace

QByteArray CombinedSettingsText() {
    const CoverageState& cs = coverageState();
    const network::NetworkState& net = network::state();
    QStringList lines;
    lines << QString::fromLatin1(kCombinedSettingsMarker);
    // A net or mobile that is not in its table still writes an empty line, which keeps the later
    // lines in their places.
    lines << (net.nets.contains(cs.CombinedNet) ? net.nets[cs.CombinedNet].name.text() : QString());
    lines << (net.units.contains(cs.CombinedMobile) ? net.units[cs.CombinedMobile].name.trimmed() : QString());
    lines << QString::number(cs.CombinedSignalUnit);
    lines << QString::number(CoverageBlockSize_px());
    for (const auto& range : cs.CombinedSignalRange) lines << number(range[0]) << number(range[1]);
    lines << QStringLiteral("%1").arg(cs.CoverageColor & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    // The units are gathered first because their count is written ahead of them.
    QStringList units;
    for (int u = 1; u <= net.unitExtras.count() && u <= net.units.count(); ++u) {
        const network::UnitExtra& e = net.unitExtras[u];
        const int bits = int(std::nearbyint(e.coverageBits));
        // Bit 1 marks a unit as chosen for the plot, and only chosen units are written. Bit 2
        // becomes the 0 or 1 of the second field.
        if (!(bits & 1)) continue;
        const QChar tab = QLatin1Char('\t');
        units << net.units[u].name.trimmed() + tab + ((bits & 2) ? QStringLiteral("1") : QStringLiteral("0")) + tab +
                     number(e.coverageAntennaAzimuth_deg) + tab + e.coverageAntennaFile + tab +
                     number(e.coverageAntennaTilt_deg) + tab;
    }
    lines << QString::number(units.size());
    lines << units;
    lines << QString::number(cs.CombinedLinkDirection);
    return platform::toCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

bool SaveCombinedSettings(const QString& path, QString* error) {
    QString why;
    if (platform::WriteFileSafely(path, CombinedSettingsText(), &why)) return true;
    if (error) *error = QStringLiteral("The settings file %1 could not be written:\r\n%2").arg(shownName(path), why);
    return false;
}

// Settings are applied as they are read and are not rolled back. A file that breaks off later
// leaves the earlier values in force, with applied set and a message naming the line where reading
// stopped.
CombinedSettingsLoad ApplyCombinedSettings(const QByteArray& text, const QString& fileName) {
    CombinedSettingsLoad load;
    QString all = DecodeTextFile(text);
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = all.split(QLatin1Char('\n'));
    // Only the piece after the final line end is dropped; other empty lines stay because every
    // setting is found by its line number.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();   // the last line's end
    const QString file = shownName(fileName);
    auto tell = [&](const QString& what) { load.messages << QStringLiteral("%1: %2").arg(file, what); };
    auto endsEarly = [&](int line) {
        tell(QStringLiteral("the file ends before line %1; nothing from line %1 on was applied").arg(line));
    };

    QString first = lines.isEmpty() ? QString() : lines[0];
    FixDecimalPoint(first);
    // The marker is compared as a number, so its spelling may differ. Text without a number also
    // reads as 0, which is why a leading number is required as well.
    if (lines.isEmpty() || numberOf(lines[0]) != numberOf(QString::fromLatin1(kCombinedSettingsMarker)) ||
        !coverage::LeadingNumber(first)) {
        tell(QStringLiteral("not a combined-coverage settings file"));
        return load;
    }
    CoverageState& cs = coverageState();
    network::NetworkState& net = network::state();
    if (lines.size() < 2) {
        endsEarly(2);
        return load;
    }
    const QString netName = nameOf(lines[1]);
    int netFound = 0;
    // The search does not stop at a match, so among nets with the same name the last one is taken.
    // The mobile search below works the same way.
    for (int n = 1; n <= net.nets.count(); ++n)
        if (net.nets[n].name.trimmed().compare(netName, Qt::CaseInsensitive) == 0) netFound = n;
    if (netFound == 0) {
        tell(QStringLiteral("Net %1 not found").arg(netName));
        return load;
    }
    // From here on the state changes: the net stays selected even if the mobile is not found.
    cs.CombinedNet = netFound;
    load.applied = true;
    if (lines.size() < 3) {
        endsEarly(3);
        return load;
    }
    const QString mobileName = nameOf(lines[2]);
    int mobileFound = 0;
    for (int u = 1; u <= net.units.count(); ++u)
        if (net.units[u].name.trimmed().compare(mobileName, Qt::CaseInsensitive) == 0) mobileFound = u;
    if (mobileFound == 0) {
        tell(QStringLiteral("Mobile %1 not found").arg(mobileName));
        return load;
    }
    cs.CombinedMobile = mobileFound;

    // Lines 4 to 15 are applied only when all of them are there.
    if (lines.size() < 15) {
        endsEarly(int(lines.size()) + 1);
        return load;
    }
    // The clamp to 0..3 matches the four signal ranges, one for each unit.
    cs.CombinedSignalUnit = std::clamp(roundedOf(lines[3]), 0, 3);
    programSettings().coverage.CombSize_px =
        std::int16_t(std::clamp(roundedOf(lines[4]), kMinCoverageBlockSize_px, kMaxCoverageBlockSize_px));
    for (int k = 0; k < 4; ++k) {
        cs.CombinedSignalRange[std::size_t(k)][0] = float(numberOf(lines[5 + 2 * k]));
        cs.CombinedSignalRange[std::size_t(k)][1] = float(numberOf(lines[6 + 2 * k]));
    }
    if (const std::optional<std::int32_t> colour = hexColour(lines[13])) cs.CoverageColor = *colour;
    else tell(QStringLiteral("the colour \"%1\" of line 14 is not 1 to 6 hexadecimal digits; the colour was kept").arg(lines[13].trimmed()));

    // A negative count is read as 0. A count far too large does no harm to the loop, which ends at
    // the first missing line.
    const int count = std::max(0, roundedOf(lines[14]));
    int found = 0;
    for (int i = 0; i < count; ++i) {
        const int index = kFirstUnitLine - 1 + i;
        if (index >= lines.size()) {
            // Units read so far keep their new settings, and the link direction is left unchanged.
            endsEarly(index + 1);
            return load;
        }
        const QStringList fields = lines[index].split(QLatin1Char('\t'));
        // A line without a name, choice and azimuth is skipped and later counted among the missing
        // units.
        if (fields.size() < 3) continue;
        const QString name = fields[0].trimmed();
        // The loop runs on after a match, so units sharing a name all receive the same settings.
        // Units the file does not name keep theirs.
        for (int u = 1; u <= net.units.count() && u <= net.unitExtras.count(); ++u) {
            if (net.units[u].name.trimmed().compare(name, Qt::CaseInsensitive) != 0) continue;
            network::UnitExtra& e = net.unitExtras[u];
            // The choice is 0 or 1 (halves round); a number that does not
            // even fit an integer is no choice at all.
            const double twice = std::nearbyint(2.0 * numberOf(fields[1]));
            // Written as a negated comparison so that a value that is no number is refused too,
            // since every comparison with it is false.
            if (!(std::fabs(twice) <= double(std::numeric_limits<int>::max()))) {
                tell(QStringLiteral("the coverage choice \"%1\" of unit %2 is out of range; the unit was left as it was")
                         .arg(fields[1].trimmed().left(kShownFieldMax), name));
                // The unit was found, only its choice was refused, so it must not be reported as
                // missing too.
                ++found;
                continue;
            }
            const int flag = int(twice);
            // Doubling and then shifting drops the half. A choice of 1 gives 2, then 1, and bits
            // 3; a choice of 0 gives bits 1; 0.5 gives 1, then 0, and also bits 1. Bit 1 is set in
            // each case because being listed means being chosen.
            e.coverageBits = float(1 + 2 * ((flag >> 1) & 1));
            e.coverageAntennaAzimuth_deg = float(numberOf(fields[2]));
            e.coverageAntennaFile = fields.size() > 3 ? fields[3].trimmed() : QString();
            // Pattern files come from the antenna folder only.
            if (e.coverageAntennaFile.contains(QLatin1Char('/')) || e.coverageAntennaFile.contains(QLatin1Char('\\'))) {
                tell(QStringLiteral("the pattern file \"%1\" of unit %2 names a folder; the unit uses the isotropic antenna")
                         .arg(e.coverageAntennaFile, name));
                e.coverageAntennaFile.clear();
            }
            e.coverageAntennaTilt_deg = fields.size() > 4 ? float(numberOf(fields[4])) : 0.0f;
            ++found;
        }
    }
    if (found < count) tell(QStringLiteral("%1 units are missing").arg(count - found));
    const int last = kFirstUnitLine - 1 + count;
    cs.CombinedLinkDirection = last < lines.size() ? (roundedOf(lines[last]) >= 1 ? 1 : 0) : 0;
    return load;
}

CombinedSettingsLoad LoadCombinedSettings(const QString& path) {
    QFile file;
    // An empty result means the file was opened; any other text is the reason it was refused and
    // goes into the message.
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        CombinedSettingsLoad load;
        load.messages << QStringLiteral("%1: the file cannot be read (%2)").arg(shownName(path), refused);
        return load;
    }
    return ApplyCombinedSettings(file.readAll(), path);
}

} // namespace coverage
