#include "core/DelimitedText.h"

#include "platform/Cp1252.h"
#include <QIODevice>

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

QString ReadTextLine(QIODevice& file, TextEncoding encoding) {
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
    return encoding == TextEncoding::Utf8 ? QString::fromUtf8(bytes) : platform::fromCp1252(bytes);
}

int ReadDelimitedLine(QIODevice& file, QStringList& fields, int mode, TextEncoding encoding) {
    return SplitDelimitedLine(ReadTextLine(file, encoding), fields, mode);
}
