#include "platform/UrlLogins.h"

namespace platform {

namespace {

// Characters that end an address inside a sentence: blanks, quotes and
// brackets around it. A password may hold anything else, "@" and ":"
// included, so the host is what follows the LAST "@" before the end.
bool endsAddress(QChar c) {
    return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('<') ||
           c == QLatin1Char('>');
}

bool isSchemeChar(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-') ||
           c == QLatin1Char('.');
}

} // namespace

QString WithoutLogins(const QString& text) {
    const QLatin1String mark("://");
    qsizetype from = text.indexOf(mark);
    if (from < 0) return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    while (from >= 0) {
        // Only "scheme://" counts: a scheme is letters and a few signs.
        const bool hasScheme = from > 0 && isSchemeChar(text[from - 1]);
        const qsizetype authority = from + mark.size();
        // The authority ends at the first "/", "?" or "#" (a password holding
        // one of these is written percent-encoded in an address) or at the
        // end of the address.
        qsizetype end = authority;
        while (end < text.size() && !endsAddress(text[end]) && text[end] != QLatin1Char('/') &&
               text[end] != QLatin1Char('?') && text[end] != QLatin1Char('#'))
            ++end;
        const qsizetype at = text.lastIndexOf(QLatin1Char('@'), end - 1);
        if (hasScheme && at >= authority) {
            out += QStringView(text).mid(copied, authority - copied);
            copied = at + 1;
        }
        from = text.indexOf(mark, end);
    }
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace platform
