#include "core/Settings.h"

#include "core/Language.h"
#include "core/SettingReadings.h"
#include "platform/GuessedLines.h"
#include "platform/KeptFile.h"
#include "platform/NativeNames.h"
#include "platform/OutsideText.h"
#include "platform/RegistryStore.h"
#include "platform/SettingsText.h"
#include "platform/UrlLogins.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

QString& settingsFilePath() {
    static QString path;
    return path;
}

std::function<void(const QString&)>& errorHandler() {
    static std::function<void(const QString&)> handler = [](const QString& message) {
        qWarning().noquote() << message;
    };
    return handler;
}

// Whether a failure has been told since the store or its listener was set.
bool& failureTold() {
    static bool told = false;
    return told;
}

// Told once per run: every key is written on its own, so a store that
// cannot be written fails some seventy times at exit, and a box for each
// kept the user pressing Enter. Later failures only go to the log.
void reportError(const QString& message) {
    if (failureTold()) {
        qWarning().noquote() << message;
        return;
    }
    failureTold() = true;
    if (errorHandler())
        errorHandler()(message + QStringLiteral("\r\nSettings changed from now on will not be kept either."));
}

// The key of a settings-file line: the text before its first TAB. A line
// without a TAB belongs to no key.
bool lineKey(const QString& line, QString& key) {
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0) return false;
    key = line.left(tab);
    return true;
}

bool sameKey(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Settings that cannot be read are told once, like a failed write: the
// defaults are used and the program goes on.
void reportReadError(const QString& error) {
    reportError(QStringLiteral("%1; the settings cannot be read and their defaults are used.").arg(error));
}

// Control characters in a value of the settings file. A line break would end
// the line (a folder name holding one came back as two lines, the second no
// setting): every control character but TAB is written as ESC and the
// character 64 above it ("\n" as ESC "J", ESC itself as ESC "["). Files of
// earlier versions hold no ESC, so they read as they always did; a backslash,
// common in folder names, stays a backslash.
constexpr QChar kEscape = QChar(0x1B);
constexpr char16_t kFirstControl = 0x00, kLastControl = 0x1F, kEscapeShift = 0x40;

bool isEscapedControl(QChar c) {
    return c.unicode() >= kFirstControl && c.unicode() <= kLastControl && c != QLatin1Char('\t');
}

QString escapeControls(const QString& value) {
    if (std::none_of(value.begin(), value.end(), isEscapedControl)) return value;
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        if (isEscapedControl(c)) {
            out += kEscape;
            out += QChar(char16_t(c.unicode() + kEscapeShift));
        } else {
            out += c;
        }
    }
    return out;
}

QString unescapeControls(const QString& stored) {
    if (!stored.contains(kEscape)) return stored;
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored[i];
        const char16_t next = i + 1 < stored.size() ? stored[i + 1].unicode() : 0;
        if (c == kEscape && next >= kFirstControl + kEscapeShift && next <= kLastControl + kEscapeShift &&
            next != u'\t' + kEscapeShift) {
            out += QChar(char16_t(next - kEscapeShift));
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// The settings file's text, kept in memory between reads
// (platform/KeptFile.h) and decoded by the one rule of settings files
// (platform/SettingsText.h): a byte-order mark names UTF-8 or UTF-16; a file
// without one is read line by line, UTF-8 where a line is valid UTF-8, else
// the system's code page. A write keeps the file's form and mark.
//
// Lines this program writes into a file without a mark are in the system's
// code page, as earlier versions wrote them, when the value fits it and the
// file holds no UTF-8 line yet; otherwise in UTF-8. A file that holds lines
// in a code page names it in a line of its own (";CodePage=1250"), which
// earlier versions pass over as a line without a TAB; it is read by that
// code page, and written in it, whatever the regional settings of the run. A value is never turned
// into "?": a folder "/home/użytkownik" under Polish regional settings is
// code page 1250, a Cyrillic or Japanese name is UTF-8, and the per-line rule
// reads both back. The lines of other keys keep their bytes.
enum class ReadResult { Ok, Missing, Failed };
ReadResult readSettingsText(const QString& path, platform::SettingsText& text, QString& error,
                            int codePage = platform::kUserCodePage) {
    const platform::KeptLines file = platform::ReadKeptLines(path);
    switch (file.status) {
    case platform::KeptLines::Status::Missing: return ReadResult::Missing;
    case platform::KeptLines::Status::Failed: error = file.error; return ReadResult::Failed;
    case platform::KeptLines::Status::Ok: break;
    }
    text = platform::ReadSettingsText(
        file.bytes, codePage == platform::kUserCodePage ? platform::RegionalAnsiCodePage() : codePage);
    return ReadResult::Ok;
}

// A file of 8-bit lines (with or without a UTF-8 mark), which alone can hold
// lines in a code page; a UTF-16 file has one encoding.
bool isByteForm(const platform::SettingsText& file) {
    return file.form == platform::SettingsForm::Bytes || file.form == platform::SettingsForm::Utf8Marked;
}

// Whether some line is 8-bit text that is not UTF-8: a line in a code page.
// Only files of bytes hold such lines; a UTF-16 file has one encoding.
bool anyEightBitLine(const platform::SettingsText& file, const QList<platform::SettingsLine>& lines) {
    if (!isByteForm(file)) return false;
    return std::any_of(lines.cbegin(), lines.cend(),
                       [](const platform::SettingsLine& line) { return !platform::IsValidUtf8(line.bytes); });
}

// A ";CodePage=" line naming no page the program can read 8-bit lines in
// (a hand edit): the page of the file's lines stays unknown.
bool hasUnusableCodePageLine(const platform::SettingsText& file) {
    return file.markedCodePage == 0 &&
           std::any_of(file.lines.cbegin(), file.lines.cend(), [](const platform::SettingsLine& line) {
               return line.text.trimmed().startsWith(QLatin1String(";CodePage="), Qt::CaseInsensitive);
           });
}

QString registryApplication() {
    return ProductTitle();
}

QString storePath() {
    return SettingsFilePath().isEmpty() ? platform::RegistryFilePath(registryApplication()) : SettingsFilePath();
}

// The login of a value holding an address, whatever characters the
// password holds, is registered as a secret of the run: every text shown or
// logged from now on masks it. (The stores themselves are private whatever
// they hold, see KeepSettingsStoresPrivate.)
void registerLoginsIn(const QString& value) {
    if (value.contains(QLatin1Char('@'))) platform::RegisterLoginsOf(value);
}

// Group and others lose every right to the file; its owner keeps what he had
// (a file the user made read-only stays so).
void narrowToOwner(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Qt also answers the rights of this process's user (the "User" flags),
    // and sets them as the owner's: run by root, a file its owner made
    // read-only would get its owner's write right back. Only the file's own
    // bits go back.
    constexpr QFileDevice::Permissions kThisUser = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    const QFileDevice::Permissions now = QFile::permissions(path) & ~kThisUser;
    if (now & kOthers) QFile::setPermissions(path, now & ~kOthers);
}

// A path into this run's alias folder (platform/NativeNames.h) goes in as
// the real path, through the one door to it (platform::NativePath): as the
// UTF-8 text of its bytes when they are UTF-8, else in those very bytes,
// which a later run follows (ReadSetting). An alias path would name nothing
// once this run ends. Any other value goes in as it is.
struct StoredValue {
    QString text;
    QByteArray bytes;   // the value's own bytes, when they are not UTF-8
};
StoredValue storedForm(const QString& value) {
    const QString path = value.trimmed();
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !platform::IsInAliasFolder(path)) return {value, {}};
    const QByteArray native = platform::NativePath(path);
    if (platform::IsValidUtf8(native)) return {QString::fromUtf8(native), {}};
    return {platform::SpelledName(native), native};
}

// Control characters of a value's own bytes as escapeControls writes them.
QByteArray escapeControlBytes(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() + 8);
    for (const char c : bytes) {
        if (isEscapedControl(QChar(char16_t(static_cast<unsigned char>(c))))) {
            out += char(kEscape.unicode());
            out += char(c + kEscapeShift);
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray unescapeControlBytes(const QByteArray& stored) {
    if (!stored.contains(char(kEscape.unicode()))) return stored;
    QByteArray out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const unsigned char next = i + 1 < stored.size() ? static_cast<unsigned char>(stored[i + 1]) : 0;
        if (stored[i] == char(kEscape.unicode()) && next >= kFirstControl + kEscapeShift &&
            next <= kLastControl + kEscapeShift && next != '\t' + kEscapeShift) {
            out += char(next - kEscapeShift);
            ++i;
        } else {
            out += stored[i];
        }
    }
    return out;
}

// The value's own bytes on a settings-file line of 8-bit text: what follows
// its first TAB, its CR and escapes gone; empty for a UTF-16 file's line.
QByteArray valueBytesOf(const platform::SettingsText& file, const platform::SettingsLine& line) {
    if (!isByteForm(file)) return {};
    QByteArray bytes = line.bytes;
    if (bytes.endsWith('\r')) bytes.chop(1);
    const qsizetype tab = bytes.indexOf('\t');
    return tab < 0 ? QByteArray() : unescapeControlBytes(bytes.mid(tab + 1));
}

// A value whose line holds bytes that are not UTF-8 (a path this program
// stored by its bytes, or an older system's name) and that names nothing as
// read: the path Qt can open to what stands at those bytes, when something
// does. The bytes are the file's identity; how this run reads them is a
// guess (SettingReadByGuess) or a code page they were never written in.
std::optional<QString> pathByOwnBytes(const QString& value, const QByteArray& ownBytes) {
    const QByteArray bytes = ownBytes.trimmed();
    if (bytes.isEmpty() || !bytes.startsWith('/') || platform::IsValidUtf8(bytes)) return std::nullopt;
    if (QFileInfo::exists(value.trimmed())) return std::nullopt;
    const QString path = platform::PathOfNativeBytes(bytes);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

// Writes a store refused because its owner made it read-only: the file is
// left as it is, and named once when the program ends
// (TellSettingsNotKept), not at every setting the run changes.
QString& readOnlyStore() {
    static QString path;
    return path;
}

bool ownerMadeReadOnly(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !(QFile::permissions(path) & QFileDevice::WriteOwner);
}

} // namespace

QString SettingsFilePath() { return settingsFilePath(); }

void SetSettingsFilePath(const QString& path) {
    settingsFilePath() = path;
    failureTold() = false;
    readOnlyStore().clear();
    platform::ForgetGuessedReads();
}

QString ChooseSettingsStore(const QString& programFolder) {
    const QString candidate = programFolder + QLatin1Char('/') + QLatin1String(kSettingsFileName);
    SetSettingsFilePath(QFileInfo::exists(candidate) ? candidate : QString());
    return SettingsFilePath();
}

void ReportSettingsReadError(const QString& error) { reportReadError(error); }

void TellSettingsNotKept() {
    if (readOnlyStore().isEmpty()) return;
    const QString path = readOnlyStore();
    readOnlyStore().clear();
    if (errorHandler())
        errorHandler()(QStringLiteral("%1: the file is read-only, as its owner made it; the settings of this "
                                      "session were not saved in it.")
                           .arg(path));
}
void KeepSettingsPrivate() { narrowToOwner(storePath()); }

void KeepSettingsStoresPrivate() {
    narrowToOwner(SettingsFilePath());
    narrowToOwner(platform::RegistryFilePath(registryApplication()));
}

void SetSettingsErrorHandler(std::function<void(const QString&)> handler) {
    errorHandler() = std::move(handler);
    failureTold() = false;
}

QString ReadSetting(const QString& key, const QString& defaultValue) {
    const QString path = SettingsFilePath();
    if (path.isEmpty()) {
        QString error;
        QByteArray ownBytes;
        std::optional<QString> value =
            platform::RegistryRead(registryApplication(), QLatin1String(kSettingsSection), key, &error, &ownBytes);
        if (!error.isEmpty()) reportReadError(error);
        if (value) registerLoginsIn(*value);
        if (value)
            if (const std::optional<QString> byBytes = pathByOwnBytes(*value, ownBytes)) return *byBytes;
        return value.value_or(defaultValue);
    }
    platform::SettingsText text;
    QString error;
    switch (readSettingsText(path, text, error)) {
    case ReadResult::Failed: reportReadError(error); return defaultValue;
    case ReadResult::Missing: return defaultValue;
    case ReadResult::Ok: break;
    }
    QString lineKeyText;
    for (const platform::SettingsLine& line : text.lines) {
        // The first matching line wins; later duplicates are never read.
        if (lineKey(line.text, lineKeyText) && sameKey(lineKeyText, key)) {
            const QString value = unescapeControls(line.text.mid(line.text.indexOf(QLatin1Char('\t')) + 1));
            platform::RememberGuessedRead(path, text, line, value);
            registerLoginsIn(value);
            if (const std::optional<QString> byBytes = pathByOwnBytes(value, valueBytesOf(text, line)))
                return *byBytes;
            return value;
        }
    }
    return defaultValue;
}

namespace {

// The line of the key in the settings file read in `codePage`; false when
// there is none.
bool settingsFileLine(const QString& key, int codePage, platform::SettingsText& text, platform::SettingsLine& found) {
    QString error;
    if (readSettingsText(SettingsFilePath(), text, error, codePage) != ReadResult::Ok) return false;
    QString lineKeyText;
    for (const platform::SettingsLine& line : text.lines)
        if (lineKey(line.text, lineKeyText) && sameKey(lineKeyText, key)) {
            found = line;
            return true;
        }
    return false;
}

} // namespace

bool SettingReadByGuess(const QString& key) {
    if (SettingsFilePath().isEmpty())
        return platform::RegistryReadByGuess(registryApplication(), QLatin1String(kSettingsSection), key);
    platform::SettingsText text;
    platform::SettingsLine line;
    return settingsFileLine(key, platform::kUserCodePage, text, line) && platform::LineReadByGuess(text, line);
}

QList<SettingReading> SettingOtherReadings(const QString& key) {
    QList<SettingReading> readings;
    if (!SettingReadByGuess(key)) return readings;
    const QString here = ReadSetting(key, QString());
    for (const int page : platform::CommonAnsiCodePages()) {
        if (page == platform::RegionalAnsiCodePage()) continue;
        QString value;
        if (SettingsFilePath().isEmpty()) {
            value = platform::RegistryReadAs(registryApplication(), QLatin1String(kSettingsSection), key, page)
                        .value_or(QString());
        } else {
            platform::SettingsText text;
            platform::SettingsLine line;
            if (!settingsFileLine(key, page, text, line)) continue;
            value = unescapeControls(line.text.mid(line.text.indexOf(QLatin1Char('\t')) + 1));
        }
        if (value != here && std::none_of(readings.cbegin(), readings.cend(),
                                          [&value](const SettingReading& r) { return r.value == value; }))
            readings.append({page, value});
    }
    return readings;
}

std::optional<SettingReading> SettingFileUnderOtherSettings(const QString& key) {
    for (const SettingReading& reading : SettingOtherReadings(key))
        if (!reading.value.trimmed().isEmpty() && QFileInfo(reading.value.trimmed()).isFile()) return reading;
    return std::nullopt;
}

std::optional<QString> SettingFileByItsBytes(const QString& key) {
    if (!SettingReadByGuess(key)) return std::nullopt;
    QList<SettingReading> readings{{platform::RegionalAnsiCodePage(), ReadSetting(key, QString())}};
    readings.append(SettingOtherReadings(key));
    for (const SettingReading& reading : readings) {
        const QString value = reading.value.trimmed();
        if (value.isEmpty()) continue;
        const QByteArray bytes = platform::EncodeCodePage(QStringView(value), reading.codePage);
        // A reading that does not give its bytes back names some other file.
        if (platform::DecodeCodePage(bytes, reading.codePage) != value) continue;
        const QString path = platform::SpellablePath(bytes);
        if (!path.isEmpty() && QFileInfo(path).isFile()) return path;
    }
    return std::nullopt;
}

void WriteSetting(const QString& key, const QString& value) { WriteSettingReadUnder(key, value, QString()); }

void WriteSettingReadUnder(const QString& key, const QString& givenValue, const QString& readUnder) {
    const QString path = SettingsFilePath();
    // A file its owner made read-only is his decision, not a fault: it is
    // left as it is, and named once as the program ends.
    if (ownerMadeReadOnly(storePath())) {
        readOnlyStore() = storePath();
        return;
    }
    const StoredValue storedValue = storedForm(givenValue);
    const QString& value = storedValue.text;
    if (path.isEmpty()) {
        QString error;
        if (!platform::RegistryWrite(registryApplication(), QLatin1String(kSettingsSection), key,
                                     value, &error, readUnder, storedValue.bytes))
            reportError(QStringLiteral("Settings not saved: %1").arg(error));
        else
            registerLoginsIn(value);
        return;
    }

    QString stored = value;
    if (stored == QLatin1String("False")) stored = QStringLiteral("0");
    else if (stored == QLatin1String("True")) stored = QStringLiteral("1");

    platform::SettingsText text;
    QString error;
    switch (readSettingsText(path, text, error)) {
    case ReadResult::Failed:
        // Rewriting a file we cannot read would throw away every other setting.
        reportError(QStringLiteral("%1: cannot be read (%2); the setting %3 was not saved.")
                        .arg(path, error, key));
        return;
    case ReadResult::Missing:   // deleted since start-up: it is created anew
    case ReadResult::Ok:
        break;
    }
    // The file is replaced by a new one, which a writable folder allows
    // whatever the file's own permission: a file the user made read-only
    // is left as it is.
    if (QFileInfo(path).isFile() && !QFileInfo(path).isWritable()) {
        reportError(QStringLiteral("%1: the file is read-only; the setting %2 was not saved.").arg(path, key));
        return;
    }

    const int codePage = platform::RegionalAnsiCodePage();
    const QString lineText = key + QLatin1Char('\t') + escapeControls(stored);
    QList<platform::SettingsLine> out;
    out.reserve(text.lines.size() + 1);
    qsizetype newAt = -1;
    bool matched = false;
    QString lineKeyText;
    for (const platform::SettingsLine& line : text.lines) {
        if (lineKey(line.text, lineKeyText) && sameKey(lineKeyText, key)) {
            // The first match keeps its place with the caller's spelling;
            // later duplicates disappear; an empty value removes the key.
            if (!matched && !stored.isEmpty()) newAt = out.size();
            matched = true;
            continue;
        }
        out.append(line);
    }
    if (!matched && !stored.isEmpty()) newAt = out.size();

    // The code page of the file's 8-bit lines is known when the file names
    // it, or when the file holds no 8-bit line this run did not write. An
    // earlier version's file without the mark was written in the regional
    // code page of some run: this run reads it by its own, which is only a
    // guess, and must not make the guess permanent by labelling the file.
    // Values this run read by such a guess and has still to write back are
    // lines of the file too, in bytes of the same unknown page.
    const bool pageKnown = text.markedCodePage != 0 ||
                           (!hasUnusableCodePageLine(text) && !anyEightBitLine(text, out) && !platform::HoldsGuessedReads(path));
    bool reused = false;
    if (newAt >= 0 && !storedValue.bytes.isEmpty() && isByteForm(text)) {
        // A real path in bytes that are not UTF-8 goes in as those bytes; it
        // is in no code page the file could be labelled with.
        platform::SettingsLine newLine;
        newLine.text = lineText;
        newLine.bytes = key.toUtf8() + '\t' + escapeControlBytes(storedValue.bytes);
        newLine.added = true;
        out.insert(newAt, newLine);
        reused = true;
    } else if (newAt >= 0) {
        platform::SettingsLine newLine;
        // A value read from an 8-bit line by a guessed code page and written
        // back unchanged (at exit every setting is written) goes back in the
        // bytes it came in, whatever this run took them for: also when its
        // line is gone or was the last such line, which this run did not
        // write either.
        reused = platform::LineInGuessedBytes(path, text, key, stored, lineText, newLine, readUnder);
        // Into a file whose code page this run does not know, its own lines
        // go as UTF-8, which every run reads back the same.
        if (!reused)
            newLine = platform::NewSettingsLine(text, lineText,
                                                pageKnown ? platform::NewLineEncoding::CodePageWhenItFits
                                                          : platform::NewLineEncoding::Utf8,
                                                codePage);
        out.insert(newAt, newLine);
    }
    text.lines = out;
    // A file holding lines in a code page this run wrote says which: a
    // later run under other regional settings reads its paths as they were
    // written.
    if (pageKnown && !reused) platform::MarkCodePage(text, codePage);

    // Lines of the settings file end with CR LF, and a file of LF lines is
    // given them. A UTF-16 file keeps the line ends it came with: it is an
    // editor's file, given back as the editor wrote it.
    const bool utf16 = text.form == platform::SettingsForm::Utf16LE || text.form == platform::SettingsForm::Utf16BE;
    // The file is its owner's alone from its first byte on, whatever it
    // holds: what is private is not guessed from the values.
    QString writeError;
    if (!platform::WriteKeptFile(path, platform::SettingsTextBytes(text, !utf16), &writeError,
                                 platform::Readers::OwnerOnly))
        reportError(QStringLiteral("%1; the setting %2 was not saved.").arg(writeError, key));
    else
        registerLoginsIn(stored);
}

bool ConvertSettingBool(const QString& text, bool& target) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        target = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        target = false;
        return true;
    }
    double number = 0;
    if (!ConvertSettingNumber(t, number)) return false;
    target = number != 0;
    return true;
}

bool ConvertSettingNumber(const QString& text, double& target) {
    // "." is what the store writes; a lone "," is a decimal comma written by
    // earlier versions under a decimal-comma locale. Never the locale's
    // grouping: to the C locale "0,001" would be 1.
    const std::optional<double> value = ParseFileNumber(text);
    if (!value) return false;
    target = *value;
    return true;
}

bool ReadSettingBool(const QString& key, bool defaultValue) {
    bool value = defaultValue;
    ConvertSettingBool(ReadSetting(key, defaultValue ? QStringLiteral("True") : QStringLiteral("False")),
                       value);
    return value;
}

int ReadSettingInt(const QString& key, int defaultValue) {
    double value = defaultValue;
    if (!ConvertSettingNumber(ReadSetting(key, QString::number(defaultValue)), value)) return defaultValue;
    if (value < -2147483648.0 || value > 2147483647.0) return defaultValue;
    return static_cast<int>(std::lrint(value));
}

double ReadSettingDouble(const QString& key, double defaultValue) {
    double value = defaultValue;
    if (!ConvertSettingNumber(ReadSetting(key, QString::number(defaultValue, 'g', 17)), value))
        return defaultValue;
    return value;
}

int ReadSettingInt(const QString& key, int defaultValue, int min, int max) {
    const int value = ReadSettingInt(key, defaultValue);
    return value < min || value > max ? defaultValue : value;
}

double ReadSettingDouble(const QString& key, double defaultValue, double min, double max) {
    const double value = ReadSettingDouble(key, defaultValue);
    return value < min || value > max ? defaultValue : value;
}

void WriteSettingBool(const QString& key, bool value) {
    WriteSetting(key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void WriteSettingInt(const QString& key, int value) {
    WriteSetting(key, QString::number(value));
}

// Numbers are stored with "." whatever the user's language, and without
// group separators (QString::number): a store written under a decimal-comma
// language must read back under any other (and did not, "1,5" being fifteen
// to an English reader).
void WriteSettingDouble(const QString& key, double value) {
    WriteSetting(key, QString::number(value, 'g', 15));
}
