#include "network/NameText.h"

#include "platform/Cp1252.h"

#include <QStringList>

namespace network {

QString OneLineName(const QString& text, bool* changed) {
    QString out;
    out.reserve(text.size());
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() >= 32 && c.unicode() != 127) {
            out += c;
            continue;
        }
        any = true;
        // CR LF is one line break, so one space.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        out += QLatin1Char(' ');
    }
    if (changed) *changed = any;
    return out;
}

QString CharactersOutsideCodePage(const QString& text) {
    QString missing;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond the first plane takes two UTF-16 units.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length - 1;
        if (!platform::isCp1252(character) && !missing.contains(character)) missing += character;
    }
    return missing;
}

QString QuotedCharacters(const QString& characters) {
    QStringList quoted;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const qsizetype length = characters[i].isHighSurrogate() && i + 1 < characters.size() ? 2 : 1;
        quoted << QLatin1Char('"') + characters.mid(i, length) + QLatin1Char('"');
        i += length - 1;
    }
    return quoted.join(QStringLiteral(", "));
}

} // namespace network
