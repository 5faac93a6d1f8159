#include "network/UnitImportFiles.h"

#include "core/CodePage.h"
#include "core/DelimitedText.h"
#include "core/NumberText.h"
#include "core/PathText.h"
#include "core/Settings.h"
#include "network/UnitExportFiles.h"
#include "network/UnitPositionCheck.h"
#include "network/UnitQueries.h"
#include "platform/Cp1252.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <optional>

namespace network {

namespace {

constexpr int kMaxFields = 10;
constexpr std::uint8_t kNoIconByte = 255;
constexpr int kIconBankOf256 = 3;

// Whole number of a text: its leading number rounded, halves to even.
int wholeNumber(const QString& text) {
    const double value = std::nearbyint(LeadingNumber(text));
    if (!(value > -2147483648.0 && value < 2147483647.0)) return 0;
    return static_cast<int>(value);
}

ImportedUnit unitFromFields(const QStringList& f) {
    // Fields: name, enabled, latitude, longitude, elevation, icon, fore
    // colour, style, back colour, description.
    ImportedUnit unit;
    unit.listName = f[0];
    UnitRecord& r = unit.record;
    r.name.set(f[0].left(20));
    r.flags = static_cast<std::int16_t>(wholeNumber(f[1]));
    r.latitude_deg = static_cast<float>(LeadingNumber(f[2]));
    r.longitude_deg = static_cast<float>(LeadingNumber(f[3]));
    r.elevation_m = f[4].isEmpty() ? 0.0f : static_cast<float>(LeadingNumber(f[4]));
    if (!f[5].isEmpty()) PackUnitIcon(r.flags, unit.iconByte, wholeNumber(f[5]));
    if (!f[6].isEmpty()) r.foreColor = HexToInt(f[6]);
    if (!f[7].isEmpty()) r.labelStyle = static_cast<std::uint8_t>(wholeNumber(f[7]) & 255);
    QString back = f[8];
    if (back == QLatin1String("-1")) back = QStringLiteral("FFFFFF");
    if (!back.isEmpty()) r.backColor = HexToInt(back);
    unit.description = f[9];
    unit.description.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    r.locked = 0;
    return unit;
}

// A labels-file line as the fields of a units text line.
QStringList labelFields(const QStringList& label) {
    QStringList f(kMaxFields);
    f[0] = label[3];
    f[1] = QStringLiteral("1");
    f[2] = label[1];
    f[3] = label[2];
    f[4] = QStringLiteral("0");
    f[5] = QStringLiteral("1");
    f[6] = label[0];
    // The background is the label colour's complement unless the label has
    // its default placement and names a background of its own.
    f[8] = QString::number(static_cast<std::uint32_t>(~HexToInt(label[0]) & 0xFFFFFF), 16).toUpper();
    if (LeadingNumber(label[4]) != 0) {
        f[7] = QStringLiteral("1");
    } else {
        f[7] = QStringLiteral("0");
        if (!label[5].isEmpty()) f[8] = label[5];
    }
    return f;
}

// An entry whose position no place on earth has is left out and named.
bool refusedPosition(const ImportedUnit& unit, const QString& path, int line, UnitFileContent& out) {
    const UnitRecord& r = unit.record;
    const std::optional<PositionFault> fault = CheckUnitPosition(r.latitude_deg, r.longitude_deg, r.elevation_m);
    if (!fault) return false;
    out.notes << QStringLiteral("%1: line %2: %3: %4; the entry was left out")
                     .arg(path)
                     .arg(line)
                     .arg(unit.listName.trimmed(), PositionFaultText(*fault));
    return true;
}

// Names become 20 code page bytes; what the code page lacks becomes "?".
// Said once per file, naming the characters.
void noteMissingCharacters(const QString& missing, const QString& path, UnitFileContent& out) {
    if (missing.isEmpty()) return;
    out.notes << QStringLiteral("%1: the characters %2 of some names are not in the program's code page and "
                                "are stored as \"?\"")
                     .arg(path, missing);
}

void collectMissing(const QString& name, QString& missing) {
    for (const QChar c : name)
        if (!platform::isCp1252(QString(c)) && !missing.contains(c)) missing += c;
}

QString kindName(bool labels) { return labels ? QStringLiteral("labels file") : QStringLiteral("units text file"); }

UnitFileContent readFile(const QString& path, QByteArray& bytes) {
    UnitFileContent out;
    if (!QFileInfo(path).isFile()) {
        out.status = UnitFileContent::Missing;
        return out;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.status = UnitFileContent::Unreadable;
        out.error = path + QStringLiteral(": ") + file.errorString();
        return out;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        out.status = UnitFileContent::Unreadable;
        out.error = path + QStringLiteral(": ") + file.errorString();
    }
    return out;
}

} // namespace

void PackUnitIcon(std::int16_t& flags, std::uint8_t& iconByte, int icon) {
    if (icon < 0 || icon > kMaxIcon) return;
    int bank = 0;
    int byte = kNoIconByte;
    if (icon == 256) {
        bank = kIconBankOf256;
    } else if (icon != 0) {
        bank = (icon - 1) / 256;
        byte = (icon - 1) % 256;
    }
    flags = static_cast<std::int16_t>(bank * 2 | (flags & kUnitEnabled));
    iconByte = static_cast<std::uint8_t>(byte);
}

QString DecodeKmlEntities(const QString& text) {
    QString out = text;
    const auto decodeAll = [&out](const QString& entity, const QString& by, Qt::CaseSensitivity cs) {
        qsizetype at;
        while ((at = out.indexOf(entity, 0, cs)) >= 0) out.replace(at, entity.size(), by);
    };
    decodeAll(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
    decodeAll(QStringLiteral("&lt;"), QStringLiteral("<"), Qt::CaseSensitive);
    decodeAll(QStringLiteral("&gt;"), QStringLiteral(">"), Qt::CaseSensitive);
    decodeAll(QStringLiteral("&apos;"), QStringLiteral("'"), Qt::CaseSensitive);
    decodeAll(QStringLiteral("&quot;"), QStringLiteral("\""), Qt::CaseSensitive);
    return out;
}

QString ImportCountText(const QString& path, int count) {
    return FileNameOf(path) + QStringLiteral(" ( ") + QString::number(count) + QStringLiteral(" entries)");
}

UnitFileContent ParseUnitsText(const QByteArray& bytes, bool labels, const QString& path) {
    UnitFileContent out;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const int mode = labels ? kDelimComma : kDelimTab;
    QStringList f(kMaxFields);
    ReadDelimitedLine(buffer, f, mode);
    const bool header = labels ? f[0].trimmed().compare(QLatin1String(kLabelsFileTitle), Qt::CaseInsensitive) == 0
                               : f[0].left(4).toLower() == QLatin1String("unit");
    if (!header) {
        out.status = UnitFileContent::WrongHeader;
        out.error = path + QStringLiteral(": the first line is not that of a ") + kindName(labels) +
                    (labels ? QStringLiteral(" (\"") + QLatin1String(kLabelsFileTitle) + QStringLiteral("\")")
                            : QStringLiteral(" (\"Unit name\" ...)"));
        return out;
    }
    int line = 1;
    while (!buffer.atEnd()) {
        f = QStringList(kMaxFields);
        const int count = ReadDelimitedLine(buffer, f, mode);
        ++line;
        if (count < (labels ? 4 : 9)) continue;
        QStringList fields = labels ? labelFields(f) : f;
        if (!labels)
            for (int i = 2; i <= 4; ++i) FixDecimalPoint(fields[i]);
        if (fields[2].isEmpty()) continue;
        if (LeadingNumber(fields[2]) == 0 && LeadingNumber(fields[3]) == 0) continue;
        const ImportedUnit unit = unitFromFields(fields);
        if (refusedPosition(unit, path, line, out)) continue;
        out.units.push_back(unit);
    }
    return out;
}

UnitFileContent ReadUnitsTextFile(const QString& path) {
    QByteArray bytes;
    UnitFileContent out = readFile(path, bytes);
    if (out.status != UnitFileContent::Read) return out;
    return ParseUnitsText(bytes, path.right(3).compare(QLatin1String("dat"), Qt::CaseInsensitive) == 0, path);
}

UnitFileContent ParseUnitsKml(const QByteArray& bytes, const QString& path) {
    UnitFileContent out;
    qsizetype firstEnd = bytes.indexOf('\n');
    const QByteArray first = firstEnd < 0 ? bytes : bytes.left(firstEnd);
    const bool utf8 = first.startsWith("\xEF\xBB\xBF") || first.toLower().contains("utf-8");

    enum class State { Tag, Content, CData } state = State::Content;
    QString tag;
    QString content;
    QString name, lon, lat, alt;
    bool nameInCData = false;   // taken as it stands: no entities in CDATA
    bool contentInCData = false;
    int placemarkLine = 0;
    int lineNumber = 0;
    QString missing;            // characters of names the code page lacks
    static const QString kCDataOpen = QStringLiteral("<![CDATA[");
    static const QString kCDataClose = QStringLiteral("]]>");
    qsizetype start = 0;
    while (start < bytes.size()) {
        ++lineNumber;
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
        const QByteArray raw = bytes.mid(start, end - start);
        start = end;
        if (start < bytes.size()) start += (bytes[start] == '\r' && start + 1 < bytes.size() && bytes[start + 1] == '\n') ? 2 : 1;
        // UTF-8 read whole: the characters the code page lacks are named
        // below rather than turned into "?" here without a word.
        const QString line = utf8 ? QString::fromUtf8(raw) : CodePageToWide(raw);
        if (state == State::CData) content += QLatin1Char(' ');   // a line break inside a name
        for (qsizetype k = 0; k < line.size(); ++k) {
            const QChar c = line[k];
            if (state == State::CData) {
                if (QStringView(line).mid(k).startsWith(kCDataClose)) {
                    state = State::Content;
                    k += kCDataClose.size() - 1;
                } else {
                    content += c;
                }
                continue;
            }
            if (c == QLatin1Char('<') && QStringView(line).mid(k).startsWith(kCDataOpen)) {
                state = State::CData;
                contentInCData = true;
                k += kCDataOpen.size() - 1;
                continue;
            }
            if (c == QLatin1Char('<')) {
                tag.clear();
                state = State::Tag;
            } else if (c == QLatin1Char('>')) {
                state = State::Content;
                if (tag.startsWith(QLatin1String("placemark"))) placemarkLine = lineNumber;
                if (tag == QLatin1String("/name")) {
                    name = content;
                    nameInCData = contentInCData;
                } else if (tag == QLatin1String("/coordinates")) {
                    const qsizetype comma = content.indexOf(QLatin1Char(','));
                    if (comma >= 0) {
                        lon = content.left(comma);
                        const QString rest = content.mid(comma + 1);
                        const qsizetype second = rest.indexOf(QLatin1Char(','));
                        lat = second < 0 ? rest : rest.left(second);
                        alt = second < 0 ? QString() : rest.mid(second + 1);
                    }
                } else if (tag == QLatin1String("/placemark")) {
                    if (LeadingNumber(lon) != 0 || LeadingNumber(lat) != 0) {
                        ImportedUnit unit;
                        QString decoded = name;
                        while (!decoded.isEmpty() && decoded[0] == QLatin1Char(' ')) decoded.remove(0, 1);
                        if (!nameInCData) decoded = DecodeKmlEntities(decoded);
                        unit.listName = decoded;
                        unit.record.name.set(decoded.left(20));
                        unit.record.flags = kUnitEnabled;
                        unit.record.latitude_deg = static_cast<float>(LeadingNumber(lat));
                        unit.record.longitude_deg = static_cast<float>(LeadingNumber(lon));
                        unit.record.elevation_m = static_cast<float>(LeadingNumber(alt));
                        unit.record.foreColor = kWhite;
                        unit.record.labelStyle = 0;
                        unit.record.backColor = 0;
                        if (!refusedPosition(unit, path, placemarkLine, out)) {
                            collectMissing(decoded.left(20), missing);
                            out.units.push_back(unit);
                        }
                    }
                    nameInCData = false;
                    name.clear();
                    lon.clear();
                    lat.clear();
                    alt.clear();
                }
                content.clear();
                contentInCData = false;
            } else if (state == State::Tag) {
                tag += c.toLower();
            } else {
                content += c;
            }
        }
    }
    noteMissingCharacters(missing, path, out);
    return out;
}

UnitFileContent ReadUnitsKmlFile(const QString& path) {
    QByteArray bytes;
    UnitFileContent out = readFile(path, bytes);
    if (out.status != UnitFileContent::Read) return out;
    return ParseUnitsKml(bytes, path);
}

} // namespace network
