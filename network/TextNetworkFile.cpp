#include "network/TextNetworkFile.h"

#include "core/ArgText.h"
#include "core/DelimitedText.h"
#include "core/NumberText.h"
#include "core/PathText.h"
#include "core/ShownNumber.h"
#include "network/CsvQuote.h"
#include "network/NameText.h"
#include "network/NetworkValueRanges.h"
#include "network/UnitPositionCheck.h"
#include "platform/Cp1252.h"
#include "platform/NativeNames.h"
#include "platform/OutsideText.h"
#include "platform/SafeFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace network {
namespace {

const std::array<const char*, 15> kKeywords = {
    "$Version", "$Map", "$Picture", "$Land", "$Include", "$Style", "$Coverage", "$Net",
    "$Unit", "$System", "$NetRole", "$NetSystem", "$NetAntHeight", "$NetAntAzt", "$NetAntElv"};

enum Section : int {
    kNone = 0, kVersion = 1, kMap = 2, kPicture = 3, kLand = 4, kInclude = 5, kStyle = 6,
    kCoverage = 7, kNet = 8, kUnit = 9, kSystem = 10, kNetRole = 11, kNetSystem = 12,
    kNetAntHeight = 13, kNetAntAzt = 14, kNetAntElv = 15
};

const std::array<const char*, 4> kCompanionSuffix = {"_Network", "_Unit", "_System", "_NetData"};

constexpr std::int32_t kRgbMask = 0xFFFFFF;

// A row with nothing in it: blank, or only separators and quotes (the empty
// rows a spreadsheet keeps at the end of a sheet).
bool isBlankRow(const QString& text) {
    for (const QChar c : text)
        if (!c.isSpace() && c != QLatin1Char(',') && c != QLatin1Char(';') && c != QLatin1Char('"')) return false;
    return true;
}
// The antenna type that stands for "no pattern": the tables keep it empty.
const QString kOmniAntenna = QStringLiteral("omni.ant");

// ---------------------------------------------------------------- writing

// Bytes beyond ASCII that are also valid UTF-8: the reader would take them so.
bool alsoReadsAsUtf8(const QByteArray& bytes) {
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    return platform::IsValidUtf8(bytes);
}

class LineWriter {
public:
    LineWriter(QChar separator, const QString& title) : separator_(separator) { quoted({title}); }
    // Every field passed through CsvQuote.
    void quoted(const QStringList& fields) {
        QStringList q;
        q.reserve(fields.size());
        for (const QString& f : fields) q << CsvQuote(f);
        raw(q);
    }
    // Fields as they stand (already quoted, or the bare empty cells).
    void raw(const QStringList& fields) {
        if (lines_.empty() || !lines_.back().bytes.isEmpty()) lines_.push_back({});
        lines_.back().text += fields.join(separator_) + QStringLiteral("\r\n");
    }
    // A line of one path, alone and quoted, as the file system holds it
    // (platform::NativePath, the door from an alias folder of this run to
    // the real path): a folder or name that is not UTF-8 is listed in its
    // own bytes, which the reader follows line by line. A path Qt spells as
    // it stands goes as text, in the file's encoding, as it always did.
    void path(const QString& path) {
        const QString trimmed = path.trimmed();
        if (trimmed.isEmpty() || !QDir::isAbsolutePath(trimmed) || !platform::IsInAliasFolder(trimmed)) {
            quoted({path});
            return;
        }
        nativeLine(platform::NativePath(trimmed));
    }
    // A line of the bytes of a path, quoted byte for byte.
    void nativeLine(const QByteArray& native) {
        lines_.push_back({QString(), CsvQuote(QString::fromLatin1(native)).toLatin1() + "\r\n"});
    }
    // Code page 1252, as every reader of these sets takes them, unless that
    // would not read back as written: a character the code page lacks would
    // become "?", and 1252 bytes that also form UTF-8 would be read as UTF-8
    // ("Ã©" is "é" there). Such a file is written as UTF-8 with a byte-order
    // mark, which the reader takes as UTF-8 at once. Lines of a path's own
    // bytes stand as they are, in their place.
    QByteArray bytes() const {
        QString text;
        for (const Line& line : lines_) text += line.text;
        bool cp1252 = platform::isCp1252(text) && !alsoReadsAsUtf8(platform::toCp1252(text));
        QByteArray out = cp1252 ? QByteArray() : QByteArray("\xEF\xBB\xBF");
        for (const Line& line : lines_)
            out += line.bytes.isEmpty() ? (cp1252 ? platform::toCp1252(line.text) : line.text.toUtf8()) : line.bytes;
        return out;
    }

private:
    struct Line {
        QString text;      // lines of text, in the file's encoding
        QByteArray bytes;  // or one line of a path's own bytes
    };
    QChar separator_;
    std::vector<Line> lines_;
};

QString hex(std::int32_t value) { return QString::number(static_cast<quint32>(value), 16).toUpper(); }
QString whole(long long value) { return QString::number(value); }

template <class T>
QString realText(T value, int shortDigits, int fullDigits, const QString& decimalPoint) {
    QString text = QString::number(double(value), 'g', shortDigits);
    bool ok = false;
    if (static_cast<T>(text.toDouble(&ok)) != value || !ok)
        text = QString::number(double(value), 'g', fullDigits);
    if (decimalPoint != QLatin1String(".")) text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

// Icon number of a unit as GetUnitIcon gives it, without rewriting the
// flags of the tables being written.
int iconOf(const NetworkTables& t, int unit) {
    std::int16_t flags = t.units[unit].flags;
    if (flags == -1) flags = kUnitEnabled;
    const int bank = (flags / 2) & 3;
    const int byte = t.unitExtras[unit].iconByte;
    if (byte == 255 && bank == 0) return 0;
    if (byte == 255 && bank == 3) return 256;
    return bank * 256 + byte + 1;
}

// The description as one field: line breaks as backslash n, other control
// characters dropped.
QString descriptionField(const QString& description) {
    QString out;
    for (const QChar c : TrimBlanks(description)) {
        if (c.unicode() > 31) out += c;
        else if (c == QLatin1Char('\r')) out += QStringLiteral("\\n");
    }
    return out;
}

// A unit is left out of the unit file only when nothing of it differs from a
// fresh table: an unplaced unit the user renamed or described is kept.
bool unitWorthWriting(const NetworkTables& t, int u) {
    const UnitRecord& r = t.units[u];
    if (r.latitude_deg != 0 || r.longitude_deg != 0) return true;
    UnitRecord fresh;
    fresh.name.set(DefaultUnitName(u));
    const UnitExtra& e = t.unitExtras[u];
    return !(r == fresh) || e.iconByte != 0 || !e.description.isEmpty();
}

QByteArray encodeMain(const NetworkFileSettings& s, const TextSetWriteInput& in) {
    LineWriter w(in.separator, in.title);
    w.quoted({NetFileKeyword(kVersion)});
    w.quoted({whole(kTextNetworkFormat)});
    w.quoted({QString(in.separator)});
    w.quoted({NetFileKeyword(kMap)});
    w.path(s.mapFile);
    w.quoted({NetFileKeyword(kPicture)});
    for (const QString& p : s.pictures)
        if (!p.trimmed().isEmpty()) w.path(p);
    w.quoted({NetFileKeyword(kLand)});
    w.path(s.landHeightFile);
    w.quoted({NetFileKeyword(kInclude)});
    const bool allNative = std::none_of(in.listedNativePaths.cbegin(), in.listedNativePaths.cend(),
                                        [](const QByteArray& path) { return path.isEmpty(); });
    for (int f = 0; f < 4; ++f) {
        const QByteArray& native = in.listedNativePaths[std::size_t(f)];
        if (allNative) {
            // The file system's own bytes, quoted byte for byte: a folder in
            // UTF-8 holding a name in a code page is listed as it stands,
            // which no one encoding of the whole line could give. Lines are
            // read one by one, each by its own bytes.
            w.nativeLine(native);
            continue;
        }
        const QString& listed = in.listedPaths[std::size_t(f)];
        w.path(listed.isEmpty() ? TextSetFilePath(in.mainPath, TextSetFile(f)) : listed);
    }
    return w.bytes();
}

QByteArray encodeNetworkFile(const NetworkTables& t, const NetworkFileSettings& s, const TextSetWriteInput& in) {
    const QString& dp = in.decimalPoint;
    auto real = [&dp](float v) { return TextSetReal(v, dp); };
    LineWriter w(in.separator, in.title);
    w.quoted({NetFileKeyword(kStyle)});
    w.quoted({"Prop mode", "Color 1", "Color 2", "Color 3"});
    w.quoted({whole(s.style.propagationMode), hex(s.style.bytes[0]), hex(s.style.bytes[1]),
              hex(s.style.bytes[2])});
    const CoverageSettings& c = s.coverage;
    w.quoted({NetFileKeyword(kCoverage)});
    w.quoted({"AntAzt", "Area", "Color area", "Contour", "Color contour", "D min", "D max", "Azt min",
              "Azt max", "Azt inc", "Threshold mode", "Visual color", "Sensor h", "Target h"});
    w.quoted({real(c.AntennaAzimuth), whole(c.Area), hex(c.ColorArea), whole(c.Contour != 0 ? 1 : 0),
              hex(c.ColorContour), real(c.DMin), real(c.DMax), real(c.AztMin), real(c.AztMax),
              real(c.AztInc), whole(c.ThresholdMode), hex(c.VisualColor), real(c.SensorH),
              real(c.TargetH)});
    w.quoted({NetFileKeyword(kNet)});
    w.quoted({"Nbr nets", "Nbr units", "Nbr systems"});
    w.quoted({whole(t.nets.count()), whole(t.units.count()), whole(t.systems.count())});
    w.quoted({"Net ID", "Net name", "Visible", "Minimum fx", "Max Fx", "Refractivity", "Conductivity",
              "Permittivity", "Polarization", "Climate", "Stat. mode", "%Time", "%Location",
              "%Situation", "Topology", "Max Rebro", "%Urban or Tree"});
    for (int n = 1; n <= t.nets.count(); ++n) {
        const NetRecord& r = t.nets[n];
        w.quoted({whole(n), OneLineName(r.name.text()), whole((r.topology & kTopologyVisible) ? 1 : 0),
                  real(r.minFrequency_MHz), real(r.maxFrequency_MHz), real(r.refractivity_N),
                  real(r.conductivity_Spm), real(r.permittivity), whole(r.polarization),
                  whole(r.climate), whole(r.statisticsMode), real(r.timePercent),
                  real(r.locationPercent), real(r.situationPercent), whole(r.topology & 0xFF),
                  whole(r.maxRebroadcasts), TextSetReal(t.additionalLossPercent[n], dp)});
    }
    return w.bytes();
}

QByteArray encodeUnitFile(const NetworkTables& t, const TextSetWriteInput& in) {
    LineWriter w(in.separator, in.title);
    w.quoted({NetFileKeyword(kUnit)});
    w.quoted({"Unit ID", "Unit name", "Enabled", "Latitude", "Longitude", "Elevation", "Icon",
              "Forecolor", "Style", "Backcolor", "Text", "Locked"});
    for (int u = 1; u <= t.units.count(); ++u) {
        if (!unitWorthWriting(t, u)) continue;
        const UnitRecord& r = t.units[u];
        w.quoted({whole(u), OneLineName(r.name.text()), whole(r.flags & kUnitEnabled),
                  TextSetReal(r.latitude_deg, in.decimalPoint), TextSetReal(r.longitude_deg, in.decimalPoint),
                  TextSetReal(r.elevation_m, in.decimalPoint), whole(iconOf(t, u)), hex(r.foreColor),
                  whole(r.labelStyle), hex(r.backColor), descriptionField(t.unitExtras[u].description),
                  whole(r.locked)});
    }
    return w.bytes();
}

QByteArray encodeSystemFile(const NetworkTables& t, const TextSetWriteInput& in) {
    auto real = [&in](float v) { return TextSetReal(v, in.decimalPoint); };
    LineWriter w(in.separator, in.title);
    w.quoted({NetFileKeyword(kSystem)});
    w.quoted({"System ID", "System name", "Tx power(W)", "Line loss(dB)", "Supplemental Line loss(dB/m)",
              "Antenna type", "Antenna gain(dBi)", "Antenna height(m)", "Rx threshold(dBm)"});
    for (int s = 1; s <= t.systems.count(); ++s) {
        const SystemRecord& r = t.systems[s];
        const SystemExtra& e = t.systemExtras[s];
        const QString antenna = TrimBlanks(e.antennaType).isEmpty() ? kOmniAntenna : e.antennaType;
        w.quoted({whole(s), OneLineName(r.name.text()), real(r.txPower_W), real(r.lineLoss_dB), real(e.supplementalLoss_dBpm),
                  antenna, real(r.antennaGain_dBi), real(r.antennaHeight_m), real(r.rxThreshold_dBm)});
    }
    return w.bytes();
}

bool isMember(const NetworkTables& t, int n, int u) { return (t.membership(n, u) & kMemberBit) != 0; }

// A unit that is not a member of a net still keeps there the role, system,
// antenna height and direction it had (they come back when it is ticked
// again). Its cells carry them behind the letter "n" ("n3", "nU12"): the
// net-by-unit reader of older versions reads such a cell as the number 0,
// which leaves a non-member as it is, and this reader takes the value.
constexpr QChar kKeptMark = QLatin1Char('n');

// A member's own antenna height that equals its system's is written with
// this word after it ("25 own"): a bare height equal to the system's is read
// as the system's height, which follows later changes of the system. Other
// readers take the leading number, the same height.
const QString kOwnHeightMark = QStringLiteral("own");

bool keepsSomething(const NetworkTables& t, int n, int u) {
    return !isMember(t, n, u) &&
           ((t.membership(n, u) & kRoleMask) != 0 || t.systemNumber(n, u) != 1 || t.antennaHeight_m(n, u) != 0 ||
            t.antennaAzimuth(n, u) != 0 || t.antennaElevation(n, u) != 0);
}

bool inGrid(const NetworkTables& t, int n, int u) { return isMember(t, n, u) || keepsSomething(t, n, u); }

QByteArray encodeNetDataFile(const NetworkTables& t, const TextSetWriteInput& in) {
    std::vector<int> units, nets;
    for (int u = 1; u <= t.units.count(); ++u)
        for (int n = 1; n <= t.nets.count(); ++n)
            if (inGrid(t, n, u)) {
                units.push_back(u);
                break;
            }
    for (int n = 1; n <= t.nets.count(); ++n)
        for (int u = 1; u <= t.units.count(); ++u)
            if (inGrid(t, n, u)) {
                nets.push_back(n);
                break;
            }
    const QString empty;
    const QString emptyQuoted = CsvQuote(QString());
    auto tenths = [&in](int v) { return TextSetReal(double(v) / 10, in.decimalPoint); };
    auto aimed = [](int azimuth) { return QStringLiteral("U") + whole(azimuth - kAimedAtUnit); };

    // What a non-member keeps, or "" when the cell has nothing to carry.
    auto keptCell = [&](int grid, int n, int u) -> QString {
        const int azimuth = t.antennaAzimuth(n, u);
        switch (grid) {
        case kNetRole: {
            const int role = t.membership(n, u) & kRoleMask;
            return role != 0 ? whole(role + 1) : QString();
        }
        case kNetSystem: return t.systemNumber(n, u) != 1 ? whole(t.systemNumber(n, u)) : QString();
        case kNetAntHeight: {
            const float h = t.antennaHeight_m(n, u);
            return h != 0 ? TextSetReal(h, in.decimalPoint) : QString();
        }
        case kNetAntAzt: return azimuth > kAimedAtUnit ? aimed(azimuth) : azimuth != 0 ? tenths(azimuth) : QString();
        default: return t.antennaElevation(n, u) != 0 ? tenths(t.antennaElevation(n, u)) : QString();
        }
    };

    LineWriter w(in.separator, in.title);
    for (int grid = kNetRole; grid <= kNetAntElv; ++grid) {
        w.quoted({NetFileKeyword(grid)});
        QStringList header{QStringLiteral("Net/Unit")};
        for (int u : units) header << whole(u);
        w.quoted(header);
        for (int n : nets) {
            QStringList row{CsvQuote(whole(n))};
            for (int u : units) {
                if (!isMember(t, n, u)) {
                    const QString kept = keptCell(grid, n, u);
                    if (!kept.isEmpty()) row << CsvQuote(kKeptMark + kept);
                    else row << (grid <= kNetAntHeight ? empty : emptyQuoted);
                    continue;
                }
                const int azimuth = t.antennaAzimuth(n, u);
                QString cell;
                switch (grid) {
                case kNetRole: cell = whole((t.membership(n, u) & kRoleMask) + 1); break;
                case kNetSystem: cell = whole(t.systemNumber(n, u)); break;
                case kNetAntHeight: {
                    const SystemRecord* s = t.systems.at(t.systemNumber(n, u));
                    const float own = t.antennaHeight_m(n, u);
                    const float h = own != 0 ? own : s ? s->antennaHeight_m : 0;
                    cell = TextSetReal(h, in.decimalPoint);
                    if (own != 0 && s && s->antennaHeight_m == own) cell += QLatin1Char(' ') + kOwnHeightMark;
                    break;
                }
                // Every fixed direction is written, due north and negative
                // ones too, and so is its elevation. An aimed antenna's
                // elevation follows its aim ("U" and the unit); a tilt it
                // keeps for when it is fixed again is written as a number.
                case kNetAntAzt: cell = azimuth > kAimedAtUnit ? aimed(azimuth) : tenths(azimuth); break;
                default: {
                    const int tilt = t.antennaElevation(n, u);
                    cell = azimuth > kAimedAtUnit && tilt == 0 ? aimed(azimuth) : tenths(tilt);
                    break;
                }
                }
                row << CsvQuote(cell);
            }
            w.raw(row);
        }
    }
    return w.bytes();
}

// ---------------------------------------------------------------- reading

// A fault of the set: the reading of the line that met it ends the load.
struct SetFault {
    LoadOutcome outcome;
    QString what;
};

[[noreturn]] void fail(const QString& what) { throw SetFault{LoadOutcome::Failed, what}; }
[[noreturn]] void stop(const QString& what) { throw SetFault{LoadOutcome::QuietStop, what}; }


std::int32_t rgb(const QString& f) { return HexToInt(f) & kRgbMask; }
QString decodeDescription(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    return out;
}

// The text of a file of the set. The program writes code page 1252, but a
// spreadsheet on Linux saves UTF-8 by default, often with a byte-order mark,
// and one on Windows may save UTF-16 ("Unicode text"): the rule for text from
// outside reads each of them.
QString decodeSetFile(const QByteArray& bytes) { return platform::DecodeOutsideText(bytes); }

// One record of a file: a line, or several when a quoted cell holds line
// breaks (a multi-line description as a spreadsheet writes it).
struct SetRecord {
    QString text;
    int line = 0;              // its first line, 1-based
    bool unbalanced = false;   // a quote opened and never closed
};

bool isTagLine(const QString& line) {
    QString first = line.trimmed();
    if (first.startsWith(QLatin1Char('"'))) first.remove(0, 1);
    return first.startsWith(QLatin1Char('$'));
}

// Splits the text at CR LF, LF or CR, except inside double quotes. A quote
// left open would swallow every later row: when the file (or the next
// section tag) comes before it closes, only its own line is taken, marked
// unbalanced, and the reading goes on with the next line.
std::vector<SetRecord> splitRecords(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < text.size()) lines << text.mid(start);

    const auto quoteOpen = [](const QString& line, bool open) {
        for (const QChar c : line)
            if (c == QLatin1Char('"')) open = !open;
        return open;
    };
    std::vector<SetRecord> records;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SetRecord r{lines[i], int(i + 1), false};
        bool open = quoteOpen(lines[i], false);
        qsizetype j = i;
        while (open && j + 1 < lines.size() && !isTagLine(lines[j + 1])) {
            ++j;
            r.text += QStringLiteral("\r\n") + lines[j];
            open = quoteOpen(lines[j], open);
        }
        if (open) {
            r.text = lines[i];
            r.unbalanced = true;
            j = i;
        }
        records.push_back(r);
        i = j;
    }
    return records;
}

// The lines of a file of 8-bit lines as bytes, split as splitRecords splits
// its text (a byte-order mark of UTF-8 dropped); none for a UTF-16 file,
// whose lines are no such bytes.
std::vector<QByteArray> rawLinesOf(const QByteArray& bytes) {
    const platform::TextStart start = platform::DetectTextStart(bytes);
    if (start.form == platform::TextForm::Utf16LE || start.form == platform::TextForm::Utf16BE) return {};
    std::vector<QByteArray> lines;
    qsizetype from = start.markBytes;
    for (qsizetype i = from; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        lines.push_back(bytes.mid(from, i - from));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        from = i + 1;
    }
    if (from < bytes.size()) lines.push_back(bytes.mid(from));
    return lines;
}

// Bytes no spreadsheet writes in a text cell: a binary file given as a
// file of the set.
bool holdsBinary(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 32 && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            return true;
    return false;
}

// Rows named in the message after opening, per file; a binary file would
// otherwise give thousands.
constexpr int kMaxNamedRowsPerFile = 20;

QString numberText(double v) { return QString::number(v, 'g', 10); }

struct ListedFile {
    QString path;
    int parent = -1;   // index of the file that listed it
    QString identity;
};

class SetReader {
public:
    SetReader(const QString& mainPath, const TextSetSource& source, NetworkFileContent& content)
        : source_(source), c_(content), t_(content.tables) {
        files_.push_back({mainPath, -1, identityOf(mainPath)});
    }

    TextSetReadResult run() {
        for (std::size_t i = 0; i < files_.size(); ++i) {
            current_ = int(i);
            // A copy: includes read below grow the list under it.
            const QString path = files_[i].path;
            QByteArray bytes;
            QString error;
            if (!source_.read(path, bytes, error)) {
                result_.outcome = LoadOutcome::Failed;
                result_.error = error.isEmpty() ? path + QStringLiteral(": cannot be read") : error;
                return result_;
            }
            const std::vector<SetRecord> records = splitRecords(decodeSetFile(bytes));
            rawLines_ = rawLinesOf(bytes);
            if (i == 0) mainLineCount_ = records.empty() ? 0 : records.back().line;
            section_ = kNone;
            lineCounter_ = 0;
            namedInFile_ = 0;
            bool anyTag = false;
            bool binary = false;
            bool rowsBesideTheTitle = false;   // something a section would have read
            for (const SetRecord& record : records) {
                currentLine_ = record.line;
                if (&record != &records.front() && !isBlankRow(record.text)) rowsBesideTheTitle = true;
                try {
                    if (record.unbalanced) {
                        skipRow(QStringLiteral("a quote is opened and never closed"));
                        continue;
                    }
                    if (holdsBinary(record.text)) {
                        // Not a sheet at all: one note for the file.
                        skipRow(QStringLiteral("it holds binary bytes, not text"), QStringLiteral("the rest of the file"));
                        binary = true;
                        break;
                    }
                    readLine(record.text);
                    anyTag = anyTag || section_ != kNone;
                } catch (const SetFault& fault) {
                    result_.outcome = fault.outcome;
                    result_.error = QStringLiteral("%1: line %2: %3")
                        .arg(ArgText(path), ArgText(record.line), ArgText(fault.what));
                    return result_;
                }
            }
            if (namedInFile_ > kMaxNamedRowsPerFile)
                result_.skippedRows << QStringLiteral("%1: %2 more rows skipped")
                                           .arg(ArgText(path), ArgText(namedInFile_ - kMaxNamedRowsPerFile));
            if (i > 0 && !anyTag && !binary && rowsBesideTheTitle)
                result_.skippedRows << QStringLiteral("%1: holds no section (\"$Unit\" ...): nothing of it was read")
                                           .arg(path);
            if (i == 0 && !versionAccepted_) {
                result_.outcome = LoadOutcome::Failed;
                result_.error = QStringLiteral("%1: line %2: no \"$Version\" %3 line: not a network file set "
                                               "(or one cut short)")
                                    .arg(ArgText(path), ArgText(mainLineCount_), ArgText(kTextNetworkFormat));
                return result_;
            }
        }
        if (!countsRead_) {
            result_.outcome = LoadOutcome::Failed;
            result_.error = QStringLiteral("%1: line %2: the set ends without the \"$Net\" table sizes: its "
                                           "network file is not listed under \"$Include\" (the main file may "
                                           "be cut short)")
                                .arg(ArgText(files_[0].path), ArgText(mainLineCount_));
            return result_;
        }
        result_.outcome = LoadOutcome::Loaded;
        // The set's own files that stand beside it unread: its list names
        // no file of their kind. The open says so, and a save asks before
        // it replaces them.
        QStringList read;
        for (const ListedFile& file : files_) {
            result_.filesRead << file.path;
            read << file.identity;
        }
        // Beside the main file: every file that bears the set's own name for
        // a companion or the name of a listed file, in any letter case, and
        // was not read (nor named already as the listed file read in place of).
        QStringList names = listedNames_;
        for (const TextSetFile member : {TextSetFile::Network, TextSetFile::Unit, TextSetFile::System, TextSetFile::NetData})
            names << nameIn(TextSetFilePath(files_[0].path, member));
        const QString folder = folderOf(files_[0].path);
        QStringList beside;
        for (const QString& name : names)
            for (const QString& found : spellingsBeside(folder, name))
                if (!beside.contains(found)) beside << found;
        for (const QString& name : beside) {
            const QString path = folder + name;
            const QString id = identityOf(path);
            if (id == files_[0].identity || read.contains(id) || toldListed_.contains(id)) continue;
            result_.ownFilesNotRead << path;
        }
        result_.ownFilesNotRead.sort();
        return result_;
    }

private:
    QString identityOf(const QString& path) const { return source_.identity ? source_.identity(path) : path; }

    void readLine(const QString& line) {
        fields_ = QStringList(qsizetype(bufferSize()));
        fieldCount_ = SplitDelimitedLine(line, fields_, separatorMode_);
        ++lineCounter_;
        const QString key = fields_[0].trimmed().toLower();
        const int tag = NetFileKeywordIndex(key);
        if (tag >= 1) {
            if (tag != kVersion && !versionAccepted_)
                stop(QStringLiteral("\"%1\" comes before \"$Version\" %2")
                    .arg(ArgText(NetFileKeyword(tag)), ArgText(kTextNetworkFormat)));
            section_ = Section(tag);
            lineCounter_ = 0;
            rowNumber_ = 0;
            if (tag == kNetRole) columns_.clear();
        } else {
            rowNumber_ = std::nearbyint(TextSetNumber(key));
        }
        handle(key);
    }

    // Fields the current section reads; more on a line are dropped.
    int bufferSize() const {
        switch (section_) {
        case kStyle: return 4;
        case kCoverage: return 14;
        case kNet: return 17;
        case kUnit: return 12;
        case kSystem: return 9;
        case kNetRole:
            if (lineCounter_ == 0) return t_.units.count() + 1;   // the header row comes next
            [[fallthrough]];
        case kNetSystem:
        case kNetAntHeight:
        case kNetAntAzt:
        case kNetAntElv: return int(columns_.size()) + 1;
        default: return 1;
        }
    }

    QString f(int column) const { return column <= fields_.size() ? fields_[column - 1] : QString(); }
    bool dataRow(int columns) const { return rowNumber_ >= 1 && fieldCount_ >= columns; }

    // Names a row the reader cannot use, for the message after opening.
    void skipRow(const QString& why, const QString& what = QStringLiteral("the row")) {
        if (++namedInFile_ > kMaxNamedRowsPerFile) return;
        result_.skippedRows << QStringLiteral("%1: line %2: %3; %4 was skipped")
                                   .arg(ArgText(files_[std::size_t(current_)].path), ArgText(currentLine_), why, what);
    }

    // A row of a table whose column header is line `headerLine` of its
    // section: the header itself is passed over quietly (unless it is a
    // data row: a hand-made sheet may have none), later rows must be usable.
    bool tableRow(int headerLine, int columns, const char* what) {
        if (lineCounter_ < headerLine) return false;
        if (lineCounter_ == headerLine) return dataRow(columns);
        return usableRow(columns, what);
    }

    // A data row of a table (its header lines already passed): usable, or
    // named when it holds anything; a row of empty cells (a spreadsheet's
    // trailing rows) is passed over.
    bool usableRow(int columns, const char* what) {
        if (dataRow(columns)) return true;
        bool empty = true;
        for (int i = 0; i < std::min<int>(fieldCount_, int(fields_.size())); ++i)
            if (!fields_[i].trimmed().isEmpty()) empty = false;
        if (empty) return false;
        if (rowNumber_ >= 1)
            skipRow(QStringLiteral("%1 %2 has %3 cells, the table needs %4")
                        .arg(QLatin1String(what), numberText(rowNumber_), ArgText(fieldCount_), ArgText(columns)));
        else
            skipRow(QStringLiteral("its first cell \"%1\" is no %2 number (1 or more)")
                        .arg(f(1).trimmed(), QLatin1String(what)));
        return false;
    }

    void handle(const QString& key) {
        switch (section_) {
        case kVersion: return versionLine(key);
        case kMap:
            if (lineCounter_ == 1) {
                c_.settings.mapFile = pathOfLine(f(1));
                result_.mapFileSet = true;
            }
            return;
        case kPicture:
            // Letter case kept: these are file names.
            if (lineCounter_ >= 1 && !key.isEmpty()) result_.pictures << pathOfLine(f(1).trimmed());
            return;
        case kLand:
            if (lineCounter_ >= 1 && !key.isEmpty()) {
                c_.settings.landHeightFile = pathOfLine(f(1));
                result_.landHeightFileSet = true;
            }
            return;
        case kInclude:
            if (lineCounter_ >= 1 && !key.isEmpty()) include(f(1).trimmed(), listedBytes());
            return;
        case kStyle: return styleLine();
        case kCoverage: return coverageLine();
        case kNet: return netLine();
        case kUnit: return unitLine();
        case kSystem: return systemLine();
        case kNetRole:
        case kNetSystem:
        case kNetAntHeight:
        case kNetAntAzt:
        case kNetAntElv: return gridLine();
        default: return;
        }
    }

    void versionLine(const QString& key) {
        if (lineCounter_ == 1) {
            const double format = TextSetNumber(key);
            if (format != kTextNetworkFormat)
                stop(QStringLiteral("format \"%1\" is not %2, the format this program reads")
                    .arg(ArgText(f(1).trimmed()), ArgText(kTextNetworkFormat)));
            versionAccepted_ = true;
        } else if (lineCounter_ == 2 && key == QLatin1String(";")) {
            separatorMode_ = kDelimSemicolon;
        }
    }

    // The names in the folder that spell `name` in any letter case: the name
    // as spelled first when a file bears it, then the others in order.
    QStringList spellingsBeside(const QString& folder, const QString& name) const {
        QStringList found;
        if (name.isEmpty()) return found;
        if (source_.exists(folder + name)) found << name;
        if (!source_.list) return found;
        auto listing = listings_.find(folder);
        if (listing == listings_.end()) listing = listings_.emplace(folder, source_.list(folder)).first;
        QStringList others;
        for (const QString& entry : listing->second)
            if (entry != name && entry.compare(name, Qt::CaseInsensitive) == 0) others << entry;
        others.sort();
        return found + others;
    }

    // The file in the folder under the name, or under it in another letter
    // case when none bears it as spelled; "" when there is none.
    QString anyCase(const QString& folder, const QString& name) const {
        const QStringList found = spellingsBeside(folder, name);
        return found.isEmpty() ? QString() : folder + found.front();
    }

    // The folder of a path on this system, with its final "/"; the name after it.
    static QString folderOf(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/')) + 1); }
    static QString nameIn(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }
    // The last name part of a listed path, after the last "/" or "\".
    static QString lastNamePart(const QString& path) {
        return path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
    }

    // The first field of the current line in the file's own bytes, when the
    // file is of 8-bit lines and the line's bytes are not UTF-8 (read by a
    // code page, which need not give a path back as the file system holds
    // it); else empty.
    QByteArray listedBytes() const {
        const std::size_t at = std::size_t(currentLine_ - 1);
        if (currentLine_ < 1 || at >= rawLines_.size()) return {};
        const QByteArray& line = rawLines_[at];
        if (platform::IsValidUtf8(line)) return {};
        // Latin-1 holds each byte as one character: the split keeps them.
        QStringList fields(1);
        SplitDelimitedLine(QString::fromLatin1(line), fields, separatorMode_);
        return TrimBlanks(fields[0]).toLatin1();
    }

    // The path a "$Map", "$Picture" or "$Land" line names: a line in bytes
    // that are not UTF-8 names the file at those very bytes (the set's save
    // lists a path that is not UTF-8 so), when one stands there; else the
    // path as the line reads.
    QString pathOfLine(const QString& read) const {
        const QByteArray bytes = listedBytes();
        if (bytes.isEmpty() || !source_.listedPath) return read;
        const QString spelled = source_.listedPath(folderOf(files_[0].path), bytes);
        return !spelled.isEmpty() && source_.exists(spelled) ? spelled : read;
    }

    void include(const QString& given, const QByteArray& givenBytes) {
        const QString mainFolder = folderOf(files_[0].path);
        QString listed = given;
        if (QFileInfo(listed).isRelative()) listed = mainFolder + listed;
        // A list line in bytes that are not UTF-8 names the file at those
        // very bytes: the path is followed as the file system spells it,
        // not as this run's code page reads it.
        QString shown = given;
        bool byBytes = false;
        if (!givenBytes.isEmpty() && source_.listedPath) {
            if (const QString spelled = source_.listedPath(mainFolder, givenBytes); !spelled.isEmpty()) {
                listed = spelled;
                shown = platform::SpelledName(givenBytes);
                byBytes = true;
            }
        }
        // The name a list gives, also in a path written on Windows ("C:\Data\plan_Unit.csv").
        QString listedName = byBytes ? nameIn(listed) : lastNamePart(given);
        // A listed path in bytes that names no file (a list written on
        // Windows in its code page, "C:\Donn\xE9es\Team_Unit.csv", or a
        // set moved from a folder that is gone) is tried by its last name
        // part beside the main file: as the set's code page reads it, and in
        // its own bytes in the main file's real folder, where a name in a
        // code page is no name Qt lists.
        QString besideByBytes;
        if (!givenBytes.isEmpty() && !source_.exists(listed)) {
            if (byBytes) listedName = lastNamePart(shown);
            if (source_.listedPath) {
                const qsizetype slash = givenBytes.lastIndexOf('/');
                const qsizetype anySlash = std::max(slash, givenBytes.lastIndexOf('\\'));
                // After the last "/" first: a trail byte 5C of a Shift-JIS
                // name is no "\".
                for (const QByteArray& part : {givenBytes.mid(slash + 1), givenBytes.mid(anySlash + 1)}) {
                    if (part.isEmpty()) continue;
                    const QString spelled = source_.listedPath(mainFolder, part);
                    if (!spelled.isEmpty() && source_.exists(spelled)) {
                        besideByBytes = spelled;
                        break;
                    }
                }
            }
        }
        if (!listedName.isEmpty() && !listedNames_.contains(listedName)) listedNames_ << listedName;
        // The set's own files are read beside its main file whenever they
        // stand there, in any letter case, wherever the main file says they
        // were saved and whatever it calls them: a set copied, moved or
        // renamed ("plan-v2.csv" still listing ".../plan_Unit.csv") reads its
        // own files, never those of the set it was copied from (which another
        // save may be changing, or which may no longer match the copy). Its
        // own files are the ones its save replaces. Next comes a file beside
        // the main file under the listed name (a copy whose main file alone
        // was renamed), then the listed file itself.
        const std::optional<TextSetFile> member = TextSetMemberOf(listedName);
        QString path;
        if (member) {
            // Of two own files that differ only in letter case, the one the
            // list names exactly is the set's.
            const QStringList spellings = spellingsBeside(mainFolder, nameIn(TextSetFilePath(files_[0].path, *member)));
            if (!spellings.isEmpty()) {
                const QString exact = nameIn(listed);
                // Listed beside the main file, or listed in a folder it is
                // gone from (a set moved whole).
                const bool listedBeside = spellings.contains(exact) &&
                                          (!source_.exists(listed) || identityOf(listed) == identityOf(mainFolder + exact));
                path = mainFolder + (listedBeside ? exact : spellings.front());
                result_.ownMembers[std::size_t(*member)] = path;
            }
        }
        if (path.isEmpty()) path = anyCase(mainFolder, listedName);
        if (path.isEmpty()) path = besideByBytes;
        if (path.isEmpty()) path = anyCase(folderOf(listed), nameIn(listed));
        if (path.isEmpty())
            fail(QStringLiteral("the listed file \"%1\" is missing (looked for it there and beside the main file, "
                                "in any letter case)")
                     .arg(shown));
        const QString id = identityOf(path);
        // Any other file than the one listed is named after opening, unless
        // the listed one is gone and the file read bears its very name beside
        // the main file (a set moved to another folder).
        if (const QString listedId = identityOf(listed);
            id != listedId && (source_.exists(listed) || nameIn(path) != listedName)) {
            bool named = false;
            for (const TextSetReadResult::InPlaceOf& pair : result_.readInPlaceOfListed)
                named = named || (pair.listed == shown && pair.read == path);
            if (!named) result_.readInPlaceOfListed.push_back({shown, path});
            if (!toldListed_.contains(listedId)) toldListed_ << listedId;
        }
        for (int i = current_; i >= 0; i = files_[std::size_t(i)].parent)
            if (files_[std::size_t(i)].identity == id)
                fail(QStringLiteral("\"%1\" leads back into its own list of files").arg(path));
        if (int(files_.size()) >= kMaxTextSetFiles)
            fail(QStringLiteral("the set lists more than %1 files").arg(kMaxTextSetFiles));
        files_.push_back({path, current_, id});
    }

    // ---- number cells

    // The number of a cell. An empty cell reads as 0, as it always has;
    // text, a part of a number ("45°42'N", "12abc") or a value that is no
    // finite number ("nan", "#VALUE!") gives no value and is named in the
    // message after opening, so that the field keeps what it had rather
    // than 0 or the leading digits.
    std::optional<double> number(const QString& cell, int column, const QString& header,
                                 const QString& consequence = QStringLiteral("the value was left unset")) {
        const QString text = cell.trimmed();
        if (text.isEmpty()) return 0.0;
        if (const std::optional<double> v = ParseFileNumber(text)) return v;
        noteCell(column, header, notANumber(text, consequence));
        return std::nullopt;
    }
    static QString notANumber(const QString& cell,
                              const QString& consequence = QStringLiteral("the value was left unset")) {
        return QStringLiteral("\"%1\" is not a number; %2").arg(cell.trimmed(), consequence);
    }
    // A latitude or longitude cell: an empty one is named like one that is
    // no number, since 0 there would put the unit on the equator or the
    // prime meridian.
    std::optional<double> positionCell(const QString& cell, int column, const QString& header,
                                       const QString& consequence) {
        if (cell.trimmed().isEmpty()) {
            noteCell(column, header, QStringLiteral("the cell is empty; %1").arg(consequence));
            return std::nullopt;
        }
        return number(cell, column, header, consequence);
    }
    // The elevation of a placed unit: a cell that is empty, no number or no
    // ground elevation a unit may have unsets only the elevation. The unit
    // then stands on the ground of the set's own map, which is not loaded
    // yet: whatever map is in memory now belongs to another network (or to
    // none), so the ground is looked up after the set's map is opened.
    float elevationCell(const QString& cell, int column, const QString& header, float lat_deg, float lon_deg,
                        int unit) {
        const QString text = cell.trimmed();
        QString why;
        if (text.isEmpty()) {
            why = QStringLiteral("the cell is empty");
        } else if (const std::optional<double> v = ParseFileNumber(text)) {
            if (!CheckUnitPosition(lat_deg, lon_deg, *v)) return float(*v);
            why = QStringLiteral("%1 m lies outside %2..%3 m").arg(ArgText(text), ArgText(kMinUnitElevation_m),
                                                                   ArgText(kMaxUnitElevation_m));
        } else {
            why = QStringLiteral("\"%1\" is not a number").arg(text);
        }
        result_.groundWanted.push_back({unit, lat_deg, lon_deg, cellPlace(column, header) + why});
        return 0.0f;
    }
    QString cellPlace(int column, const QString& header) const {
        return QStringLiteral("%1: line %2: column %3 \"%4\": ")
            .arg(ArgText(files_[std::size_t(current_)].path), ArgText(currentLine_), ArgText(column), ArgText(header));
    }
    void noteCell(int column, const QString& header, const QString& what) {
        result_.changedValues << cellPlace(column, header) + what;
    }
    std::optional<long long> wholeCell(const QString& cell, int column, const QString& header, long long low,
                                       long long high) {
        const std::optional<double> v = number(cell, column, header);
        if (!v) return std::nullopt;
        const double whole = std::nearbyint(*v);
        if (!(whole >= double(low) && whole <= double(high)))
            fail(QStringLiteral("%1 \"%2\" does not fit its field (%3..%4)")
                .arg(header, cell.trimmed(), ArgText(low), ArgText(high)));
        return static_cast<long long>(whole);
    }
    std::optional<std::int16_t> int16Cell(const QString& cell, int column, const QString& header) {
        const auto v = wholeCell(cell, column, header, std::numeric_limits<std::int16_t>::min(),
                                 std::numeric_limits<std::int16_t>::max());
        return v ? std::optional<std::int16_t>(std::int16_t(*v)) : std::nullopt;
    }
    std::optional<std::uint8_t> byteCell(const QString& cell, int column, const QString& header) {
        const auto v = wholeCell(cell, column, header, 0, 255);
        return v ? std::optional<std::uint8_t>(std::uint8_t(*v)) : std::nullopt;
    }
    std::optional<float> real32Cell(const QString& cell, int column, const QString& header) {
        const std::optional<double> v = number(cell, column, header);
        if (!v) return std::nullopt;
        if (!(std::fabs(*v) <= std::numeric_limits<float>::max()))
            fail(QStringLiteral("%1 \"%2\" does not fit its field").arg(header, cell.trimmed()));
        return float(*v);
    }
    template <class T, class V>
    static void setIf(T& field, const std::optional<V>& value) {
        if (value) field = T(*value);
    }

    // A name cell: one line. A line break or TAB (a cell a spreadsheet let
    // run over two lines, a pasted name) becomes a space, said once.
    QString nameCell(const QString& cell, int column, const QString& header) {
        bool changed = false;
        const QString name = OneLineName(cell, &changed);
        if (changed)
            noteCell(column, header,
                     QStringLiteral("the line breaks and TABs of \"%1\" became spaces").arg(name.trimmed()));
        return name;
    }

    void styleLine() {
        if (lineCounter_ != 2 || fieldCount_ < 4) return;
        NetworkStyle& s = c_.settings.style;
        setIf(s.propagationMode, wholeCell(f(1), 1, QStringLiteral("Prop mode"), std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()));
        for (int b = 0; b < 3; ++b) {
            const std::int32_t v = rgb(f(2 + b));
            if (v > 255) fail(QStringLiteral("Color %1 \"%2\" does not fit a byte (0..FF)")
                .arg(ArgText(b + 1), ArgText(f(2 + b).trimmed())));
            s.bytes[std::size_t(b)] = std::uint8_t(v);
        }
    }

    void coverageLine() {
        if (lineCounter_ != 2 || fieldCount_ < 14) return;
        static const std::array<const char*, 14> headers = {
            "AntAzt", "Area", "Color area", "Contour", "Color contour", "D min", "D max", "Azt min",
            "Azt max", "Azt inc", "Threshold mode", "Visual color", "Sensor h", "Target h"};
        const auto h = [](int column) { return QLatin1String(headers[std::size_t(column - 1)]); };
        CoverageSettings& c = c_.settings.coverage;
        setIf(c.AntennaAzimuth, real32Cell(f(1), 1, h(1)));
        setIf(c.Area, int16Cell(f(2), 2, h(2)));
        c.ColorArea = rgb(f(3));
        if (const auto contour = int16Cell(f(4), 4, h(4))) c.Contour = *contour != 0 ? -1 : 0;
        c.ColorContour = rgb(f(5));
        setIf(c.DMin, real32Cell(f(6), 6, h(6)));
        setIf(c.DMax, real32Cell(f(7), 7, h(7)));
        setIf(c.AztMin, real32Cell(f(8), 8, h(8)));
        setIf(c.AztMax, real32Cell(f(9), 9, h(9)));
        setIf(c.AztInc, real32Cell(f(10), 10, h(10)));
        setIf(c.ThresholdMode, int16Cell(f(11), 11, h(11)));
        c.VisualColor = rgb(f(12));
        setIf(c.SensorH, real32Cell(f(13), 13, h(13)));
        setIf(c.TargetH, real32Cell(f(14), 14, h(14)));
        c_.hasCoverage = true;
        result_.coverageSet = true;
    }

    void netLine() {
        if (lineCounter_ == 2) return countsRow();
        if (!tableRow(3, 17, "net")) return;
        if (rowNumber_ > t_.nets.count())
            stop(QStringLiteral("net %1 is beyond the %2 nets of the table sizes")
                .arg(ArgText(numberText(rowNumber_)), ArgText(t_.nets.count())));
        static const std::array<const char*, 17> headers = {
            "Net ID", "Net name", "Visible", "Minimum fx", "Max Fx", "Refractivity", "Conductivity",
            "Permittivity", "Polarization", "Climate", "Stat. mode", "%Time", "%Location",
            "%Situation", "Topology", "Max Rebro", "%Urban or Tree"};
        const auto h = [](int column) { return QLatin1String(headers[std::size_t(column - 1)]); };
        const int n = int(rowNumber_);
        NetRecord& r = t_.nets[n];
        r.name.set(nameCell(f(2), 2, h(2)));
        std::int16_t visible = r.topology & kTopologyVisible;
        if (const auto v = number(f(3), 3, h(3))) visible = *v > 0 ? kTopologyVisible : 0;
        setIf(r.minFrequency_MHz, real32Cell(f(4), 4, h(4)));
        setIf(r.maxFrequency_MHz, real32Cell(f(5), 5, h(5)));
        setIf(r.refractivity_N, real32Cell(f(6), 6, h(6)));
        setIf(r.conductivity_Spm, real32Cell(f(7), 7, h(7)));
        setIf(r.permittivity, real32Cell(f(8), 8, h(8)));
        setIf(r.polarization, int16Cell(f(9), 9, h(9)));
        setIf(r.climate, int16Cell(f(10), 10, h(10)));
        setIf(r.statisticsMode, int16Cell(f(11), 11, h(11)));
        setIf(r.timePercent, real32Cell(f(12), 12, h(12)));
        setIf(r.locationPercent, real32Cell(f(13), 13, h(13)));
        setIf(r.situationPercent, real32Cell(f(14), 14, h(14)));
        std::int16_t kind = r.topology & 0xFF;
        if (const auto v = int16Cell(f(15), 15, h(15))) kind = std::int16_t(*v & 0xFF);
        r.topology = std::int16_t(visible + kind);
        setIf(r.maxRebroadcasts, int16Cell(f(16), 16, h(16)));
        if (const auto v = number(f(17), 17, h(17))) t_.additionalLossPercent[n] = *v;
    }

    void countsRow() {
        if (fieldCount_ < 3) stop(QStringLiteral("the table sizes need 3 cells, found %1").arg(fieldCount_));
        const std::array<const char*, 3> names = {"nets", "units", "systems"};
        const std::array<int, 3> limits = {kMaxNets, kMaxUnits, kMaxSystems};
        std::array<int, 3> counts{};
        for (int i = 0; i < 3; ++i) {
            const std::optional<double> read = ParseFileNumber(f(i + 1));
            const double v = read ? std::nearbyint(*read) : 0;
            if (!(v >= 1 && v <= limits[std::size_t(i)]))
                stop(QStringLiteral("the number of %1 \"%2\" lies outside 1..%3")
                         .arg(QLatin1String(names[std::size_t(i)]), f(i + 1).trimmed(),
                              ArgText(limits[std::size_t(i)])));
            counts[std::size_t(i)] = int(v);
        }
        ReDimNetwork(t_, counts[0], counts[1], counts[2]);
        countsRead_ = true;
    }

    void unitLine() {
        if (!tableRow(1, 12, "unit")) return;
        if (rowNumber_ > t_.units.count())
            stop(QStringLiteral("unit %1 is beyond the %2 units of the table sizes")
                .arg(ArgText(numberText(rowNumber_)), ArgText(t_.units.count())));
        static const std::array<const char*, 12> headers = {
            "Unit ID", "Unit name", "Enabled", "Latitude", "Longitude", "Elevation", "Icon",
            "Forecolor", "Style", "Backcolor", "Text", "Locked"};
        const auto h = [](int column) { return QLatin1String(headers[std::size_t(column - 1)]); };
        const int u = int(rowNumber_);
        UnitRecord& r = t_.units[u];
        r.name.set(nameCell(f(2), 2, h(2)));
        const std::int16_t enabled = int16Cell(f(3), 3, h(3)).value_or(r.flags & kUnitEnabled);
        // A position that is no number, or none at all, leaves the unit
        // unplaced, as one no place on earth has does (written before every
        // entry path checked positions, or typed into the sheet): named,
        // rather than refusing the whole set, and never at the equator or at
        // its leading digits.
        const QString unplaced = QStringLiteral("the unit was left unplaced (at 0, 0)");
        const std::optional<double> latitude = positionCell(f(4), 4, h(4), unplaced);
        const std::optional<double> longitude = positionCell(f(5), 5, h(5), unplaced);
        r.latitude_deg = r.longitude_deg = r.elevation_m = 0;
        // A later row of the same unit replaces an earlier one, its wish for
        // ground included.
        std::erase_if(result_.groundWanted, [u](const UnitGroundWanted& w) { return w.unit == u; });
        if (latitude && longitude) {
            if (const std::optional<PositionFault> fault = CheckUnitPosition(*latitude, *longitude, std::nullopt)) {
                result_.unplacedUnits << QStringLiteral("%1: line %2: unit %3 \"%4\": %5")
                                             .arg(ArgText(files_[std::size_t(current_)].path), ArgText(currentLine_),
                                                  ArgText(u), r.name.trimmed(), PositionFaultText(*fault));
            } else {
                r.latitude_deg = float(*latitude);
                r.longitude_deg = float(*longitude);
                // 0, 0 is the mark of a unit not placed: no ground to take.
                const bool placed = r.latitude_deg != 0 || r.longitude_deg != 0;
                const double written = ParseFileNumber(f(6)).value_or(0);
                r.elevation_m = placed ? elevationCell(f(6), 6, h(6), r.latitude_deg, r.longitude_deg, u)
                                       : float(IsValidUnitElevation(written) ? written : 0);
            }
        }
        int bank = (r.flags / 2) & 3, iconByte = t_.unitExtras[u].iconByte;
        if (const auto icon = wholeCell(f(7), 7, h(7), 0, 1023)) {
            bank = 0, iconByte = 255;
            if (*icon == 256) bank = 3;
            else if (*icon != 0) bank = int((*icon - 1) / 256), iconByte = int((*icon - 1) % 256);
        }
        r.flags = std::int16_t(bank * 2 | (enabled & kUnitEnabled));
        t_.unitExtras[u].iconByte = std::uint8_t(iconByte);
        r.foreColor = rgb(f(8));
        setIf(r.labelStyle, byteCell(f(9), 9, h(9)));
        r.backColor = rgb(f(10));
        t_.unitExtras[u].description = decodeDescription(f(11));
        setIf(r.locked, byteCell(f(12), 12, h(12)));
    }

    void systemLine() {
        if (!tableRow(1, 9, "system")) return;
        if (rowNumber_ > t_.systems.count())
            stop(QStringLiteral("system %1 is beyond the %2 systems of the table sizes")
                .arg(ArgText(numberText(rowNumber_)), ArgText(t_.systems.count())));
        static const std::array<const char*, 9> headers = {
            "System ID", "System name", "Tx power(W)", "Line loss(dB)", "Supplemental Line loss(dB/m)",
            "Antenna type", "Antenna gain(dBi)", "Antenna height(m)", "Rx threshold(dBm)"};
        const auto h = [](int column) { return QLatin1String(headers[std::size_t(column - 1)]); };
        const int s = int(rowNumber_);
        SystemRecord& r = t_.systems[s];
        SystemExtra& e = t_.systemExtras[s];
        r.name.set(nameCell(f(2), 2, h(2)));
        setIf(r.txPower_W, real32Cell(f(3), 3, h(3)));
        setIf(r.lineLoss_dB, real32Cell(f(4), 4, h(4)));
        setIf(e.supplementalLoss_dBpm, real32Cell(f(5), 5, h(5)));
        // Pattern files are found by name on a case-sensitive file system:
        // the name is kept as written; only "omni.ant" means "none".
        const QString antenna = f(6).trimmed();
        if (antenna.compare(kOmniAntenna, Qt::CaseInsensitive) != 0) e.antennaType = antenna;
        setIf(r.antennaGain_dBi, real32Cell(f(7), 7, h(7)));
        setIf(r.antennaHeight_m, real32Cell(f(8), 8, h(8)));
        setIf(r.rxThreshold_dBm, real32Cell(f(9), 9, h(9)));
    }

    void gridLine() {
        if (section_ == kNetRole && lineCounter_ == 1) return columnHeader();
        if (lineCounter_ < 2 || columns_.empty() || !usableRow(int(columns_.size()) + 1, "net")) return;
        if (rowNumber_ > t_.nets.count())
            fail(QStringLiteral("net %1 is beyond the %2 nets of the tables")
                .arg(ArgText(numberText(rowNumber_)), ArgText(t_.nets.count())));
        const int n = int(rowNumber_);
        for (std::size_t col = 0; col < columns_.size(); ++col) {
            const int u = columns_[col];
            if (u > t_.units.count())
                fail(QStringLiteral("unit %1 is beyond the %2 units of the tables")
                    .arg(ArgText(numberText(u)), ArgText(t_.units.count())));
            gridCell(n, u, f(int(col) + 2), int(col) + 2);
        }
    }

    void columnHeader() {
        const int last = std::min(t_.units.count() + 1, fieldCount_);
        for (int i = 2; i <= last; ++i) {
            const double u = std::nearbyint(TextSetNumber(f(i)));
            if (u < 1) continue;
            if (u > t_.units.count())
                stop(QStringLiteral("unit %1 in the header is beyond the %2 units of the tables")
                    .arg(ArgText(numberText(u)), ArgText(t_.units.count())));
            columns_.push_back(int(u));
        }
    }

    QString gridHeader(int u) const {
        static const std::array<const char*, 5> what = {"role", "system", "antenna height", "antenna azimuth",
                                                        "antenna elevation"};
        return QStringLiteral("unit %1 %2").arg(ArgText(u), QLatin1String(what[std::size_t(section_ - kNetRole)]));
    }

    // A system number of a member or of a non-member's kept values: 0 is
    // "no system"; a member's beyond the list is named and leaves no system,
    // as the ".net" reader does, so that the network opens and says which.
    // A non-member's is kept as written, like its other kept values, and
    // checked when the unit joins the net.
    void systemCell(int n, int u, const QString& cell, int column, bool kept) {
        const std::optional<std::int16_t> v = int16Cell(cell, column, gridHeader(u));
        if (!v || (kept && *v == 1)) return;
        if (!kept && (*v < 0 || *v > t_.systems.count())) {
            noteCell(column, gridHeader(u),
                     QStringLiteral("system %1 of unit %2 in net %3 is beyond the %4 systems; the unit has no system there")
                         .arg(ArgText(*v), ArgText(u), ArgText(n), ArgText(t_.systems.count())));
            t_.systemNumber(n, u) = 0;
            return;
        }
        t_.systemNumber(n, u) = *v;
    }

    std::optional<std::int16_t> tenthsCell(const QString& cell, int column, int u, double scale, double offset,
                                           const QString& shown = QString()) {
        const std::optional<double> v = number(cell, column, gridHeader(u));
        if (!v) return std::nullopt;
        return tenthsField(*v * scale + offset, shown.isEmpty() ? cell : shown);
    }

    // An azimuth cell: "U<n>" aims at unit n, a number is a fixed direction.
    void azimuthCell(int n, int u, const QString& v, int column) {
        if (v.startsWith(QLatin1Char('u'), Qt::CaseInsensitive))
            setIf(t_.antennaAzimuth(n, u), tenthsCell(v.mid(1), column, u, 1, kAimedAtUnit, v));
        else
            setIf(t_.antennaAzimuth(n, u), tenthsCell(v, column, u, 10, 0));
    }

    void gridCell(int n, int u, const QString& cell, int column) {
        const QString trimmed = cell.trimmed();
        if (trimmed.startsWith(kKeptMark, Qt::CaseInsensitive)) {
            // "n" marks what a non-member keeps; a member's own cells are
            // numbers (or aims). "NaN", "nonsense" or "nU7" in a member's
            // cell is no value of it, and is named as "abc" is.
            if (t_.membership(n, u) & kMemberBit) {
                noteCell(column, gridHeader(u), notANumber(trimmed));
                return;
            }
            return keptCell(n, u, trimmed.mid(1), column, trimmed);
        }
        switch (section_) {
        case kNetRole: {
            const auto v = wholeCell(cell, column, gridHeader(u), std::numeric_limits<std::int16_t>::min(),
                                     std::numeric_limits<std::int16_t>::max());
            if (v && *v >= 1) t_.membership(n, u) = std::uint8_t(((*v - 1) & kRoleMask) | kMemberBit);
            return;
        }
        case kNetSystem:
            // An empty cell leaves the system the tables were reset to; a
            // member's "0" is a member without a system.
            if (!trimmed.isEmpty()) systemCell(n, u, trimmed, column, false);
            return;
        case kNetAntHeight: {
            // The writer gives every member's effective height, and marks an
            // own height equal to its system's: an unmarked one equal to the
            // system's is no override, so that a later change of the system's
            // height still applies to it.
            QString text = trimmed;
            const bool own = text.endsWith(kOwnHeightMark, Qt::CaseInsensitive);
            if (own) text.chop(kOwnHeightMark.size());
            const std::optional<float> h = real32Cell(text, column, gridHeader(u));
            if (!h || !(*h > 0)) return;
            const SystemRecord* s = t_.systems.at(t_.systemNumber(n, u));
            t_.antennaHeight_m(n, u) = (!own && s && s->antennaHeight_m == *h) ? 0.0f : *h;
            return;
        }
        case kNetAntAzt:
            if (!trimmed.isEmpty()) azimuthCell(n, u, trimmed, column);
            return;
        default:
            // An aimed antenna's elevation follows its aim: a "U" cell says so
            // and leaves the stored tilt; a number is the tilt kept for it.
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('u'), Qt::CaseInsensitive)) return;
            setIf(t_.antennaElevation(n, u), tenthsCell(trimmed, column, u, 10, 0));
            return;
        }
    }

    // A value a non-member keeps ("n" cells); a member's cells in the other
    // grids are its own and win.
    void keptCell(int n, int u, const QString& value, int column, const QString& cell) {
        const bool member = (t_.membership(n, u) & kMemberBit) != 0;
        if (member || value.trimmed().isEmpty()) return;
        const QString v = value.trimmed();
        // The kept value is a number, or an aim ("U" and a unit) in the
        // direction grids; anything else is named by the whole cell ("NaN",
        // not its "aN").
        const bool aim = (section_ == kNetAntAzt || section_ == kNetAntElv) && v.startsWith(QLatin1Char('u'), Qt::CaseInsensitive);
        if (!ParseFileNumber(aim ? v.mid(1).trimmed() : v)) {
            noteCell(column, gridHeader(u), notANumber(cell));
            return;
        }
        switch (section_) {
        case kNetRole: {
            const auto role = wholeCell(v, column, gridHeader(u), 1, kRoleMask + 1);
            if (role) t_.membership(n, u) = std::uint8_t(*role - 1);
            return;
        }
        case kNetSystem: return systemCell(n, u, v, column, true);
        case kNetAntHeight: {
            const std::optional<float> h = real32Cell(v, column, gridHeader(u));
            if (h && *h > 0) t_.antennaHeight_m(n, u) = *h;
            return;
        }
        case kNetAntAzt: return azimuthCell(n, u, v, column);
        default:
            if (!v.startsWith(QLatin1Char('u'), Qt::CaseInsensitive))
                setIf(t_.antennaElevation(n, u), tenthsCell(v, column, u, 10, 0));
            return;
        }
    }

    static std::int16_t tenthsField(double value, const QString& cell) {
        const double v = std::nearbyint(value);
        if (!(v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max()))
            fail(QStringLiteral("\"%1\" does not fit its field").arg(cell));
        return std::int16_t(v);
    }

    const TextSetSource& source_;
    NetworkFileContent& c_;
    NetworkTables& t_;
    TextSetReadResult result_;
    std::vector<ListedFile> files_;
    QStringList listedNames_;   // the file names the lists give, each once
    QStringList toldListed_;    // listed files named as read in place of (identities)
    mutable std::map<QString, QStringList> listings_;   // folders listed, by folder
    int current_ = 0;
    int currentLine_ = 0;     // the first line of the record being read
    int namedInFile_ = 0;     // rows named as skipped in the current file
    int mainLineCount_ = 0;
    int separatorMode_ = kDelimComma;
    std::vector<QByteArray> rawLines_;   // the current file's lines as bytes
    bool versionAccepted_ = false;
    bool countsRead_ = false;
    Section section_ = kNone;
    int lineCounter_ = 0;
    double rowNumber_ = 0;
    QStringList fields_;
    int fieldCount_ = 0;
    std::vector<int> columns_;
};

} // namespace

QString NetFileKeyword(int index) {
    if (index < 1 || index > int(kKeywords.size())) return {};
    return QLatin1String(kKeywords[std::size_t(index - 1)]);
}

int NetFileKeywordIndex(const QString& field) {
    if (!field.startsWith(QLatin1Char('$'))) return 0;
    const QString key = field.trimmed();
    for (int i = 1; i <= int(kKeywords.size()); ++i)
        if (key.compare(QLatin1String(kKeywords[std::size_t(i - 1)]), Qt::CaseInsensitive) == 0) return i;
    return 0;
}

QString TextSetFilePath(const QString& mainPath, TextSetFile file) {
    return mainPath.chopped(4) + QLatin1String(kCompanionSuffix[std::size_t(file)]) + QStringLiteral(".csv");
}

QString TextSetMainPathForSave(const QString& path, const QString& projectFile) {
    if (path == projectFile && path.size() > 4) return path;
    return path.chopped(4) + QStringLiteral(".csv");
}

QString TextSetJournalPath(const QString& mainPath) {
    // Reached through an alias folder, the main file's name is in bytes Qt
    // cannot spell: the journal bears those very bytes and its ending, never
    // the UTF-8 of how the alias spells the name.
    if (platform::IsInAliasFolder(mainPath)) {
        const QByteArray native = platform::NativePath(QFileInfo(mainPath).absoluteFilePath());
        // One an earlier version left under the alias's spelling is still
        // this set's, and its save is finished from it.
        // Its name is UTF-8: it is named in the main file's folder as it
        // stands, once that folder lists it.
        const QByteArray earlier = platform::EarlierFileSetJournal(native);
        if (!earlier.isEmpty()) {
            const QString folder = QFileInfo(mainPath).absolutePath();
            platform::AliasFolderFor(folder);
            return folder + QLatin1Char('/') + QFile::decodeName(earlier.mid(earlier.lastIndexOf('/') + 1));
        }
        const QString spelled = platform::SpellablePath(native + ".journal");
        if (!spelled.isEmpty()) return spelled;
    }
    return mainPath + QStringLiteral(".journal");
}

std::optional<TextSetFile> TextSetMemberOf(const QString& fileName) {
    for (std::size_t i = 0; i < kCompanionSuffix.size(); ++i)
        if (fileName.endsWith(QLatin1String(kCompanionSuffix[i]) + QStringLiteral(".csv"), Qt::CaseInsensitive))
            return TextSetFile(i);
    return std::nullopt;
}

namespace {

// The companions' paths as the main file's list gives them back to the
// reader: written by the writer, split by the reader. Bytes of the code page
// are taken as the writer meant them (1252): what a reader under other
// regional settings makes of them, the own-files rule of the reader mends.
QStringList listReadBack(const QString& mainPath) {
    TextSetWriteInput input;
    input.mainPath = mainPath;
    input.title = QStringLiteral("Velatra");
    QStringList listed;
    bool inList = false;
    const QByteArray bytes = encodeMain(NetworkFileSettings(), input);
    for (const SetRecord& record : splitRecords(platform::DecodeOutsideText(bytes, platform::kOutsideCodePage))) {
        QStringList fields(1);
        SplitDelimitedLine(record.text, fields, kDelimComma);
        const QString key = fields[0].trimmed();
        if (NetFileKeywordIndex(key) >= 1) inList = NetFileKeywordIndex(key) == kInclude;
        else if (inList && !key.isEmpty()) listed << key;
    }
    return listed;
}

} // namespace

QString TextSetNameProblem(const QString& mainPath) {
    const QString what = QStringLiteral("%1: the set cannot be saved under this name: its main file lists the "
                                        "set's files one to a line, by their full paths, and ")
                             .arg(ShownPath(mainPath));
    const QString todo = QStringLiteral(" Nothing was written. Save the network under a name and in a folder "
                                        "without such characters (File > Save As), or rename the folder.");
    const bool cr = mainPath.contains(QLatin1Char('\r'));
    const bool lf = mainPath.contains(QLatin1Char('\n'));
    if (cr || lf)
        return what +
               QStringLiteral("the path holds a line break (%1), which would split that list: the set would not "
                              "open again.")
                   .arg(cr && lf ? QStringLiteral("CR and LF") : cr ? QStringLiteral("CR") : QStringLiteral("LF")) +
               todo;
    // The reader takes a file holding other control characters for a
    // binary file (a tab is text).
    for (const QChar c : mainPath)
        if (c.unicode() < 32 && c != QLatin1Char('\t'))
            return what +
                   QStringLiteral("the path holds the control character U+%1, which would make that list "
                                  "unreadable: the set would not open again.")
                       .arg(QString::number(uint(c.unicode()), 16).toUpper().rightJustified(4, QLatin1Char('0'))) +
                   todo;
    QStringList written;
    for (const TextSetFile member : {TextSetFile::Network, TextSetFile::Unit, TextSetFile::System, TextSetFile::NetData})
        written << TextSetFilePath(mainPath, member);
    if (listReadBack(mainPath) != written)
        return what +
               QStringLiteral("the path holds characters that the list does not give back as written (such as a "
                              "lone half of a UTF-16 pair): the set would not open again.") +
               todo;
    return QString();
}

TextSetBytes EncodeTextNetworkSet(const NetworkTables& tables, const NetworkFileSettings& settings,
                                  const TextSetWriteInput& input) {
    return {encodeMain(settings, input), encodeNetworkFile(tables, settings, input), encodeUnitFile(tables, input),
            encodeSystemFile(tables, input), encodeNetDataFile(tables, input)};
}

TextSetReadResult ReadTextNetworkSet(const QString& mainPath, const TextSetSource& source,
                                     NetworkFileContent& content) {
    TextSetReadResult result = SetReader(mainPath, source, content).run();
    if (result.outcome == LoadOutcome::Loaded)
        result.changedValues << KeepValuesInWindowRanges(
            content.tables, {TextSetFilePath(mainPath, TextSetFile::Network), TextSetFilePath(mainPath, TextSetFile::System),
                             TextSetFilePath(mainPath, TextSetFile::NetData)});
    return result;
}

QStringList ResolveUnitGround(NetworkTables& tables, const std::vector<UnitGroundWanted>& wanted,
                              const std::function<std::optional<float>(float lon_deg, float lat_deg)>& ground,
                              const QString& noMap) {
    QStringList notes;
    if (!ground) {
        // One reason for all of them: said once, not once per unit.
        QStringList units;
        for (const UnitGroundWanted& w : wanted) {
            if (!tables.units.contains(w.unit)) continue;
            tables.units[w.unit].elevation_m = 0;
            units << w.place + QStringLiteral("; the unit keeps 0 m");
        }
        if (units.isEmpty()) return notes;
        const QString why = noMap.isEmpty() ? QStringLiteral("The set names no map") : noMap;
        notes << (units.size() == 1 ? QStringLiteral("%1: no map holds ground for the unit below, which keeps 0 m:").arg(why)
                                    : QStringLiteral("%1: no map holds ground for the %2 units below, which keep 0 m:")
                                          .arg(why, QString::number(units.size())));
        return notes + units;
    }
    for (const UnitGroundWanted& w : wanted) {
        if (!tables.units.contains(w.unit)) continue;
        UnitRecord& unit = tables.units[w.unit];
        std::optional<float> e;
        if (ground) e = ground(w.longitude_deg, w.latitude_deg);
        if (e && !IsValidUnitElevation(*e)) e.reset();
        unit.elevation_m = e.value_or(0.0f);
        notes << (e ? QStringLiteral("%1; the unit takes the ground elevation there, %2 m")
                          .arg(w.place, ShownNumber(double(*e), 'f', 1))
                    : w.place + QStringLiteral("; the unit keeps 0 m: no map holds ground there"));
    }
    return notes;
}

QString TextSetReal(float value, const QString& decimalPoint) { return realText(value, 7, 9, decimalPoint); }
QString TextSetReal(double value, const QString& decimalPoint) { return realText(value, 15, 17, decimalPoint); }

double TextSetNumber(const QString& text) {
    QByteArray digits;
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            digits.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    qsizetype i = 0;
    const qsizetype n = digits.size();
    QByteArray number;
    if (i < n && (digits[i] == '+' || digits[i] == '-')) number += digits[i++];
    bool any = false;
    while (i < n && std::isdigit(static_cast<unsigned char>(digits[i]))) number += digits[i++], any = true;
    if (i < n && digits[i] == '.') {
        number += digits[i++];
        while (i < n && std::isdigit(static_cast<unsigned char>(digits[i]))) number += digits[i++], any = true;
    }
    if (!any) return 0;
    if (i < n && (digits[i] == 'e' || digits[i] == 'E' || digits[i] == 'd' || digits[i] == 'D')) {
        qsizetype j = i + 1;
        QByteArray exponent("e");
        if (j < n && (digits[j] == '+' || digits[j] == '-')) exponent += digits[j++];
        bool expDigits = false;
        while (j < n && std::isdigit(static_cast<unsigned char>(digits[j]))) exponent += digits[j++], expDigits = true;
        if (expDigits) number += exponent;
    }
    // from_chars reads "." whatever the C locale says, and no leading "+".
    const char* first = number.constData();
    const char* last = first + number.size();
    if (*first == '+') ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        // Overflow reads as an infinity that no field takes; underflow as 0.
        const bool huge = number.contains("e+") || (number.contains('e') && !number.contains("e-"));
        if (!huge) return 0;
        return number.startsWith('-') ? -std::numeric_limits<double>::infinity()
                                      : std::numeric_limits<double>::infinity();
    }
    return end == first ? 0 : value;
}

} // namespace network
