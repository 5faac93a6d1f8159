#pragma once
// Help > Check for web update, and the quiet check at start-up: the update
// sites are asked for the newest version's number; only a newer one than
// this program's is offered, and Yes opens the download page in the browser
// (there is no updater: the program keeps running).
#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace internet {

// Major, minor and revision.
using VersionNumber = std::array<int, 3>;

// The version a reply offers: of its first few kilobytes, every digit and
// "." in order, and of those the last "a.b.c" at their end; empty when
// there is none.
std::optional<VersionNumber> OfferedVersion(const QByteArray& reply);
// "9.6.12" as numbers; empty when the text is not three numbers joined by ".".
std::optional<VersionNumber> ParseVersion(const QString& text);
QString VersionText(const VersionNumber& v);

// The base URLs of the two update sites (https, so the installation's
// identifier never travels in the clear). The first ends in "/vlt", the
// second is the site's root.
struct UpdateSites {
    QString first = QStringLiteral("https://www.velatra.net/vlt");
    QString second = QStringLiteral("https://velatra.net");
};
void SetUpdateSites(const UpdateSites& sites);
UpdateSites GetUpdateSites();

// The first site's query: download folder + "version.php?ID=VLTENG" + AppId
// + "&VER=" + version.
QString FirstSiteQuery(const QString& firstBase, const QString& appId, const QString& programVersion);

// interactive: from the Help menu (messages for every outcome); otherwise
// the start-up check, which speaks only about a newer version or a reply
// it cannot read. No site answering is said on the status line, and in a
// message too when interactive.
// What the check says when no update site answered; lastError is the
// download's reason for the last site asked.
QString NoUpdateSiteText(const QString& lastError);

void CheckWebVersion(bool interactive);

} // namespace internet
