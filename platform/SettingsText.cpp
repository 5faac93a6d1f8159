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

// UTF-16 code units as they are, lone surrogates included: a unit the
// decoder would replace must come back unchanged at the next write.
void readUtf16(SettingsText& file, QByteArrayView body, bool bigEndian) {
    const QString units = DecodeUtf16(body, bigEndian);
    if (body.size() % 2) file.oddByte = body.last(1).toByteArray();
    qsizetype from = 0;
    while (from < units.size()) {
        qsizetype end = units.indexOf(QChar(kLf), from);
        if (end < 0) end = units.size();
        const QStringView line = QStringView(units).mid(from, end - from);
        SettingsLine out;
        out.bytes = utf16Bytes(line, bigEndian);
        out.text = (line.endsWith(QChar(kCr)) ? line.chopped(1) : line).toString();
        if (file.lines.isEmpty()) file.crLf = line.endsWith(QChar(kCr));
        file.lines.append(out);
        from = end + 1;
    }
}

void readBytes(SettingsText& file, QByteArrayView body, int codePage) {
    bool sawUtf8 = false, sawCodePage = false;
    qsizetype from = 0;
    while (from < body.size()) {
        qsizetype end = body.indexOf('\n', from);
        if (end < 0) end = body.size();
        const QByteArrayView line = body.sliced(from, end - from);
        const QByteArrayView content = line.endsWith('\r') ? line.chopped(1) : line;
        SettingsLine out;
        out.bytes = line.toByteArray();
        if (IsValidUtf8(content)) {
            out.text = fromUtf8KeepingMarks(content);
            sawUtf8 = sawUtf8 || !isAscii(content);
        } else {
            out.text = DecodeCodePage(content, codePage);
            sawCodePage = true;
        }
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
    case TextForm::Utf16LE: file.form = SettingsForm::Utf16LE; readUtf16(file, body, false); break;
    case TextForm::Utf16BE: file.form = SettingsForm::Utf16BE; readUtf16(file, body, true); break;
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
        const QByteArray bytes = EncodeCodePage(text, codePage, &fits);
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
