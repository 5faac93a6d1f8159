#include "platform/GuessedLines.h"

#include "platform/OutsideText.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace platform {
namespace {

struct GuessedLine {
    QString key;          // as read
    QString value;        // as this run read it
    QByteArray bytes;     // the line's bytes, without its line end
    qsizetype byteTab = 0;

    QByteArrayView valueBytes() const { return QByteArrayView(bytes).sliced(byteTab); }
};

// The values read by a guess from one file, one line a key. A reading is
// no name for a line: under a multi-byte page bytes that are no character
// there read as the same replacement, so "вышка" and "вышки" in code page
// 1251 read alike under Japanese settings. Each line is kept by its key
// and its own bytes, and found again by them.
struct GuessedReads {
    int codePage = 0;     // the regional code page they were read by
    QList<GuessedLine> lines;
};

QHash<QString, GuessedReads>& guessedReads() {
    static QHash<QString, GuessedReads> reads;
    return reads;
}

bool isByteForm(const SettingsText& file) {
    return file.form == SettingsForm::Bytes || file.form == SettingsForm::Utf8Marked;
}

bool sameKey(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The reads of the file that hold for this run's regional code page.
const GuessedReads* readsOf(const QString& path) {
    const auto found = guessedReads().constFind(path);
    if (found == guessedReads().cend() || found->codePage != RegionalAnsiCodePage() || found->lines.isEmpty())
        return nullptr;
    return &*found;
}

// The line a value written under `key` came from: the one read under
// `readUnder` (the key the caller took it from) when it reads as the value;
// else the one read under `key` itself when it still does; else the one line of any key that
// reads so, when every line that reads so holds the same bytes. Lines of
// other bytes that read alike leave the value without bytes known to be
// its own: it is not given a stranger's.
const GuessedLine* lineOfValue(const GuessedReads& reads, const QString& key, const QString& value,
                               const QString& readUnder) {
    for (const QString& under : {readUnder, key}) {
        if (under.isEmpty()) continue;
        for (const GuessedLine& line : reads.lines)
            if (sameKey(line.key, under) && line.value == value) return &line;
    }
    const GuessedLine* found = nullptr;
    for (const GuessedLine& line : reads.lines) {
        if (line.value != value) continue;
        if (found && found->valueBytes() != line.valueBytes()) return nullptr;
        if (!found) found = &line;
    }
    return found;
}

} // namespace

bool LineReadByGuess(const SettingsText& file, const SettingsLine& line) {
    return file.markedCodePage == 0 && isByteForm(file) && !IsValidUtf8(line.bytes);
}

void RememberGuessedRead(const QString& path, const SettingsText& file, const SettingsLine& line,
                         const QString& value) {
    if (!LineReadByGuess(file, line)) return;
    const qsizetype tab = line.text.indexOf(QLatin1Char('\t'));
    const qsizetype byteTab = line.bytes.indexOf('\t');
    if (tab < 0 || byteTab < 0) return;
    GuessedReads& reads = guessedReads()[path];
    const int page = RegionalAnsiCodePage();
    if (reads.codePage != page) reads = {page, {}};
    QByteArray bytes = line.bytes;
    if (bytes.endsWith('\r')) bytes.chop(1);
    GuessedLine read{line.text.left(tab), value, bytes, byteTab};
    // A key has one line in the file: a later read of it tells its line now.
    for (GuessedLine& kept : reads.lines)
        if (sameKey(kept.key, read.key)) {
            kept = std::move(read);
            return;
        }
    reads.lines.append(std::move(read));
}

bool HoldsGuessedReads(const QString& path) { return readsOf(path) != nullptr; }

bool LineInGuessedBytes(const QString& path, const SettingsText& file, const QString& key, const QString& value,
                        const QString& lineText, SettingsLine& made, const QString& readUnder) {
    if (file.markedCodePage != 0 || !isByteForm(file)) return false;
    const GuessedReads* reads = readsOf(path);
    if (!reads) return false;
    const GuessedLine* found = lineOfValue(*reads, key, value, readUnder);
    if (!found) return false;
    const GuessedLine& read = *found;
    const bool ascii = std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x80; });
    QByteArray keyBytes;
    if (read.key == key) keyBytes = read.bytes.left(read.byteTab);
    else if (ascii) keyBytes = key.toLatin1();
    else return false;
    // Under another key the bytes may be UTF-8 after all (the old key held
    // the only byte that was not), and would read otherwise.
    const QByteArray bytes = keyBytes + read.valueBytes().toByteArray();
    if (IsValidUtf8(bytes)) return false;
    made.text = lineText;
    made.bytes = bytes;
    made.added = true;
    return true;
}

void ForgetGuessedReads() { guessedReads().clear(); }

namespace {

struct CodePageName {
    int codePage;
    const char* words;
};
constexpr std::array<CodePageName, 14> kCommonCodePages = {{
    {1252, "Western European"}, {1250, "Central European"}, {1257, "Baltic"}, {1254, "Turkish"},
    {1258, "Vietnamese"}, {1251, "Cyrillic"}, {1253, "Greek"}, {1255, "Hebrew"}, {1256, "Arabic"},
    {874, "Thai"}, {932, "Japanese"}, {936, "Simplified Chinese"}, {949, "Korean"},
    {950, "Traditional Chinese"},
}};

} // namespace

const QList<int>& CommonAnsiCodePages() {
    static const QList<int> pages = [] {
        QList<int> list;
        for (const CodePageName& page : kCommonCodePages) list.append(page.codePage);
        return list;
    }();
    return pages;
}

QString CodePageInWords(int codePage) {
    for (const CodePageName& page : kCommonCodePages)
        if (page.codePage == codePage)
            return QStringLiteral("%1 regional settings, code page %2").arg(QLatin1String(page.words),
                                                                            QString::number(codePage));
    return QStringLiteral("code page %1").arg(codePage);
}

} // namespace platform
