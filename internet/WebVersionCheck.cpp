#include "internet/WebVersionCheck.h"

#include "core/ArgText.h"
#include "core/Language.h"
#include "core/ProgramSettings.h"
#include "core/StartupState.h"
#include "core/TaskControl.h"
#include "core/TempFiles.h"
#include "core/UserMessages.h"
#include "internet/DownloadEngine.h"
#include "platform/OpenForReading.h"

#include <QDesktopServices>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace internet {
namespace {

constexpr qint64 kReplyLimit_bytes = 16 * 1024;   // a version reply is a line; a page is read no further
constexpr char kEditionCode[] = "ENG";

UpdateSites& sites() {
    static UpdateSites s;
    return s;
}

QString downloadFolder(const QString& base) { return base + QStringLiteral("/download/"); }

} // namespace

std::optional<VersionNumber> ParseVersion(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,6})\\.(\\d{1,6})\\.(\\d{1,6})$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    return VersionNumber{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

QString VersionText(const VersionNumber& v) {
    return QStringLiteral("%1.%2.%3").arg(ArgText(v[0]), ArgText(v[1]), ArgText(v[2]));
}

std::optional<VersionNumber> OfferedVersion(const QByteArray& reply) {
    QString kept;
    for (char c : reply.left(kReplyLimit_bytes))
        if ((c >= '0' && c <= '9') || c == '.') kept += QLatin1Char(c);
    static const QRegularExpression tail(QStringLiteral("(\\d{1,6})\\.(\\d{1,6})\\.(\\d{1,6})$"));
    const auto m = tail.match(kept);
    if (!m.hasMatch()) return std::nullopt;
    return VersionNumber{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

QString NoUpdateSiteText(const QString& lastError) {
    const QString text = QStringLiteral("Version not checked: no update site could be reached");
    return lastError.isEmpty() ? text : text + QStringLiteral(" (") + lastError + QLatin1Char(')');
}

void SetUpdateSites(const UpdateSites& s) { sites() = s; }
UpdateSites GetUpdateSites() { return sites(); }

QString FirstSiteQuery(const QString& firstBase, const QString& appId, const QString& programVersion) {
    return downloadFolder(firstBase) + QStringLiteral("version.php?ID=VLT") + QLatin1String(kEditionCode) +
           QString::fromLatin1(QUrl::toPercentEncoding(appId)) + QStringLiteral("&VER=") + programVersion;
}

void CheckWebVersion(bool interactive) {
    const ImagerySettings& imagery = programSettings().imagery;
    if (!imagery.WWWsite1 && !imagery.WWWsite2) {
        if (interactive) ShowMessage(QStringLiteral("No site defined in Internet options"), MsgStyle::Exclamation);
        EndTask();
        return;
    }
    const QString programVersion = ProgramVersion();
    const QString temp = TempFileName(QStringLiteral("html"));
    QString answered;
    // The first site only when its box is ticked.
    if (imagery.WWWsite1 &&
        DownloadFile(FirstSiteQuery(sites().first, startupState().AppId, programVersion), temp,
                     QStringLiteral("Version"), false, true, false) == DownloadResult::Done)
        answered = downloadFolder(sites().first);
    if (answered.isEmpty() && imagery.WWWsite2 &&
        DownloadFile(downloadFolder(sites().second) + QStringLiteral("version.html"), temp, QStringLiteral("Version"),
                     false, true, false) == DownloadResult::Done)
        answered = downloadFolder(sites().second);
    QByteArray reply;
    if (!answered.isEmpty()) {
        QFile file;
        if (platform::OpenForReading(temp, file).isEmpty()) reply = file.read(kReplyLimit_bytes);
    }
    // The reply is named as the version page, never as the temporary file it arrived in.
    const QString downloadError =
        answered.isEmpty() ? NameTempFileAs(LastDownloadError(), temp, QStringLiteral("version page")) : QString();
    QFile::remove(temp);
    EndTask();
    if (answered.isEmpty()) {
        // The download's own note lasts a second and the task's end covers
        // it: without this the check looked as if it had found nothing new.
        const QString text = NoUpdateSiteText(downloadError);
        SetStatusText(text);
        if (interactive) ShowMessage(text, MsgStyle::Exclamation);
        return;
    }

    const auto offered = OfferedVersion(reply);
    const auto own = ParseVersion(programVersion);
    if (!offered || !own) {
        ShowMessage(QStringLiteral("Unable to check version!"), MsgStyle::OkCancel);
        return;
    }
    if (*offered > *own) {
        const int answer = ShowMessage(QStringLiteral("New version ") + VersionText(*offered) +
                                           QStringLiteral(" is available. Get new version ?"),
                                       MsgStyle::Information | MsgStyle::YesNo);
        if (answer == MsgResult::Yes) QDesktopServices::openUrl(QUrl(answered + QStringLiteral("download.html")));
        return;
    }
    if (interactive)
        ShowMessage(QStringLiteral("Actual version ") + programVersion + QStringLiteral(" is up-to-date"),
                    MsgStyle::Information);
}

} // namespace internet
