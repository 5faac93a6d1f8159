#include "network/UnitImportFiles.h"

#include "core/ArgText.h"
#include "core/CodePage.h"
#include "core/DelimitedText.h"
#include "core/LineNotes.h"
#include "core/NumberText.h"
#include "core/PathText.h"
#include "core/Settings.h"
#include "network/NameText.h"
#include "network/UnitExportFiles.h"
#include "network/UnitPositionCheck.h"
#include "network/UnitQueries.h"
#include "platform/Cp1252.h"
#include "platform/OpenForReading.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <array>
#include <cmath>
#include <optional>

namespace network {

namespace {

constexpr int kMaxFields = 10;
constexpr std::uint8_t kNoIconByte = 255;
constexpr int kIconBankOf256 = 3;

// Column headers of a units text file, for the notes.
const std::array<const char*, kMaxFields> kTextHeaders = {
    "Unit name", "Enabled", "Latitude", "Longitude", "Elevation", "Icon", "Forecolor", "Style", "Backcolor", "Text"};

// Where a field of an entry came from: its line, and its column in the file
// (a labels file has its own order).
struct EntryPlace {
    const QString& path;
    int line;
    std::array<int, kMaxFields> columns;
};

// A number field: "" reads as 0; text, part of a number or no finite
// number gives no value and a note naming file, line, column and text.
std::optional<double> numberField(const QStringList& f, int i, const EntryPlace& at, const QString& consequence,
                                  UnitFileContent& out) {
    const QString text = f[i].trimmed();
    if (text.isEmpty()) return 0.0;
    if (const std::optional<double> v = ParseFileNumber(text)) return v;
    AddLineNote(out.notes, out.notesMore,
                QStringLiteral("%1: line %2: column %3 \"%4\": \"%5\" is not a number; %6")
                    .arg(ArgText(at.path), ArgText(at.line), ArgText(at.columns[std::size_t(i)]),
                         QLatin1String(kTextHeaders[std::size_t(i)]), text, consequence));
    return std::nullopt;
}

// A whole-number field within the range of int, halves to even; a field
// that is no number is named and gives no value.
std::optional<int> wholeField(const QStringList& f, int i, const EntryPlace& at, UnitFileContent& out) {
    const std::optional<double> v = numberField(f, i, at, QStringLiteral("the value was left unset"), out);
    if (!v) return std::nullopt;
    const double value = std::nearbyint(*v);
    if (!(value > -2147483648.0 && value < 2147483647.0)) return 0;
    return static_cast<int>(value);
}

// A name is one line: its line breaks and TABs become spaces, said once.
QString oneLineName(const QString& name, const EntryPlace& at, UnitFileContent& out) {
    bool changed = false;
    const QString line = OneLineName(name, &changed);
    if (changed)
        AddLineNote(out.notes, out.notesMore,
                    QStringLiteral("%1: line %2: the line breaks and TABs of the name \"%3\" became spaces")
                        .arg(ArgText(at.path), ArgText(at.line), ArgText(line.trimmed())));
    return line;
}

// The entry of a line, or none when its position is no number (named).
std::optional<ImportedUnit> unitFromFields(const QStringList& f, const EntryPlace& at, UnitFileContent& out) {
    // Fields: name, enabled, latitude, longitude, elevation, icon, fore
    // colour, style, back colour, description.
    const QString leftOut = QStringLiteral("the entry was left out");
    const std::optional<double> latitude = numberField(f, 2, at, leftOut, out);
    const std::optional<double> longitude = numberField(f, 3, at, leftOut, out);
    const std::optional<double> elevation = numberField(f, 4, at, leftOut, out);
    if (!latitude || !longitude || !elevation) return std::nullopt;
    ImportedUnit unit;
    unit.listName = oneLineName(f[0], at, out);
    UnitRecord& r = unit.record;
    r.name.set(unit.listName.left(20));
    r.flags = static_cast<std::int16_t>(wholeField(f, 1, at, out).value_or(kUnitEnabled));
    r.latitude_deg = static_cast<float>(*latitude);
    r.longitude_deg = static_cast<float>(*longitude);
    r.elevation_m = static_cast<float>(*elevation);
    if (!f[5].isEmpty())
        if (const std::optional<int> icon = wholeField(f, 5, at, out)) PackUnitIcon(r.flags, unit.iconByte, *icon);
    if (!f[6].isEmpty()) r.foreColor = HexToInt(f[6]);
    if (!f[7].isEmpty())
        if (const std::optional<int> style = wholeField(f, 7, at, out)) r.labelStyle = static_cast<std::uint8_t>(*style & 255);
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
    AddLineNote(out.notes, out.notesMore,
                QStringLiteral("%1: line %2: %3: %4; the entry was left out")
                    .arg(ArgText(path), ArgText(line), unit.listName.trimmed(), PositionFaultText(*fault)));
    return true;
}

// The ground elevation where the lookup has data a unit may stand on.
std::optional<float> groundAt(const GroundElevationLookup& ground, float lon_deg, float lat_deg) {
    if (!ground) return std::nullopt;
    const std::optional<float> e = ground(lon_deg, lat_deg);
    if (e && IsValidUnitElevation(*e)) return e;
    return std::nullopt;
}

// The units that wanted the ground and found no elevation data, named with
// the height they keep: "A" (800 m). A long list is cut after a screenful.
QString keptHeightList(const QStringList& kept) {
    constexpr int kNamedAtMost = 20;
    QString text = kept.mid(0, kNamedAtMost).join(QStringLiteral(", "));
    if (kept.size() > kNamedAtMost) text += QStringLiteral(" and %1 more").arg(kept.size() - kNamedAtMost);
    return text;
}

QString keptHeightEntry(const ImportedUnit& unit) {
    return QStringLiteral("\"%1\" (%2 m)")
        .arg(unit.listName.trimmed(), QString::number(double(unit.record.elevation_m), 'f', 1));
}

QString kindName(bool labels) { return labels ? QStringLiteral("labels file") : QStringLiteral("units text file"); }

UnitFileContent readFile(const QString& path, QByteArray& bytes) {
    UnitFileContent out;
    if (!QFileInfo(path).isFile()) {
        out.status = UnitFileContent::Missing;
        return out;
    }
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        out.status = UnitFileContent::Unreadable;
        out.error = path + QStringLiteral(": ") + refused;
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

UnitFileContent ParseUnitsText(const QByteArray& bytes, bool labels, const QString& path,
                               const GroundElevationLookup& ground) {
    UnitFileContent out;
    // The program writes these files in code page 1252, or as UTF-8 with a
    // byte-order mark when a name holds a character the code page lacks; a
    // spreadsheet or editor may save UTF-8 without the mark.
    QByteArray utf8 = UnitsTextToUtf8(bytes);
    QBuffer buffer(&utf8);
    buffer.open(QIODevice::ReadOnly);
    const int mode = labels ? kDelimComma : kDelimTab;
    QStringList f(kMaxFields);
    ReadDelimitedLine(buffer, f, mode, TextEncoding::Utf8);
    const bool header = labels ? f[0].trimmed().compare(QLatin1String(kLabelsFileTitle), Qt::CaseInsensitive) == 0
                               : f[0].left(4).toLower() == QLatin1String("unit");
    if (!header) {
        out.status = UnitFileContent::WrongHeader;
        out.error = path + QStringLiteral(": the first line is not that of a ") + kindName(labels) +
                    (labels ? QStringLiteral(" (\"") + QLatin1String(kLabelsFileTitle) + QStringLiteral("\")")
                            : QStringLiteral(" (\"Unit name\" ...)"));
        return out;
    }
    // The columns of the fields in the file: a labels row is colour,
    // latitude, longitude, name, style, background.
    const std::array<int, kMaxFields> columns =
        labels ? std::array<int, kMaxFields>{4, 0, 2, 3, 0, 0, 1, 5, 6, 0} : std::array<int, kMaxFields>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    int line = 1;
    int onGround = 0;
    QStringList kept;   // labels that found no ground
    while (TextLinesLeft(buffer)) {
        f = QStringList(kMaxFields);
        const int count = ReadDelimitedLine(buffer, f, mode, TextEncoding::Utf8);
        ++line;
        if (count < (labels ? 4 : 9)) continue;
        const QStringList fields = labels ? labelFields(f) : f;
        if (fields[2].trimmed().isEmpty()) continue;
        // An entry at exactly 0, 0 is no place: passed over, as always.
        if (ParseFileNumber(fields[2]) == 0.0 && ParseFileNumber(fields[3]) == 0.0) continue;
        const EntryPlace at{path, line, columns};
        std::optional<ImportedUnit> unit = unitFromFields(fields, at, out);
        if (!unit) continue;
        // A label has no elevation: the unit stands on the ground, as one
        // placed there by hand does.
        bool tookGround = false;
        if (labels && IsValidUnitPosition(unit->record.latitude_deg, unit->record.longitude_deg))
            if (const std::optional<float> e = groundAt(ground, unit->record.longitude_deg, unit->record.latitude_deg)) {
                unit->record.elevation_m = *e;
                tookGround = true;
            }
        if (refusedPosition(*unit, path, line, out)) continue;
        out.units.push_back(*unit);
        onGround += tookGround ? 1 : 0;
        if (labels && !tookGround) kept << QStringLiteral("\"%1\"").arg(unit->listName.trimmed());
    }
    if (labels && ground && !out.units.empty())
        out.notes << QStringLiteral("%1: %2 of the %3 labels took the ground elevation at their position (a labels "
                                    "file holds no elevation)%4")
                         .arg(path, ArgText(onGround), ArgText(out.units.size()),
                              kept.isEmpty() ? QString()
                                             : QStringLiteral("; these lie where there is no elevation data and "
                                                              "stand at 0 m: ") +
                                                   keptHeightList(kept));
    return out;
}


UnitFileContent ReadUnitsTextFile(const QString& path, const GroundElevationLookup& ground) {
    QByteArray bytes;
    UnitFileContent out = readFile(path, bytes);
    if (out.status != UnitFileContent::Read) return out;
    return ParseUnitsText(bytes, path.right(3).compare(QLatin1String("dat"), Qt::CaseInsensitive) == 0, path, ground);
}

UnitFileContent ParseUnitsKml(const QByteArray& bytes, const QString& path, const GroundElevationLookup& ground) {
    UnitFileContent out;
    QString encodingNote;
    const QString text = KmlText(bytes, &encodingNote);
    if (!encodingNote.isEmpty()) out.notes << path + QStringLiteral(": ") + encodingNote;

    enum class State { Tag, Content, CData } state = State::Content;
    QString tag;
    QString content;
    QString name, lon, lat, alt, altitudeMode;
    // A view of a placemark (<LookAt>, <Camera>) has an altitude mode of
    // its own that is not the place's.
    bool inView = false;
    // Placemarks that stand on the ground, and those that took it from the
    // elevation data.
    int onGround = 0, groundWanted = 0;
    QStringList kept;   // placemarks that wanted the ground and found none
    bool nameInCData = false;   // taken as it stands: no entities in CDATA
    bool contentInCData = false;
    int placemarkLine = 0;
    int lineNumber = 0;
    static const QString kCDataOpen = QStringLiteral("<![CDATA[");
    static const QString kCDataClose = QStringLiteral("]]>");
    qsizetype start = 0;
    while (start < text.size()) {
        ++lineNumber;
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r')) ++end;
        const QString line = text.mid(start, end - start);
        start = end;
        if (start < text.size())
            start += (text[start] == QLatin1Char('\r') && start + 1 < text.size() && text[start + 1] == QLatin1Char('\n')) ? 2 : 1;
        // A line break inside an element is kept: a name over two lines is
        // made one below, and said.
        if (state != State::Tag && lineNumber > 1) content += QLatin1Char('\n');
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
                if (tag == QLatin1String("lookat") || tag.startsWith(QLatin1String("lookat ")) ||
                    tag == QLatin1String("camera") || tag.startsWith(QLatin1String("camera ")))
                    inView = true;
                if (tag == QLatin1String("/lookat") || tag == QLatin1String("/camera")) inView = false;
                if (!inView && (tag == QLatin1String("/altitudemode") || tag == QLatin1String("/gx:altitudemode")))
                    altitudeMode = content.trimmed();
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
                        alt = second < 0 ? QString() : rest.mid(second + 1).trimmed();
                        // A line's later points follow after a blank: the first is taken.
                        for (qsizetype k = 0; k < alt.size(); ++k)
                            if (alt[k].isSpace()) {
                                alt.truncate(k);
                                break;
                            }
                    }
                } else if (tag == QLatin1String("/placemark")) {
                    // Each coordinate must be one number: "nan" or "45°42'N"
                    // is named and the placemark left out, never put at 0.
                    const std::optional<double> longitude = ParseFileNumber(lon);
                    const std::optional<double> latitude = ParseFileNumber(lat);
                    const std::optional<double> altitude =
                        alt.trimmed().isEmpty() ? std::optional<double>(0) : ParseFileNumber(alt);
                    const auto noNumber = [&](const char* what, const QString& value) {
                        AddLineNote(out.notes, out.notesMore,
                                    QStringLiteral("%1: line %2: the %3 \"%4\" of the placemark \"%5\" is not "
                                                   "a number; the entry was left out")
                                        .arg(ArgText(path), ArgText(placemarkLine), QLatin1String(what),
                                             value.trimmed(), OneLineName(name).trimmed()));
                    };
                    const bool anyCoordinates = !lon.trimmed().isEmpty() || !lat.trimmed().isEmpty();
                    if (anyCoordinates && !longitude) noNumber("longitude", lon);
                    else if (anyCoordinates && !latitude) noNumber("latitude", lat);
                    else if (anyCoordinates && !altitude) noNumber("altitude", alt);
                    else if (longitude && latitude && (*longitude != 0 || *latitude != 0)) {
                        ImportedUnit unit;
                        // The breaks of a pretty-printed element around its
                        // name are no part of it.
                        QString decoded = name.trimmed();
                        if (!nameInCData) decoded = DecodeKmlEntities(decoded);
                        bool flattened = false;
                        decoded = OneLineName(decoded, &flattened);
                        if (flattened)
                            AddLineNote(out.notes, out.notesMore,
                                        QStringLiteral("%1: line %2: the line breaks and TABs of the name \"%3\" "
                                                       "became spaces")
                                            .arg(ArgText(path), ArgText(placemarkLine), ArgText(decoded.trimmed())));
                        unit.listName = decoded;
                        unit.record.name.set(decoded.left(20));
                        unit.record.flags = kUnitEnabled;
                        unit.record.latitude_deg = static_cast<float>(*latitude);
                        unit.record.longitude_deg = static_cast<float>(*longitude);
                        unit.record.elevation_m = static_cast<float>(*altitude);
                        // Only an absolute altitude other than 0 is the
                        // place's elevation; globe viewers write 0 with
                        // the default clampToGround, which means "on the
                        // ground", never sea level.
                        const bool absolute =
                            altitudeMode.compare(QLatin1String("absolute"), Qt::CaseInsensitive) == 0;
                        const bool wantsGround = !absolute || *altitude == 0;
                        bool tookGround = false;
                        if (wantsGround)
                            if (const std::optional<float> e = groundAt(ground, unit.record.longitude_deg,
                                                                        unit.record.latitude_deg)) {
                                unit.record.elevation_m = *e;
                                tookGround = true;
                            }
                        unit.record.foreColor = kWhite;
                        unit.record.labelStyle = 0;
                        unit.record.backColor = 0;
                        if (!refusedPosition(unit, path, placemarkLine, out)) {
                            out.units.push_back(unit);
                            groundWanted += wantsGround ? 1 : 0;
                            onGround += tookGround ? 1 : 0;
                            if (wantsGround && !tookGround) kept << keptHeightEntry(unit);
                        }
                    }
                    nameInCData = false;
                    name.clear();
                    lon.clear();
                    lat.clear();
                    alt.clear();
                    altitudeMode.clear();
                    inView = false;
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
    // Said whenever a placemark wanted the ground: how many took it, and
    // which kept the altitude written for want of elevation data there.
    if (ground && groundWanted > 0)
        out.notes << QStringLiteral("%1: %2 of the %3 placemarks took the ground elevation at their position (altitude "
                                    "0 or none, or altitude mode clampToGround, relativeToGround or none)%4")
                         .arg(path, ArgText(onGround), ArgText(out.units.size()),
                              kept.isEmpty() ? QString()
                                             : QStringLiteral("; %1 more lie where there is no elevation data and "
                                                              "keep the altitude written: %2")
                                                   .arg(ArgText(kept.size()), keptHeightList(kept)));
    return out;
}

QString KmlText(const QByteArray& bytes, QString* note) {
    static const QByteArray kUtf8Mark("\xEF\xBB\xBF");
    if (bytes.startsWith(kUtf8Mark)) return QString::fromUtf8(bytes.mid(kUtf8Mark.size()));
    // The declaration, when there is one, opens the file: <?xml ... encoding="name"?>
    QByteArray encoding;
    if (bytes.startsWith("<?xml")) {
        const qsizetype end = bytes.indexOf("?>");
        const QByteArray declaration = bytes.left(end < 0 ? 0 : end).toLower();
        const qsizetype at = declaration.indexOf("encoding");
        if (at >= 0) {
            qsizetype i = declaration.indexOf('=', at);
            while (i >= 0 && ++i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '\t')) {}
            if (i > 0 && i < declaration.size() && (declaration[i] == '"' || declaration[i] == '\'')) {
                const qsizetype close = declaration.indexOf(declaration[i], i + 1);
                if (close > i) encoding = declaration.mid(i + 1, close - i - 1).trimmed();
            }
        }
    }
    if (encoding == "windows-1252" || encoding == "cp1252" || encoding == "iso-8859-1" || encoding == "latin1" ||
        encoding == "iso-8859-15" || encoding == "us-ascii" || encoding == "ascii")
        return platform::fromCp1252(bytes);
    if (!encoding.isEmpty() && encoding != "utf-8" && encoding != "utf8") {
        QStringDecoder declared(encoding.constData());
        if (declared.isValid()) return declared.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    // Bytes that are no UTF-8 under no declaration (or a false one): an
    // old file of this program's code page. Read so, and said.
    if (note)
        *note = encoding.isEmpty() ? QStringLiteral("declares no encoding and is not UTF-8: read as code page 1252")
                                   : QStringLiteral("is not the %1 it declares: read as code page 1252")
                                         .arg(QString::fromLatin1(encoding));
    return platform::fromCp1252(bytes);
}

UnitFileContent ReadUnitsKmlFile(const QString& path, const GroundElevationLookup& ground) {
    QByteArray bytes;
    UnitFileContent out = readFile(path, bytes);
    if (out.status != UnitFileContent::Read) return out;
    return ParseUnitsKml(bytes, path, ground);
}

} // namespace network
