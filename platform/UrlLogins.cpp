#include "platform/UrlLogins.h"

#include <QUrl>
#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Characters that end an address inside a sentence: blanks, quotes and
// brackets around it.
bool endsAddress(QChar c) {
    return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('<') ||
           c == QLatin1Char('>');
}

bool isSchemeChar(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-') ||
           c == QLatin1Char('.');
}

bool endsAuthority(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#');
}

// A user name as it stands before the ":" of a login: anything but the
// signs that end a login or an address part.
bool isUserChar(QChar c) {
    return !endsAddress(c) && !endsAuthority(c) && c != QLatin1Char(':') && c != QLatin1Char('@') &&
           c != QLatin1Char('\\') && c != QLatin1Char('(') && c != QLatin1Char('[');
}

// Where a word of a sentence may begin: the start, or after a blank, a
// quote, a bracket or a list sign.
bool startsWord(const QString& text, qsizetype i) {
    if (i == 0) return true;
    const QChar before = text[i - 1];
    return endsAddress(before) || before == QLatin1Char('(') || before == QLatin1Char('[') ||
           before == QLatin1Char(',') || before == QLatin1Char(';') || before == QLatin1Char('=');
}

// One login in a text: the characters from `from` up to and with the "@" at
// `at`; `colon` is where the password begins (its ":"), or -1 without one.
struct Span {
    qsizetype from;
    qsizetype at;
    qsizetype colon;
};

qsizetype colonIn(const QString& text, qsizetype from, qsizetype at) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'), from);
    return colon >= 0 && colon < at ? colon : -1;
}

// How far a password that is not written as an address requires may run:
// to the end of its line, to ": " (where the program's messages go on from
// an address to what happened), to the next address, or to the quote that
// closes a quoted address. The login ends at the last "@" before that.
qsizetype passwordLimit(const QString& text, qsizetype from, QChar openingQuote) {
    qsizetype limit = text.size();
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || (!openingQuote.isNull() && c == openingQuote) ||
            (c == QLatin1Char(':') && i + 1 < text.size() && text[i + 1].isSpace())) {
            limit = i;
            break;
        }
        if (c == QLatin1Char(':') && text.mid(i, 3) == QLatin1String("://")) {
            qsizetype scheme = i;
            while (scheme > from && isSchemeChar(text[scheme - 1])) --scheme;
            limit = scheme;
            break;
        }
    }
    return limit;
}

// The login of the address whose "://" is at `mark`, if any.
bool schemeLogin(const QString& text, qsizetype mark, Span& span) {
    if (mark == 0 || !isSchemeChar(text[mark - 1])) return false;
    const qsizetype authority = mark + 3;
    // Well formed: the authority ends at the first "/", "?" or "#", and a
    // password may hold "@" and ":", so the host follows the LAST "@".
    qsizetype end = authority;
    while (end < text.size() && !endsAddress(text[end]) && !endsAuthority(text[end])) ++end;
    if (end > authority) {
        const qsizetype at = text.lastIndexOf(QLatin1Char('@'), end - 1);
        if (at >= authority) {
            span = {authority, at, colonIn(text, authority, at)};
            return true;
        }
    }
    // A password holding an unescaped "/", "?", "#" or blank: "user:" and
    // then anything up to an "@".
    qsizetype user = authority;
    while (user < text.size() && isUserChar(text[user])) ++user;
    if (user >= text.size() || text[user] != QLatin1Char(':')) return false;
    qsizetype scheme = mark;
    while (scheme > 0 && isSchemeChar(text[scheme - 1])) --scheme;
    const QChar quote = scheme > 0 && (text[scheme - 1] == QLatin1Char('"') || text[scheme - 1] == QLatin1Char('\''))
                            ? text[scheme - 1]
                            : QChar();
    const qsizetype limit = passwordLimit(text, user + 1, quote);
    const qsizetype at = limit > 0 ? text.lastIndexOf(QLatin1Char('@'), limit - 1) : -1;
    if (at <= user) return false;
    span = {authority, at, user};
    return true;
}

// A login at the start of a word, without a scheme ("bob:Top/Secret@host/x",
// which libcurl takes as an http address): a user name, ":", a password
// without blanks, "@" and a host.
bool schemelessLogin(const QString& text, qsizetype start, Span& span) {
    qsizetype user = start;
    while (user < text.size() && isUserChar(text[user])) ++user;
    if (user == start || user + 1 >= text.size() || text[user] != QLatin1Char(':')) return false;
    const QChar first = text[user + 1];
    // "scheme://" is the other kind; "C:\" is a Windows folder.
    if (first == QLatin1Char('/') && user + 2 < text.size() && text[user + 2] == QLatin1Char('/')) return false;
    if (first == QLatin1Char('\\')) return false;
    qsizetype end = user + 1;
    while (end < text.size() && !endsAddress(text[end])) ++end;
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at <= user || at + 1 >= end) return false;
    span = {start, at, user};
    return true;
}

// Every login in the text, in order, none overlapping another.
std::vector<Span> loginSpans(const QString& text) {
    std::vector<Span> spans;
    if (!text.contains(QLatin1Char('@'))) return spans;
    Span span{};
    for (qsizetype mark = text.indexOf(QLatin1String("://")); mark >= 0;
         mark = text.indexOf(QLatin1String("://"), mark + 3))
        if (schemeLogin(text, mark, span)) spans.push_back(span);
    for (qsizetype i = 0; i < text.size(); ++i)
        if (startsWord(text, i) && isUserChar(text[i]) && schemelessLogin(text, i, span)) spans.push_back(span);
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    std::vector<Span> kept;
    for (const Span& s : spans) {
        if (!kept.empty() && s.from <= kept.back().at) {
            // Overlapping readings of one address: hide what either hides.
            kept.back().at = std::max(kept.back().at, s.at);
            if (kept.back().colon < 0) kept.back().colon = s.colon;
            continue;
        }
        kept.push_back(s);
    }
    return kept;
}

// A password this short would match ordinary words of a message; it is
// still hidden wherever it stands inside an address.
constexpr qsizetype kShortestPasswordHiddenAlone = 4;

} // namespace

QString WithoutLogins(const QString& text) {
    const std::vector<Span> spans = loginSpans(text);
    if (spans.empty()) return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (const Span& s : spans) {
        out += QStringView(text).mid(copied, s.from - copied);
        copied = s.at + 1;
    }
    out += QStringView(text).mid(copied);
    return out;
}

bool HoldsLoginPassword(const QString& text) {
    const std::vector<Span> spans = loginSpans(text);
    return std::any_of(spans.begin(), spans.end(), [](const Span& s) { return s.colon >= 0; });
}

QString WithoutPasswordsOf(const QString& text, const QStringList& addresses) {
    QStringList secrets;
    const auto addLogin = [&](const QString& login) {
        const qsizetype colon = login.indexOf(QLatin1Char(':'));
        if (colon < 0) return;
        const QString password = login.mid(colon + 1);
        if (password.isEmpty()) return;
        secrets << login << password << QUrl::fromPercentEncoding(password.toUtf8());
    };
    for (const QString& address : addresses) {
        for (const Span& s : loginSpans(address)) addLogin(address.mid(s.from, s.at - s.from));
    }
    // The longest first: a login holds its password.
    std::sort(secrets.begin(), secrets.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString out = text;
    for (const QString& secret : secrets)
        if (secret.size() >= kShortestPasswordHiddenAlone) out.replace(secret, QStringLiteral("***"));
    return out;
}

namespace {
QtMessageHandler& handlerBefore() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

void logWithoutLogins(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString safe = WithoutLogins(message);
    if (QtMessageHandler before = handlerBefore()) before(type, context, safe);
}
} // namespace

void HideLoginsInTheLog() {
    // Installed once: a second call would make the handler its own "before".
    static const bool installed = [] {
        handlerBefore() = qInstallMessageHandler(logWithoutLogins);
        return true;
    }();
    (void)installed;
}

} // namespace platform
