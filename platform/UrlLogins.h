#pragma once
// Addresses may carry a login ("http://user:password@host/..."): a download
// site or a proxy that asks for one. The login goes to the server, never to
// the screen: every text the program shows or logs passes through
// WithoutLogins, which drops the "user:password@" part of each address in it.
#include <QString>

namespace platform {

// The text with the login part of every "scheme://user[:password]@host"
// address removed; other text, and addresses without a login, unchanged.
QString WithoutLogins(const QString& text);

} // namespace platform
