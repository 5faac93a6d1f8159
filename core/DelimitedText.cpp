#include "core/DelimitedText.h"

#include "platform/OutsideText.h"
#include <QIODevice>
#include <QVariant>

namespace {

QChar separatorOf(int mode) {
    if (mode == kDelimTab) return QLatin1Char('\t');
    if (mode == kDelimSemicolon) return QLatin1Char(';');
    return QLatin1Char(',');
}

// A field written in quotes: outer quotes dropped, a doubled quote becomes
// one, a lone quote inside is dropped.
QString unquoteField(const QString& field) {
    if (field.size() < 3) return QString();
    QString out;
    bool keepNext = false;
    for (const QChar c : QStringView(field).mid(1, field.size() - 2)) {
        if (c != QLatin1Char('"')) {
            out += c;
        } else if (keepNext) {
            out += c;
            keepNext = false;
        } else {
            keepNext = true;
        }
    }
    return out;
}

} // namespace

int SplitDelimitedLine(const QString& line, QStringList& fields, int mode) {
    for (QString& f : fields) f.clear();
    const QChar separator = separatorOf(mode);
    const bool honourQuotes = mode != kDelimTab;
    // A field is everything between two separators, quotes and all: taken
    // as one piece, not a character at a time (a line of a hundred
    // megabytes, a file without line ends, is split in a moment).
    qsizetype k = 0, start = 0;
    bool outside = true;
    const QChar* chars = line.constData();
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = chars[i];
        if (honourQuotes && c == QLatin1Char('"')) outside = !outside;   // the quote stays
        if (c == separator && outside) {
            if (k < fields.size() && i > start) fields[k] = line.mid(start, i - start);
            ++k;
            start = i + 1;
        }
    }
    if (k < fields.size() && line.size() > start) fields[k] = line.mid(start);
    const int count = static_cast<int>(k + 1);
    if (honourQuotes) {
        for (qsizetype i = 0; i < count && i < fields.size(); ++i) {
            QString& f = fields[i];
            if (f.startsWith(QLatin1Char('"')) && f.endsWith(QLatin1Char('"'))) f = unquoteField(f);
        }
    }
    return count;
}

namespace {

// Set on a device at its first line: the platform::TextForm its first bytes
// showed. Unset (a device read from the middle) reads as plain bytes.
constexpr char kFormProperty[] = "vltTextForm";

QString decodeLine(QByteArrayView bytes, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8: return QString::fromUtf8(bytes);
    case TextEncoding::Cp1252: return platform::DecodeCodePage(bytes);
    case TextEncoding::Outside: break;
    }
    return platform::DecodeOutsideLine(bytes);
}

// One line of UTF-16 code units; the line ends at a LF or CR unit (a CR LF
// pair is one end).
QString readUtf16Line(QIODevice& file, bool bigEndian, QByteArray* lineBytes, QByteArray* lineEnd) {
    auto unitOf = [bigEndian](const char* two) {
        const auto hi = static_cast<unsigned char>(two[bigEndian ? 0 : 1]);
        const auto lo = static_cast<unsigned char>(two[bigEndian ? 1 : 0]);
        return char16_t(hi << 8 | lo);
    };
    // A device may hand over one byte a read: a unit is taken byte by byte.
    // A lone byte at the end of the file is no unit and goes.
    auto takeUnit = [&file](char* two) { return file.getChar(&two[0]) && file.getChar(&two[1]); };
    QByteArray bytes, end;
    char two[2];
    while (takeUnit(two)) {
        const char16_t unit = unitOf(two);
        if (unit == u'\n') {
            end.append(two, 2);
            break;
        }
        if (unit == u'\r') {
            end.append(two, 2);
            char next[2];
            if (takeUnit(next)) {
                if (unitOf(next) == u'\n') {
                    end.append(next, 2);
                } else {
                    file.ungetChar(next[1]);
                    file.ungetChar(next[0]);
                }
            }
            break;
        }
        bytes.append(two, 2);
    }
    if (lineBytes) *lineBytes = bytes;
    if (lineEnd) *lineEnd = end;
    return platform::DecodeUtf16(bytes, bigEndian);
}

// The first bytes of the file, as many as the longest byte-order mark, left
// unread. A device may hand over fewer bytes a read than asked for (one at a
// time, even), so they are taken one by one and given back.
QByteArray firstBytes(QIODevice& file) {
    constexpr int kLongestMark = 3;
    QByteArray bytes;
    char c = 0;
    while (bytes.size() < kLongestMark && file.getChar(&c)) bytes.append(c);
    for (qsizetype i = bytes.size() - 1; i >= 0; --i) file.ungetChar(bytes[i]);
    return bytes;
}

// At the file's start: its form noted on the device and its byte-order
// mark passed over. Only a device that knows its place can tell its first
// line; a pipe reports position 0 throughout.
void passMarkAtStart(QIODevice& file) {
    if (file.isSequential() || file.pos() != 0) return;
    const platform::TextStart start = platform::DetectTextStart(firstBytes(file));
    file.setProperty(kFormProperty, int(start.form));
    if (start.markBytes > 0) file.skip(start.markBytes);
}

} // namespace

QString DecodeTextFile(const QByteArray& bytes, TextEncoding encoding) {
    const platform::TextStart start = platform::DetectTextStart(bytes);
    if (start.form != platform::TextForm::Bytes || encoding == TextEncoding::Outside)
        return platform::DecodeOutsideText(
            bytes, encoding == TextEncoding::Cp1252 ? platform::kOutsideCodePage : platform::kUserCodePage);
    return decodeLine(bytes, encoding);
}

bool TextLinesLeft(QIODevice& file) {
    passMarkAtStart(file);
    return !file.atEnd();
}

QString ReadTextLine(QIODevice& file, TextEncoding encoding, bool* readInCodePage, QByteArray* lineBytes,
                     QByteArray* lineEnd) {
    if (readInCodePage) *readInCodePage = false;
    passMarkAtStart(file);
    const auto form = static_cast<platform::TextForm>(file.property(kFormProperty).toInt());
    if (form == platform::TextForm::Utf16LE || form == platform::TextForm::Utf16BE)
        return readUtf16Line(file, form == platform::TextForm::Utf16BE, lineBytes, lineEnd);
    QByteArray bytes, end;
    char c = 0;
    while (file.getChar(&c)) {
        if (c == '\n') {
            end = "\n";
            break;
        }
        if (c == '\r') {
            end = "\r";
            char next = 0;
            if (file.peek(&next, 1) == 1 && next == '\n') {
                file.getChar(&next);
                end += '\n';
            }
            break;
        }
        bytes.append(c);
    }
    if (lineBytes) *lineBytes = bytes;
    if (lineEnd) *lineEnd = end;
    // After a UTF-8 mark, as without one, a line that is not UTF-8 was typed
    // in another editor: it is read in the code page, not as U+FFFD. A
    // reader that asks for UTF-8 gets the same letters as the whole file
    // read at once (DecodeTextFile): the code page of the user's language.
    const bool marked = form == platform::TextForm::Utf8Marked;
    const bool lineByLine = encoding == TextEncoding::Outside || marked;
    if ((encoding == TextEncoding::Utf8 && !marked) || (lineByLine && platform::IsValidUtf8(bytes)))
        return QString::fromUtf8(bytes);
    if (readInCodePage) *readInCodePage = true;
    return decodeLine(bytes, encoding == TextEncoding::Utf8 ? TextEncoding::Outside : encoding);
}

int ReadDelimitedLine(QIODevice& file, QStringList& fields, int mode, TextEncoding encoding) {
    return SplitDelimitedLine(ReadTextLine(file, encoding), fields, mode);
}
