#pragma once
// The internet options: the proxy, the FTP mode, the web update check and,
// for the SRTM and land-cover tiles and every imagery source, a download
// mode and a local folder; and the mirror list internet.dat that offers the
// SRTM and land-cover download sites.
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace internet {

// One download site of internet.dat.
struct MirrorSite {
    QString name;   // shown in the site list
    QString url;    // base URL, blanks removed
};

// The sites of internet.dat by kind, in file order.
struct MirrorLists {
    std::vector<MirrorSite> srtm;   // kind "srtm"
    std::vector<MirrorSite> land;   // kind "land"
};

// Reads the mirror list: "kind,name,url" per line, fields may be quoted.
// Lines with fewer than three fields, another kind or an empty URL are left
// out; a missing file gives empty lists.
MirrorLists ReadMirrorList(const QString& path);

// The pages of the options dialog, in the order of its list.
namespace OptionsPage {
inline constexpr int Proxy = 0;
inline constexpr int WebUpdate = 1;
inline constexpr int Srtm = 2;
inline constexpr int LandCover = 3;
inline constexpr int FirstImagery = 4;   // Landsat; then the other imagery sources in ImagerySource order
inline constexpr int Count = 11;
} // namespace OptionsPage

// What the dialog edits: a copy of the settings, stored only by OK.
struct InternetOptions {
    bool useProxy = false;
    QString proxyHost;       // the host, with its scheme when one was given ("http://proxy.lan")
    QString proxyPort;
    QString proxyUser;       // the proxy's login; empty: none
    QString proxyPassword;
    bool passiveFtp = true;
    bool directFtp = true;
    bool checkAtStart = false;
    bool checkSite1 = true;
    bool checkSite2 = true;
    // Download mode (0..2) and local folder of pages 2..10; pages 0 and 1
    // have none.
    std::array<int, OptionsPage::Count> mode{};
    std::array<QString, OptionsPage::Count> folder;
    QString srtmUrl;   // SRTMinternetPath
    QString landUrl;   // LCVinternetPath
};

// The proxy setting in its parts. `Proxyname` is "host:port" and may carry
// a scheme and a login: "http://user:password@host:port". A proxy has no
// path: everything before the last "@" is its login, the user name up to
// its first ":", the password after it, whatever signs it holds, their
// escapes decoded once. The port follows the last ":" after the login. In the stored text the login is
// percent-encoded where it holds ":", "@", "/" or "%", as an address must
// write it: a password box's "p%41ss" is stored "p%2541ss" and reaches the
// proxy as typed.
struct ProxyParts {
    QString scheme;     // "http://", or empty
    QString user;
    QString password;
    QString host;
    QString port;       // as written, not checked
};
ProxyParts SplitProxySetting(const QString& proxyname);
// Where the text after a proxy's scheme begins: after "scheme://" when the
// text begins with a scheme's name; 0 otherwise ("bob:pa://ss@proxy:3128"
// holds a password with "://", no scheme).
qsizetype ProxySchemeEnd(const QString& text);
QString ProxySettingText(const ProxyParts& parts);

// The options as they stand in the settings.
InternetOptions CurrentInternetOptions();

// ProxyFlag after OK: bit 0 passive FTP, bit 1 direct FTP; clearing a bit
// also clears the bits from 7 up, which mean nothing.
int ProxyFlagFor(int oldFlag, bool passiveFtp, bool directFtp);

inline constexpr int kMaxPort = 65535;

// The proxy port of a text: a whole number from 1 to kMaxPort, the whole
// text (ParseFileNumber), else none.
std::optional<int> ProxyPortNumber(const QString& text);

// Why the proxy cannot be used ("" when it can or is not used): an empty
// host, or a port that is not a number from 1 to 65535.
QString ProxyProblem(const InternetOptions& options);

// Stores the options in memory and in the settings (in a fixed key order)
// and closes the internet session, so the next download takes the new proxy.
// A proxy with a password makes the settings file readable by its owner
// only: the setting keeps its plain form, which the download layer reads.
void StoreInternetOptions(const InternetOptions& options);

// The page the dialog shows when it opens: the one last chosen in this run.
int& InternetOptionsPage();

} // namespace internet
