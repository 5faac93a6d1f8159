#pragma once
// Addresses may carry a login ("http://user:password@host/..."): a download
// site or a proxy that asks for one. The login goes to the server, never to
// the screen: every text the program shows or logs passes through
// WithoutLogins, which drops the "user:password@" part of each address in it.
//
// Addresses come from people and from settings edited by hand, so the login
// is looked for in addresses that are not well formed too: a password
// holding "@", ":", ": ", a blank, a quote, a bracket or an unescaped "/",
// "?" or "#" ("http://bob:Top/Secret@host", "http://bob:"pw"@host",
// "https://anna:Summer@2024?x@maps.example"), an address without its scheme
// ("bob:Top Secret@host/path", which libcurl reads as http), and a login
// with no host after its "@". The password runs to the first "@" that a
// host follows, so an "@" in the path after it stays ("tiles@2x"); where
// that host is a single word a password could hold ("P@ssw0rd#1@host.org"),
// to a later "@" before a surer host. Where a host, or a host and a port
// of digits, stands right after "//", the address has no login and every
// "@" after it belongs to the path, the query or the sentence: such an
// address is shown byte for byte, and so are mail addresses ("mailto:").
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
