#include "core/DelimitedText.h"

#include "platform/Cp1252.h"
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
    qsizetype k = 0;
    bool outside = true;
    for (const QChar c : line) {
        if (honourQuotes && c == QLatin1Char('"')) outside = !outside;   // the quote stays
        if (c == separator && outside) {
            ++k;
            continue;
        }
        if (k < fields.size()) fields[k] += c;
    }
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

const QByteArray& utf8Mark() {
    static const QByteArray mark("\xEF\xBB\xBF");
    return mark;
}

// Set on a device whose first line began with the byte-order mark.
constexpr char kUtf8Property[] = "vltUtf8ByteOrderMark";

QString decodeLine(const QByteArray& bytes, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? QString::fromUtf8(bytes) : platform::fromCp1252(bytes);
}

} // namespace

QString DecodeTextFile(const QByteArray& bytes, TextEncoding encoding) {
    if (bytes.startsWith(utf8Mark())) return QString::fromUtf8(bytes.mid(utf8Mark().size()));
    return decodeLine(bytes, encoding);
}

QString ReadTextLine(QIODevice& file, TextEncoding encoding) {
    // Only a device that knows its place can tell its first line; a pipe
    // reports position 0 throughout.
    if (!file.isSequential() && file.pos() == 0) {
        const bool marked = file.peek(3) == utf8Mark();
        file.setProperty(kUtf8Property, marked);
        if (marked) file.skip(3);
    }
    if (file.property(kUtf8Property).toBool()) encoding = TextEncoding::Utf8;
    QByteArray bytes;
    char c = 0;
    while (file.getChar(&c)) {
        if (c == '\n') break;
        if (c == '\r') {
            char next = 0;
            if (file.peek(&next, 1) == 1 && next == '\n') file.getChar(&next);
            break;
        }
        bytes.append(c);
    }
    return decodeLine(bytes, encoding);
}

int ReadDelimitedLine(QIODevice& file, QStringList& fields, int mode, TextEncoding encoding) {
    return SplitDelimitedLine(ReadTextLine(file, encoding), fields, mode);
}
