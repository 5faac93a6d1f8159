#include "coverage/CoverageLog.h"

#include "core/CodePage.h"
#include "core/Language.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFileWrite.h"
#include "platform/UrlLogins.h"

#include <QFile>

namespace coverage {

void WriteCoverageLog(const QString& text) { WriteCoverageLog(text, QDateTime::currentDateTime()); }

void WriteCoverageLog(const QString& text, const QDateTime& when) {
    const QString path = platform::ProgramFile(QString::fromLatin1(kCoverageLogFileName));
    // The entries so far are written again with the new one: a log that
    // exists but cannot be read would otherwise be replaced by one entry.
    QByteArray bytes;
    QFile old(path);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly)) return;
        bytes = old.readAll();
        if (old.error() != QFileDevice::NoError) return;
    }
    const QString stamp = ProductTitle() + QLatin1Char(' ') + when.toString(QStringLiteral("MM-dd-yyyy")) +
                          QLatin1Char(' ') + when.toString(QStringLiteral("HH:mm:ss"));
    // A download's address may be logged; its login never is.
    bytes += WideToCodePage(stamp + QStringLiteral("\r\n") + platform::WithoutLogins(text) + QStringLiteral("\r\n"));
    platform::WriteFileSafely(path, bytes);
}

} // namespace coverage
