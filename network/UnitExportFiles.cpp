/*
 * Turns selected units of the network in use into KML, tab-separated text or labels rows and saves
 * them. An export filters the selection, takes the kind from the path, builds the complete new
 * content in memory (a fresh KML document, or the old file plus rows) and writes it once at the
 * end. The row builders read the shared network state unchecked, so they rely on the filter for
 * indices that are in the table. The refusal check and the question belong before that write, the
 * closing text after it, since it needs the count written.
 */
#include "network/UnitExportFiles.h"

#include "core/ArgText.h"
#include "core/CodePage.h"
#include "core/PathText.h"
#include "core/XmlText.h"
#include "network/NameText.h"
#include "network/NetworkModel.h"
#include "network/UnitPositionText.h"
#include "network/UnitQueries.h"
#include "platform/Cp1252.h"
#include "platform/OpenForReading.h"
#include "platform/OutsideText.h"
#include "platform/SafeFileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace network {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr QChar kTab = QLatin1Char('\t');
constexpr QChar kDegreeSign = QChar(0xB0);

QString kmlFilterName() { return QStringLiteral("Kml file (KML)"); }
QString textFilterName() { return QStringLiteral("Text file (TXT)"); }
QString labelsFilterName() { return QStringLiteral("Labels file (DAT)"); }

// The first line of an existing file's bytes, without its line end.
QByteArray firstLine(const QByteArray& bytes) {
    // With no line break at all, the whole content is the first line. Either break character ends
    // it, so CRLF, LF and CR files are treated alike.
    qsizetype end = bytes.size();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            end = i;
            break;
        }
    return bytes.left(end);
}

// The file's text, its rows added: code page 1252 as always, unless a
// character the code page lacks (a name such as "Łódź") or a file already
// in UTF-8 asks for UTF-8 with a byte-order mark, which the reader takes.
// 1252 bytes that would also read as UTF-8 ("Ã©") are written as UTF-8 too.
QByteArray unitsTextBytes(const QByteArray& existing, const QString& added) {
    static const QByteArray kUtf8Mark("\xEF\xBB\xBF");
    const QByteArray existingUtf8 = UnitsTextToUtf8(existing);
    // Without a mark, a file counts as UTF-8 only when the conversion left its bytes unchanged and
    // it holds a character beyond ASCII. A plain ASCII file reads the same both ways, so it does
    // not count and can stay in code page 1252.
    const bool wasUtf8 = existing.startsWith(kUtf8Mark) || (existingUtf8 == existing && !existing.isEmpty() &&
                                                             QString::fromUtf8(existing) != QString::fromLatin1(existing));
    // The converted text has lost any mark of the old file, so the one put in front below is never
    // doubled.
    const QString text = QString::fromUtf8(existingUtf8) + added;
    if (!wasUtf8 && platform::isCp1252(text)) {
        const QByteArray cp1252 = platform::toCp1252(text);
        // Reads the bytes back the way the import will. "Ã©" becomes C3 A9, which is valid UTF-8
        // for "é", so the comparison fails and the marked form is used.
        if (UnitsTextToUtf8(cp1252) == text.toUtf8()) return cp1252;
    }
    return kUtf8Mark + text.toUtf8();
}

// Converting the line first removes a byte-order mark that would otherwise spoil the comparison.
// Text needs just the first four characters, labels the whole title. Both callers deal with KML
// before they get here, as it would be tested as a labels file.
bool fitsKind(const QByteArray& existing, UnitFileKind kind) {
    const QString line = QString::fromUtf8(UnitsTextToUtf8(firstLine(existing)));
    if (kind == UnitFileKind::Text) return line.left(4).toLower() == QLatin1String("unit");
    return line.trimmed().compare(QLatin1String(kLabelsFileTitle), Qt::CaseInsensitive) == 0;
}

} // namespace

UnitFileDialogStart UnitDialogStart(const QString& lastFile) {
    UnitFileDialogStart start;
    const qsizetype slash = std::max(lastFile.lastIndexOf(QLatin1Char('/')), lastFile.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = lastFile.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last separator. In "maps.v2/units" the dot is at 4 and the slash
    // at 7, so the path stays whole and the extension becomes "kml". With neither present both are
    // -1 and the same branch is taken.
    if (dot > slash) {
        start.basePath = lastFile.left(dot);
        start.extension = lastFile.mid(dot + 1).toLower();
    } else {
        start.basePath = lastFile;
        start.extension = QStringLiteral("kml");
    }
    enum { K, T, L };
    std::vector<int> order;
    if (start.extension == QLatin1String("kml")) order = {K, T, L};
    else if (start.extension == QLatin1String("dat")) order = {L, K, T};
    else order = {T, K, L};
    // Names and patterns grow in step, so the same index in both lists belongs to one filter.
    for (const int f : order) {
        if (f == K) {
            start.filterNames << kmlFilterName();
            start.filterPatterns << QStringLiteral("*.kml");
        } else if (f == T) {
            start.filterNames << textFilterName();
            start.filterPatterns << QStringLiteral("*.txt");
        } else {
            start.filterNames << labelsFilterName();
            start.filterPatterns << QStringLiteral("*.dat");
        }
    }
    return start;
}

QByteArray UnitsTextToUtf8(const QByteArray& bytes) {
    const platform::TextStart start = platform::DetectTextStart(bytes);
    // Valid UTF-8 must come back byte for byte: unitsTextBytes compares result and input to
    // recognise a UTF-8 file without a mark.
    if (start.form == platform::TextForm::Bytes && platform::IsValidUtf8(bytes)) return bytes;
    return platform::DecodeOutsideText(bytes).toUtf8();
}

UnitFileKind UnitFileKindOf(const QString& path) {
    // No dot is looked for, so a path ending in "mykml" is KML too.
    const QString tail = path.right(3).toLower();
    if (tail == QLatin1String("kml")) return UnitFileKind::Kml;
    if (tail == QLatin1String("txt")) return UnitFileKind::Text;
    return UnitFileKind::Labels;
}

QString UnitsTextHeader() {
    // The import reads fields by position, so this order must match UnitsTextRow and the field
    // order in unitFromFields. The first column must begin with "unit", because both export and
    // import recognise the file by it.
    const QStringList columns = {QStringLiteral("Unit name"),
                                 QStringLiteral("Enabled"),
                                 QStringLiteral("Latitude(") + kDegreeSign + QLatin1Char(')'),
                                 QStringLiteral("Longitude(") + kDegreeSign + QLatin1Char(')'),
                                 QStringLiteral("Elevation(m)"),
                                 QStringLiteral("Icon"),
                                 QStringLiteral("Forecolor"),
                                 QStringLiteral("Style"),
                                 QStringLiteral("Backcolor"),
                                 QStringLiteral("Text")};
    return columns.join(kTab);
}

QString UnitsTextRow(int unit) {
    const UnitRecord& u = state().units[unit];
    // A TAB or line break in a name would shift the columns of its row.
    const QStringList fields = {OneLineName(u.name.text()).trimmed(),
                                QString::number(u.flags & kUnitEnabled),
                                UnitNumberText(u.latitude_deg),
                                UnitNumberText(u.longitude_deg),
                                UnitNumberText(u.elevation_m),
                                QString::number(GetUnitIcon(static_cast<std::int16_t>(unit))),
                                ColourText(u.foreColor),
                                QString::number(u.labelStyle),
                                ColourText(u.backColor),
                                UnitDescriptionText(static_cast<std::int16_t>(unit), DescriptionMode::TabSeparated)};
    return fields.join(kTab);
}

QString LabelsRow(int unit) {
    const UnitRecord& u = state().units[unit];
    QString name = OneLineName(u.name.text()).trimmed();
    name.replace(QLatin1Char(','), QLatin1Char('.'));   // a comma would split the field
    // A quote would be taken for the field's own: the field is quoted then,
    // as the readers of these files undo it.
    if (name.contains(QLatin1Char('"')))
        name = QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    // A label style other than 0 is written only as this -1, which the import turns into the back
    // colour FFFFFF. The 0 written before it is the style field; the import uses the background
    // given here only when that field is 0.
    const QString background = u.labelStyle != 0 ? QStringLiteral("-1") : ColourText(u.backColor);
    return ColourText(u.foreColor) + QLatin1Char(',') + PointNumberText(u.latitude_deg) + QLatin1Char(',') +
           PointNumberText(u.longitude_deg) + QLatin1Char(',') + name + QStringLiteral(",0,") + background;
}

QByteArray UnitsKmlDocument(const std::vector<int>& units) {
    const QByteArray crlf("\r\n");
    QByteArray out = KmlHeader() + "<kml>" + crlf;
    out += "<Document>" + crlf + "<Folder>" + crlf + "<name>Units</name>" + crlf;
    for (const int unit : units) {
        const UnitRecord& u = state().units[unit];
        out += "<Placemark>" + crlf;
        out += "<name>" + AnsiToUtf8(XmlEscape(OneLineName(u.name.text()))) + "</name>" + crlf;
        const QString description = UnitDescriptionText(static_cast<std::int16_t>(unit), DescriptionMode::Kml);
        if (!description.isEmpty())
            out += "<description>" + AnsiToUtf8(XmlEscape(description)) + "</description>" + crlf;
        // The units KML import does not read this element and enables each unit it takes in.
        out += (u.flags & kUnitEnabled) ? "<visibility>1</visibility>" : "<visibility>0</visibility>";
        out += crlf;
        // The absolute mode makes the import keep a non-zero elevation as written; under another
        // mode it would prefer the ground elevation.
        out += "<Point>" + crlf + "<extrude>1</extrude>" + crlf + "<altitudeMode>absolute</altitudeMode>" + crlf;
        // KML wants longitude first, the reverse of the text and labels rows.
        out += "<coordinates>" +
               (PointNumberText(u.longitude_deg) + QLatin1Char(',') + PointNumberText(u.latitude_deg) +
                QLatin1Char(',') + PointNumberText(u.elevation_m))
                   .toLatin1() +
               "</coordinates>" + crlf;
        out += "</Point>" + crlf + "</Placemark>" + crlf;
    }
    out += "</Folder>" + crlf + "</Document>" + crlf + "</kml>" + crlf;
    return out;
}

std::vector<int> ExportableUnits(const std::vector<int>& selected) {
    std::vector<int> units;
    for (const int unit : selected) {
        // The index is checked before the record is touched; one outside the table gives null and
        // is dropped below.
        const UnitRecord* u = state().units.contains(unit) ? &state().units[unit] : nullptr;
        // Both coordinates must be 0 to drop a unit: one at latitude 0, longitude 10 is written.
        if (u && !(u->latitude_deg == 0 && u->longitude_deg == 0)) units.push_back(unit);
    }
    return units;
}

ExportOutcome ExportUnitsToFile(const QString& path, const std::vector<int>& selected) {
    // The status starts as Failed, so the early returns for errors set only the reason.
    ExportOutcome outcome;
    // This list may be empty. The export still goes on and can produce a KML document without
    // placemarks or a file with just its first line.
    const std::vector<int> units = ExportableUnits(selected);
    const UnitFileKind kind = UnitFileKindOf(path);
    QByteArray bytes;
    if (kind == UnitFileKind::Kml) {
        bytes = UnitsKmlDocument(units);
    } else {
        // A missing file leaves the bytes empty and is then handled like an existing empty one.
        if (QFileInfo::exists(path)) {
            QFile file;
            if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
                outcome.error = path + QStringLiteral(": ") + refused;
                return outcome;
            }
            bytes = file.readAll();
            // After a read error the bytes may hold only part of the file. Going on would replace
            // the whole file with that part plus the new rows.
            if (file.error() != QFileDevice::NoError) {
                outcome.error = path + QStringLiteral(": ") + file.errorString();
                return outcome;
            }
        }
        // An empty file holds no first line to check: it is started anew.
        if (!bytes.isEmpty() && !fitsKind(bytes, kind)) {
            outcome.status = ExportOutcome::InvalidFile;
            return outcome;
        }
        // Gathers what follows the old content: a first line or a missing line break, then the
        // rows. A text file may be re-encoded as a whole with it, while a labels file keeps its
        // old bytes and only the addition is converted.
        QString added;
        if (bytes.isEmpty())
            added = (kind == UnitFileKind::Text ? UnitsTextHeader() : QString::fromLatin1(kLabelsFileTitle)) + kCrLf;
        else if (!bytes.endsWith('\n') && !bytes.endsWith('\r'))
            added = kCrLf;   // rows never run on from an unfinished last line
        for (const int unit : units) added += (kind == UnitFileKind::Text ? UnitsTextRow(unit) : LabelsRow(unit)) + kCrLf;
        // A labels file is also drawn as an object file, which reads code
        // page 1252 only: it stays so.
        bytes = kind == UnitFileKind::Text ? unitsTextBytes(bytes, added) : bytes + WideToCodePage(added);
    }
    QString error;
    // The bytes already include the old content, so this replaces the file even when rows are
    // being added.
    if (!platform::WriteFileSafely(path, bytes, &error)) {
        outcome.error = error;
        return outcome;
    }
    outcome.status = ExportOutcome::Written;
    // Counts the filtered units, not the selection; ExportDoneText gets the number left out from
    // the difference.
    outcome.written = static_cast<int>(units.size());
    return outcome;
}

namespace {

QString unitCount(int units) {
    return units == 1 ? QStringLiteral("1 unit") : QStringLiteral("%1 units").arg(units);
}

} // namespace

bool RefusesUnitRows(const QString& path) {
    const UnitFileKind kind = UnitFileKindOf(path);
    if (kind == UnitFileKind::Kml) return false;
    QFile file;
    // A file that cannot be opened is not refused here; ExportUnitsToFile meets the same obstacle
    // and reports the reason.
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) return false;
    const QByteArray bytes = file.readAll();
    // Same test as in ExportUnitsToFile, which repeats it on the bytes it really extends, as the
    // file may change in between.
    return !bytes.isEmpty() && !fitsKind(bytes, kind);
}

QString ExportQuestion(const QString& path, int units) {
    const QString name = FileNameOf(path);
    if (UnitFileKindOf(path) == UnitFileKind::Kml) return QStringLiteral("Replace %1?").arg(name);
    // Both values go into one arg call, so a "%1" within a file name is not taken for a
    // placeholder.
    return QStringLiteral("Add %1 to the end of %2?").arg(unitCount(units), name);
}

QString ExportDoneText(const QString& path, int written, int selected, int total) {
    QString text = QStringLiteral("%1 written to %2: the units selected in the list (%3 of %4).")
                       .arg(unitCount(written), FileNameOf(path), ArgText(selected), ArgText(total));
    // With 5 selected and 3 written, the added line says that 2 units "were" not written; with 4
    // written it says 1 unit "was".
    if (selected > written)
        text += QStringLiteral("\r\n%1 selected without a position (at 0, 0) %2 not written.")
                    .arg(unitCount(selected - written), selected - written == 1 ? QStringLiteral("was")
                                                                                : QStringLiteral("were"));
    return text;
}


} // namespace network
