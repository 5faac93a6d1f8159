#include "platform/SettingsText.h"

#include "platform/Cp1252.h"
#include "platform/OutsideText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace platform {
namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr char16_t kLf = u'\n', kCr = u'\r';

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A U+FEFF opening a line is part of its key: the file's own mark was taken
// off before, and a decoder left to itself would drop this one too.
QString fromUtf8KeepingMarks(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8(bytes);
}

bool isUtf16(SettingsForm form) { return form == SettingsForm::Utf16LE || form == SettingsForm::Utf16BE; }

QByteArray utf16Bytes(QStringView text, bool bigEndian) {
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        const char hi = char(unit >> 8), lo = char(unit & 0xFF);
        if (bigEndian) out.append(hi).append(lo);
        else out.append(lo).append(hi);
    }
    return out;
}

// The line that names the code page of a file's 8-bit lines.
constexpr char kCodePageMark[] = ";CodePage=";
constexpr int kLargestCodePage = 65535;

bool isCodePageLine(QStringView line) {
    return line.trimmed().startsWith(QLatin1StringView(kCodePageMark), Qt::CaseInsensitive);
}

// The code page a line names, 0 when it is no such line or names a page
// the program cannot read 8-bit lines in (a hand-edited "65001", "abc" or
// "99999"): such a file is read by the regional settings, as one without
// the line.
int codePageNamedBy(QStringView line) {
    const QStringView t = line.trimmed();
    const QLatin1StringView mark(kCodePageMark);
    if (!t.startsWith(mark, Qt::CaseInsensitive)) return 0;
    bool ok = false;
    const int number = t.mid(mark.size()).toInt(&ok);
    return ok && number > 0 && number <= kLargestCodePage && IsConvertibleCodePage(number) ? number : 0;
}

// The code page the first such line of 8-bit text names, 0 without one.
int codePageNamedIn(QByteArrayView body) {
    qsizetype from = 0;
    while (from < body.size()) {
        qsizetype end = body.indexOf('\n', from);
        if (end < 0) end = body.size();
        const QByteArrayView line = body.sliced(from, end - from);
        if (line.trimmed().startsWith(';') && isAscii(line))
            if (const int page = codePageNamedBy(QString::fromLatin1(line))) return page;
        from = end + 1;
    }
    return 0;
}

char16_t unitAt(QByteArrayView body, qsizetype k, bool bigEndian) {
    const auto hi = static_cast<unsigned char>(body[2 * k + (bigEndian ? 0 : 1)]);
    const auto lo = static_cast<unsigned char>(body[2 * k + (bigEndian ? 1 : 0)]);
    return char16_t(hi << 8 | lo);
}

// Where 8-bit lines that a byte-writing tool ("echo ... >> vlt.ini") added
// to a UTF-16 file begin, or the body's size when it has none. Such lines
// follow the file's last UTF-16 line end (or the last unit holding a zero
// byte after it: a last UTF-16 line without its end), hold no zero byte, as
// every UTF-16 line with a key and its TAB does, and end with an 8-bit LF.
qsizetype appendedBytesFrom(QByteArrayView body, bool bigEndian) {
    qsizetype afterLastEnd = 0;
    for (qsizetype k = body.size() / 2 - 1; k >= 0; --k)
        if (unitAt(body, k, bigEndian) == kLf) {
            afterLastEnd = 2 * (k + 1);
            break;
        }
    qsizetype from = afterLastEnd;
    for (qsizetype i = body.size() - 1; i >= afterLastEnd; --i)
        if (body[i] == '\0') {
            from = afterLastEnd + (i - afterLastEnd) / 2 * 2 + 2;
            break;
        }
    if (from >= body.size() || body.back() != '\n') return body.size();
    return from;
}

// One line of 8-bit text by the per-line rule: UTF-8 when valid, else the
// code page.
QString decodeByteLine(QByteArrayView content, int codePage, bool* inCodePage = nullptr) {
    const bool utf8 = IsValidUtf8(content);
    if (inCodePage) *inCodePage = !utf8;
    return utf8 ? fromUtf8KeepingMarks(content) : DecodeCodePage(content, codePage);
}

// UTF-16 code units as they are, lone surrogates included: each line keeps
// the bytes it came with, so that a unit the decoder replaces in the line's
// text comes back unchanged at the next write. 8-bit lines appended after
// the UTF-16 text become UTF-16 lines of the file.
void readUtf16(SettingsText& file, QByteArrayView body, bool bigEndian, int codePage) {
    const qsizetype appended = appendedBytesFrom(body, bigEndian);
    const QByteArrayView wide = body.first(appended);
    // One QChar for each unit (a lone surrogate becomes one U+FFFD): the
    // text's positions are the units' positions.
    const QString units = DecodeUtf16(wide, bigEndian);
    if (wide.size() % 2) file.oddByte = wide.last(1).toByteArray();
    qsizetype from = 0;
    while (from < units.size()) {
        qsizetype end = units.indexOf(QChar(kLf), from);
        if (end < 0) end = units.size();
        const QStringView line = QStringView(units).mid(from, end - from);
        SettingsLine out;
        out.bytes = wide.sliced(2 * from, 2 * (end - from)).toByteArray();
        out.text = (line.endsWith(QChar(kCr)) ? line.chopped(1) : line).toString();
        if (file.lines.isEmpty()) file.crLf = line.endsWith(QChar(kCr));
        if (!file.markedCodePage) file.markedCodePage = codePageNamedBy(out.text);
        file.lines.append(out);
        from = end + 1;
    }
    const QByteArrayView tail = body.sliced(appended);
    const int page = CodePageOfFile(file, codePage);
    from = 0;
    while (from < tail.size()) {
        qsizetype end = tail.indexOf('\n', from);
        if (end < 0) end = tail.size();
        const QByteArrayView line = tail.sliced(from, end - from);
        SettingsLine out;
        out.text = decodeByteLine(line.endsWith('\r') ? line.chopped(1) : line, page);
        out.bytes = utf16Bytes(out.text, bigEndian);
        out.added = true;
        if (file.lines.isEmpty()) file.crLf = line.endsWith('\r');
        file.lines.append(out);
        ++file.appendedLines;
        from = end + 1;
    }
}

void readBytes(SettingsText& file, QByteArrayView body, int codePage) {
    file.markedCodePage = codePageNamedIn(body);
    const int page = CodePageOfFile(file, codePage);
    bool sawUtf8 = false, sawCodePage = false;
    qsizetype from = 0;
    while (from < body.size()) {
        qsizetype end = body.indexOf('\n', from);
        if (end < 0) end = body.size();
        const QByteArrayView line = body.sliced(from, end - from);
        const QByteArrayView content = line.endsWith('\r') ? line.chopped(1) : line;
        SettingsLine out;
        out.bytes = line.toByteArray();
        bool inCodePage = false;
        out.text = decodeByteLine(content, page, &inCodePage);
        sawCodePage = sawCodePage || inCodePage;
        sawUtf8 = sawUtf8 || (!inCodePage && !isAscii(content));
        if (file.lines.isEmpty()) file.crLf = line.endsWith('\r');
        file.lines.append(out);
        from = end + 1;
    }
    file.utf8Lines = sawUtf8 && !sawCodePage;
}

} // namespace

QByteArray EncodeCodePage(const QString& text, int codePage, bool* fits) {
    if (codePage == 0 || codePage == kOutsideCodePage) {
        if (fits) *fits = isCp1252(text);
        return toCp1252(text);
    }
    const QByteArray number = QByteArray::number(codePage);
    for (const QByteArray& name : {QByteArray("windows-" + number), QByteArray("cp" + number)}) {
        QStringEncoder encoder(name.constData(), QStringEncoder::Flag::Stateless);
        if (!encoder.isValid()) continue;
        const QByteArray bytes = encoder.encode(text);
        // The converter puts its own marker where a character does not fit;
        // reading the bytes back is what tells.
        if (fits) *fits = DecodeCodePage(bytes, codePage) == text;
        return bytes;
    }
    if (fits) *fits = isCp1252(text);
    return toCp1252(text);
}

SettingsText ReadSettingsText(const QByteArray& bytes, int codePage) {
    SettingsText file;
    const TextStart start = DetectTextStart(bytes);
    const QByteArrayView body = QByteArrayView(bytes).sliced(start.markBytes);
    switch (start.form) {
    case TextForm::Utf16LE: file.form = SettingsForm::Utf16LE; readUtf16(file, body, false, codePage); break;
    case TextForm::Utf16BE: file.form = SettingsForm::Utf16BE; readUtf16(file, body, true, codePage); break;
    case TextForm::Utf8Marked: file.form = SettingsForm::Utf8Marked; readBytes(file, body, codePage); break;
    case TextForm::Bytes: file.form = SettingsForm::Bytes; readBytes(file, body, codePage); break;
    }
    return file;
}

SettingsLine NewSettingsLine(const SettingsText& file, const QString& text, NewLineEncoding encoding, int codePage) {
    SettingsLine line;
    line.text = text;
    line.added = true;
    switch (file.form) {
    case SettingsForm::Utf16LE: line.bytes = utf16Bytes(text, false); return line;
    case SettingsForm::Utf16BE: line.bytes = utf16Bytes(text, true); return line;
    case SettingsForm::Utf8Marked: line.bytes = text.toUtf8(); return line;
    case SettingsForm::Bytes: break;
    }
    if (encoding == NewLineEncoding::CodePageWhenItFits && !file.utf8Lines) {
        bool fits = false;
        const QByteArray bytes = EncodeCodePage(text, CodePageOfFile(file, codePage), &fits);
        // Code-page bytes that happen to be valid UTF-8 would read back as
        // other characters; such a line is written as UTF-8.
        if (fits && (isAscii(bytes) || !IsValidUtf8(bytes))) {
            line.bytes = bytes;
            return line;
        }
    }
    line.bytes = text.toUtf8();
    return line;
}

int CodePageOfFile(const SettingsText& file, int codePage) {
    return file.markedCodePage ? file.markedCodePage : codePage;
}

bool MarkCodePage(SettingsText& file, int codePage) {
    if (file.form != SettingsForm::Bytes && file.form != SettingsForm::Utf8Marked) return false;
    if (file.markedCodePage) return false;
    // A code-page line the program could not use stays the user's to mend:
    // a second line naming another page would label the file's 8-bit bytes
    // with a page they were never written in.
    if (std::any_of(file.lines.cbegin(), file.lines.cend(),
                    [](const SettingsLine& line) { return isCodePageLine(line.text); }))
        return false;
    const bool anyInCodePage = std::any_of(file.lines.cbegin(), file.lines.cend(),
                                           [](const SettingsLine& line) { return !IsValidUtf8(line.bytes); });
    if (!anyInCodePage) return false;
    SettingsLine mark;
    mark.text = QLatin1String(kCodePageMark) + QString::number(codePage);
    mark.bytes = mark.text.toLatin1();
    mark.added = true;
    file.lines.prepend(mark);
    file.markedCodePage = codePage;
    return true;
}

QByteArray SettingsTextBytes(const SettingsText& file, bool everyLineCrLf) {
    const bool utf16 = isUtf16(file.form);
    const bool bigEndian = file.form == SettingsForm::Utf16BE;
    const QByteArray lf = utf16 ? utf16Bytes(u"\n", bigEndian) : QByteArray("\n");
    const QByteArray cr = utf16 ? utf16Bytes(u"\r", bigEndian) : QByteArray("\r");
    QByteArray out;
    switch (file.form) {
    case SettingsForm::Utf16LE: out = "\xFF\xFE"; break;
    case SettingsForm::Utf16BE: out = "\xFE\xFF"; break;
    case SettingsForm::Utf8Marked: out = kUtf8Mark; break;
    case SettingsForm::Bytes: break;
    }
    for (const SettingsLine& line : file.lines) {
        // A file without a mark whose first line went (a removed key) must
        // not begin with what reads as one: a line that opens with bytes
        // FF FE would turn the whole file into UTF-16 at the next read. An
        // empty line, which holds no key, goes first instead.
        if (out.isEmpty() && file.form == SettingsForm::Bytes && DetectTextStart(line.bytes).form != TextForm::Bytes)
            out += everyLineCrLf || file.crLf ? "\r\n" : "\n";
        out += line.bytes;
        const bool hasCr = !line.bytes.isEmpty() && line.bytes.endsWith(cr) && (!utf16 || line.bytes.size() % 2 == 0);
        if (!hasCr && (everyLineCrLf || (line.added && file.crLf))) out += cr;
        out += lf;
    }
    return out + file.oddByte;
}

} // namespace platform
