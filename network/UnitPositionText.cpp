#include "network/UnitPositionText.h"

#include "core/NumberText.h"
#include "core/Settings.h"
#include "core/ShownNumber.h"

#include <optional>

namespace network {

namespace {

constexpr int kSignificantDigits = 7;
constexpr QChar kTab = QLatin1Char('\t');

// A KML coordinate as the text the paste checks: the number in the
// program's form when it is one number (blanks, tabs and line feeds around
// it ignored), else the text as it stands, which the paste then names
// rather than reading "nan" or "45°42'N" as 0 or 45.
QString kmlCoordinate(const QString& text, const QString& pattern) {
    QString compact = text;
    compact.remove(kTab).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const std::optional<double> value = ParseFileNumber(compact);
    return value ? FormatNumber(*value, pattern) : compact.trimmed();
}

// The text between the opening tag (from "<tag", skipping "<tag>") and the
// "</tag" that follows it, searched without letter case. Returns false
// when either is missing: a fragment cut short must not be read from
// whatever follows.
bool elementText(const QString& fragment, const QString& lowerFragment, const QString& tag, QString& text,
                 bool& present) {
    const QString open = QLatin1Char('<') + tag;
    const qsizetype start = lowerFragment.indexOf(open);
    present = start >= 0;
    if (!present) return true;
    const qsizetype contentStart = lowerFragment.indexOf(QLatin1Char('>'), start);
    if (contentStart < 0) return false;
    const qsizetype close = lowerFragment.indexOf(QStringLiteral("</") + tag, contentStart + 1);
    if (close < 0) return false;
    text = fragment.mid(contentStart + 1, close - contentStart - 1);
    return true;
}

PastedPosition parsePlacemark(const QString& text, const QString& lower) {
    PastedPosition out;
    const qsizetype start = lower.indexOf(QStringLiteral("<placemark"));
    const qsizetype end = lower.indexOf(QStringLiteral("/placemark"), start);
    if (start < 0 || end < 0) return out;
    const QString fragment = text.mid(start, end - start);
    const QString lowerFragment = lower.mid(start, end - start);

    QString name;
    QString coordinates;
    bool hasName = false;
    bool hasCoordinates = false;
    if (!elementText(fragment, lowerFragment, QStringLiteral("name"), name, hasName)) return out;
    if (!elementText(fragment, lowerFragment, QStringLiteral("coordinates"), coordinates, hasCoordinates))
        return out;
    if (!hasCoordinates) return out;
    const QStringList parts = coordinates.split(QLatin1Char(','));
    // "lon,lat" without an altitude is common in hand-made KML: altitude 0.
    if (parts.size() < 2) return out;
    const QString degrees = QStringLiteral("0.000000000000");
    out.usable = true;
    out.fromPlacemark = true;
    out.name = name;
    out.longitude = kmlCoordinate(parts[0], degrees);
    out.latitude = kmlCoordinate(parts[1], degrees);
    out.elevation = parts.size() >= 3 ? kmlCoordinate(parts[2].trimmed().section(QLatin1Char(' '), 0, 0), QStringLiteral("0.0"))
                                      : FormatNumber(0, QStringLiteral("0.0"));
    return out;
}

PastedPosition parseTabForm(const QString& text) {
    PastedPosition out;
    QString fields[3];
    int tabs = 0;
    for (const QChar c : text) {
        if (c == kTab) {
            ++tabs;
        } else if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && tabs < 3) {
            fields[tabs] += c;
        }
    }
    if (tabs == 0) return out;
    out.usable = true;
    out.latitude = fields[0];
    out.longitude = fields[1];
    out.elevation = fields[2];
    return out;
}

} // namespace

QString UnitNumberText(float value) {
    return ShownNumber(double(value), 'g', kSignificantDigits);
}

QString PointNumberText(float value) { return QString::number(double(value), 'g', kSignificantDigits); }

QString ColourText(std::int32_t colour) {
    return QString::number(static_cast<std::uint32_t>(colour), 16).toUpper();
}

QString UnitPositionText(const UnitRecord& unit) {
    return UnitNumberText(unit.latitude_deg) + kTab + UnitNumberText(unit.longitude_deg) + kTab +
           UnitNumberText(unit.elevation_m) + QStringLiteral("\r\n");
}

PastedPosition ParsePastedPosition(const QString& clipboard) {
    const QString lower = clipboard.toLower();
    if (lower.contains(QStringLiteral("<placemark"))) return parsePlacemark(clipboard, lower);
    return parseTabForm(clipboard);
}

} // namespace network
