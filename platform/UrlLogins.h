#pragma once
// Addresses may carry a login ("http://user:password@host/..."): a download
// site or a proxy that asks for one. The login goes to the server, never to
// the screen: every text the program shows or logs passes through
// WithoutLogins, which drops the "user:password@" part of each address in it.
//
// Addresses come from people and from settings edited by hand, so the login
// is looked for in addresses that are not well formed too: a password
// holding "@", ":", ": ", a blank or an unescaped "/", "?" or "#"
// ("http://bob:Top/Secret@host", "https://anna:Summer@2024?x@maps.example"),
// and an address without its scheme ("bob:Top Secret@host/path", which
// libcurl reads as http). The login runs to the last "@" that a host
// follows; where a host, or a host and a port of digits, stands right after
// "//", the address has no login and every "@" after it belongs to the path,
// the query or the sentence: such an address is shown byte for byte. Where
// a text leaves it unclear how far a password runs (a login and then an "@"
// in the path), more is hidden rather than less.
#include <QString>
#include <QStringList>

namespace platform {

// The text with the login part of every address removed; other text, and
// addresses without a login, unchanged.
QString WithoutLogins(const QString& text);

// True when the text holds an address with a password ("user:password@"),
// by the rule WithoutLogins finds them: a setting holding one makes its
// settings file private.
bool HoldsLoginPassword(const QString& text);

// The text with every password of the given addresses removed wherever it
// stands, also outside any address: a library's error text may quote a
// piece of an address it could not read.
QString WithoutPasswordsOf(const QString& text, const QStringList& addresses);

// From now on every line of the program's log (qWarning and the rest) goes
// through WithoutLogins before the handler that was in place: what Qt or a
// library logs of an address is as safe as what the program shows.
void HideLoginsInTheLog();

} // namespace platform
