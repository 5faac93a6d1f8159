#include "internet/InternetOptions.h"

#include "core/DelimitedText.h"
#include "core/NumberText.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "internet/DownloadEngine.h"
#include "platform/OpenForReading.h"
#include "platform/UrlLogins.h"

#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace internet {

namespace {

constexpr int kDefaultTileMode = 1;        // SRTM and land-cover tiles: keep a local copy
constexpr int kPassiveFtpBit = 1;
constexpr int kDirectFtpBit = 2;
constexpr int kKeepPassiveMask = 126;      // bits 1..6: clears passive FTP and bits 7 and up
constexpr int kKeepDirectMask = 125;       // bits 0, 2..6

int clampMode(int mode) { return std::clamp(mode, 0, 2); }

QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

std::size_t imageryIndex(int page) { return std::size_t(page - OptionsPage::FirstImagery); }

} // namespace

MirrorLists ReadMirrorList(const QString& path) {
    MirrorLists lists;
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) return lists;
    QStringList fields;
    while (TextLinesLeft(file)) {
        fields = QStringList(3);
        const int count = ReadDelimitedLine(file, fields, kDelimComma);
        if (count < 3) continue;
        const QString url = fields[2].trimmed();
        if (url.isEmpty()) continue;
        if (fields[0] == QLatin1String("srtm"))
            lists.srtm.push_back({fields[1], url});
        else if (fields[0] == QLatin1String("land"))
            lists.land.push_back({fields[1], url});
    }
    return lists;
}

InternetOptions CurrentInternetOptions() {
    const ProgramSettings& p = programSettings();
    InternetOptions o;
    const QString proxy = p.imagery.Proxyname;
    o.useProxy = !proxy.isEmpty();
    const ProxyParts parts = SplitProxySetting(proxy);
    // A setting without a port ("justahost") shows empty boxes: the user
    // sees that the proxy is incomplete.
    if (proxy.contains(QLatin1Char(':'))) {
        o.proxyHost = parts.scheme + parts.host;
        o.proxyUser = parts.user;
        o.proxyPassword = parts.password;
        // A port edited by hand that is no port is none.
        if (const std::optional<int> port = ProxyPortNumber(parts.port)) o.proxyPort = QString::number(*port);
    }
    o.passiveFtp = p.imagery.ProxyFlag & kPassiveFtpBit;
    o.directFtp = p.imagery.ProxyFlag & kDirectFtpBit;
    o.checkAtStart = p.imagery.WWWstart;
    o.checkSite1 = p.imagery.WWWsite1;
    o.checkSite2 = p.imagery.WWWsite2;

    // The SRTM reader takes its keys from the settings whenever it runs.
    o.mode[OptionsPage::Srtm] = clampMode(ReadSettingInt(QStringLiteral("SRTMinternet"), kDefaultTileMode));
    o.folder[OptionsPage::Srtm] = ReadSetting(QStringLiteral("SRTMlocalPath"), QString());
    o.srtmUrl = ReadSetting(QStringLiteral("SRTMinternetPath"), QString());
    o.mode[OptionsPage::LandCover] = clampMode(p.landCover.LCVinternet);
    o.folder[OptionsPage::LandCover] = p.landCover.LCVlocalPath;
    o.landUrl = p.landCover.LCVinternetPath;
    for (int page = OptionsPage::FirstImagery; page < OptionsPage::Count; ++page) {
        o.mode[std::size_t(page)] = clampMode(p.imagery.saveMode[imageryIndex(page)]);
        o.folder[std::size_t(page)] = p.imagery.cachePath[imageryIndex(page)];
    }
    return o;
}

qsizetype ProxySchemeEnd(const QString& text) {
    const qsizetype mark = text.indexOf(QLatin1String("://"));
    if (mark <= 0 || !text[0].isLetter()) return 0;
    for (qsizetype i = 0; i < mark; ++i) {
        const QChar c = text[i];
        const bool schemeChar = (c.isLetterOrNumber() && c.unicode() < 0x80) || c == QLatin1Char('+') ||
                                c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!schemeChar) return 0;
    }
    return mark + 3;
}

ProxyParts SplitProxySetting(const QString& proxyname) {
    ProxyParts parts;
    QString rest = proxyname.trimmed();
    if (const qsizetype after = ProxySchemeEnd(rest); after > 0) {
        parts.scheme = rest.left(after);
        rest = rest.mid(after);
    }
    // A proxy is a server and its port, no path: everything before the last
    // "@" is its login, whatever signs the password holds. The user name
    // runs to the first ":"; escapes are decoded once.
    if (const qsizetype at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString login = rest.left(at);
        const qsizetype colon = login.indexOf(QLatin1Char(':'));
        parts.user = QString::fromUtf8(platform::PercentDecoded(colon < 0 ? login : login.left(colon)));
        if (colon >= 0) parts.password = QString::fromUtf8(platform::PercentDecoded(login.mid(colon + 1)));
        rest = rest.mid(at + 1);
    }
    while (rest.endsWith(QLatin1Char('/'))) rest.chop(1);
    // "[::1]:3128": the port follows the bracket.
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && colon > rest.lastIndexOf(QLatin1Char(']'))) {
        parts.host = rest.left(colon);
        parts.port = rest.mid(colon + 1);
    } else {
        parts.host = rest;
    }
    return parts;
}

QString ProxySettingText(const ProxyParts& parts) {
    // What would end the login early, or be read as an escape, is escaped.
    const QByteArray keep = "!$&'()*+,;=-._~";
    QString text = parts.scheme;
    if (!parts.user.isEmpty() || !parts.password.isEmpty()) {
        text += QString::fromLatin1(QUrl::toPercentEncoding(parts.user, keep));
        if (!parts.password.isEmpty())
            text += QLatin1Char(':') + QString::fromLatin1(QUrl::toPercentEncoding(parts.password, keep));
        text += QLatin1Char('@');
    }
    return text + parts.host + QLatin1Char(':') + parts.port;
}

std::optional<int> ProxyPortNumber(const QString& text) {
    const std::optional<double> port = ParseFileNumber(text);
    if (!port || *port != std::nearbyint(*port) || *port < 1 || *port > kMaxPort) return std::nullopt;
    return int(*port);
}

int ProxyFlagFor(int oldFlag, bool passiveFtp, bool directFtp) {
    int flag = passiveFtp ? (oldFlag | kPassiveFtpBit) : (oldFlag & kKeepPassiveMask);
    flag = directFtp ? (flag | kDirectFtpBit) : (flag & kKeepDirectMask);
    return flag;
}

QString ProxyProblem(const InternetOptions& o) {
    if (!o.useProxy) return {};
    if (o.proxyHost.trimmed().isEmpty()) return QStringLiteral("Enter the proxy name, or untick \"Use proxy\".");
    if (!ProxyPortNumber(o.proxyPort))
        return QStringLiteral("The proxy port must be a number from 1 to 65535.");
    return {};
}

void StoreInternetOptions(const InternetOptions& o) {
    ProgramSettings& p = programSettings();
    ImagerySettings& imagery = p.imagery;
    // The login comes from the user and password boxes, unless one was
    // typed into the name box ("club:s3cret@proxy.lan"): the dialog never
    // shows one there, so it is the newer.
    ProxyParts parts = SplitProxySetting(o.proxyHost.trimmed() + QLatin1Char(':'));
    if (!o.proxyHost.contains(QLatin1Char('@'))) {
        parts.user = o.proxyUser;
        parts.password = o.proxyPassword;
    }
    parts.port = o.proxyPort.trimmed();
    imagery.Proxyname = o.useProxy ? ProxySettingText(parts) : QString();
    CloseInternet();
    imagery.ProxyFlag = std::int16_t(ProxyFlagFor(imagery.ProxyFlag, o.passiveFtp, o.directFtp));

    for (int page = OptionsPage::FirstImagery; page < OptionsPage::Count; ++page) {
        imagery.saveMode[imageryIndex(page)] = std::int16_t(clampMode(o.mode[std::size_t(page)]));
        imagery.cachePath[imageryIndex(page)] = o.folder[std::size_t(page)];
    }
    p.landCover.LCVinternet = std::int16_t(clampMode(o.mode[OptionsPage::LandCover]));
    p.landCover.LCVlocalPath = o.folder[OptionsPage::LandCover];
    p.landCover.LCVinternetPath = o.landUrl;
    imagery.WWWstart = o.checkAtStart;
    imagery.WWWsite1 = o.checkSite1;
    imagery.WWWsite2 = o.checkSite2;

    for (int page = OptionsPage::FirstImagery; page < OptionsPage::Count; ++page) {
        const QString name = QString::fromLatin1(kImagerySourceNames[imageryIndex(page)]);
        WriteSetting(name + QStringLiteral("Path"), imagery.cachePath[imageryIndex(page)]);
        WriteSetting(name + QStringLiteral("Save"), QString::number(imagery.saveMode[imageryIndex(page)]));
    }
    WriteSetting(QStringLiteral("SRTMinternetPath"), o.srtmUrl);
    WriteSetting(QStringLiteral("SRTMlocalPath"), o.folder[OptionsPage::Srtm]);
    WriteSetting(QStringLiteral("SRTMinternet"), QString::number(clampMode(o.mode[OptionsPage::Srtm])));
    WriteSetting(QStringLiteral("LCVinternetPath"), p.landCover.LCVinternetPath);
    WriteSetting(QStringLiteral("LCVlocalPath"), p.landCover.LCVlocalPath);
    WriteSetting(QStringLiteral("LCVinternet"), QString::number(p.landCover.LCVinternet));
    WriteSetting(QStringLiteral("WWWsite1"), boolText(imagery.WWWsite1));
    WriteSetting(QStringLiteral("WWWsite2"), boolText(imagery.WWWsite2));
    WriteSetting(QStringLiteral("WWWstart"), boolText(imagery.WWWstart));
    WriteSetting(QStringLiteral("Proxyname"), imagery.Proxyname);
    WriteSetting(QStringLiteral("ProxyFlag"), QString::number(imagery.ProxyFlag));
    // There is no keyring to hold the password: the file is kept from other users.
    if (o.useProxy && !parts.password.isEmpty()) KeepSettingsPrivate();
}

int& InternetOptionsPage() {
    static int page = 0;
    return page;
}

} // namespace internet
