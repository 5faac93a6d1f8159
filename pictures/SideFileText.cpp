#include "pictures/SideFileText.h"

#include "core/DelimitedText.h"
#include "platform/Cp1252.h"
#include "platform/NativeNames.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <QStringList>

namespace pictures {

QString PictureExtension(const QString& path) {
    if (path.size() >= 4 && path.at(path.size() - 4) == QLatin1Char('.')) return path.right(3);
    return path.right(4);
}

QString SideFilePath(const QString& picturePath, const QString& extension) {
    const QString ext = PictureExtension(picturePath);
    QString base = picturePath.left(picturePath.size() - ext.size());
    // A picture without a dot in its last four characters (e.g. "Picture12")
    // still gets a dot before the side file's extension.
    if (!base.endsWith(QLatin1Char('.'))) base = picturePath + QLatin1Char('.');
    return base + extension;
}

QString WriteFormNumber(float value) {
    // The fewest significant digits (at most 7) that read back as the same
    // single-precision value.
    const double v = value;
    int digits = 1;
    for (; digits < 7; ++digits) {
        if (static_cast<float>(QString::number(v, 'g', digits).toDouble()) == value) break;
    }
    QString text = QString::number(v, 'g', digits);
    // Few digits must not push a number such as 30 into exponent form: the
    // exponent is kept only where seven digits would show one too.
    if (text.contains(QLatin1Char('e')) && !QString::number(v, 'g', 7).contains(QLatin1Char('e'))) {
        const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
        text = QString::number(v, 'f', std::max(0, digits - 1 - exponent));
    }
    // Exponent in the program's usual form: 1E-05, 1.234568E+07.
    return text.toUpper();
}

QString PrintFormNumber(float value) {
    const QString text = WriteFormNumber(value);
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char(' ') + text;
}

void SideFileReader::skipLineEnd() {
    if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\r')) ++m_pos;
    if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\n')) ++m_pos;
    ++m_line;
}

std::optional<QString> SideFileReader::readLine() {
    if (atEnd()) return std::nullopt;
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char('\r') &&
           m_text.at(m_pos) != QLatin1Char('\n'))
        ++m_pos;
    QString line = m_text.mid(start, m_pos - start);
    skipLineEnd();
    return line;
}

std::optional<QString> SideFileReader::readItem() {
    auto isBlank = [this] {
        return m_pos < m_text.size() &&
               (m_text.at(m_pos) == QLatin1Char(' ') || m_text.at(m_pos) == QLatin1Char('\t'));
    };
    auto atLineEnd = [this] {
        return m_pos >= m_text.size() || m_text.at(m_pos) == QLatin1Char('\r') ||
               m_text.at(m_pos) == QLatin1Char('\n');
    };
    while (isBlank()) ++m_pos;
    if (atEnd()) return std::nullopt;
    QString item;
    if (m_text.at(m_pos) == QLatin1Char('"')) {
        ++m_pos;
        // A doubled quote inside the item is one quote of the text (the .dat
        // writes folders that contain one so); a single one closes the item.
        for (;;) {
            const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_pos);
            const qsizetype end = close < 0 ? m_text.size() : close;
            item += QStringView(m_text).mid(m_pos, end - m_pos);
            m_pos = close < 0 ? end : end + 1;
            if (close < 0 || m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('"')) break;
            item += QLatin1Char('"');
            ++m_pos;
        }
        // Whatever follows the closing quote up to the delimiter is dropped.
        while (!atLineEnd() && m_text.at(m_pos) != QLatin1Char(',')) ++m_pos;
    } else {
        const qsizetype start = m_pos;
        while (!atLineEnd() && m_text.at(m_pos) != QLatin1Char(',')) ++m_pos;
        item = m_text.mid(start, m_pos - start).trimmed();
    }
    if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(',')) ++m_pos;
    else if (!atEnd()) skipLineEnd();
    return item;
}

std::optional<double> SideFileReader::readNumber() {
    const std::optional<QString> item = readItem();
    if (!item) return std::nullopt;
    const QString text = item->trimmed();
    if (text.isEmpty()) return 0.0;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok) return std::nullopt;
    return value;
}

QString DecodeSideFile(const QByteArray& bytes) { return DecodeTextFile(bytes); }

QByteArray SideFilePathLine(const QString& path, bool quoted) {
    const QString trimmed = path.trimmed();
    QByteArray bytes;
    if (QDir::isAbsolutePath(trimmed) && platform::IsInAliasFolder(trimmed)) {
        bytes = platform::NativePath(trimmed);
        bytes.replace('\r', ' ').replace('\n', ' ');
    } else {
        QString line = path;
        line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        bytes = platform::toCp1252(line);
    }
    if (!quoted) return bytes;
    return '"' + bytes.replace('"', "\"\"") + '"';
}

QByteArray EncodeSideFileLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += platform::toCp1252(line);
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace pictures
