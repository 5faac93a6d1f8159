#include "coverage/CoverageLog.h"

#include "core/CodePage.h"
#include "core/Language.h"
#include "platform/OpenForReading.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFileWrite.h"
#include "platform/UrlLogins.h"

#include <QFile>
#include <QFileInfo>

namespace coverage {
namespace {

// A line or two per coverage: a log this large was not written by the
// program, and is not taken into memory.
constexpr qint64 kMaxCoverageLog_bytes = 256 << 20;

} // namespace

void WriteCoverageLog(const QString& text) { WriteCoverageLog(text, QDateTime::currentDateTime()); }

void WriteCoverageLog(const QString& text, const QDateTime& when) {
    const QString path = platform::ProgramFile(QString::fromLatin1(kCoverageLogFileName));
    // The entries so far are written again with the new one: a log that
    // exists but cannot be read would otherwise be replaced by one entry.
    QByteArray bytes;
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        if (!platform::ReadWholeFile(path, kMaxCoverageLog_bytes, bytes).isEmpty()) return;
    }
    const QString stamp = ProductTitle() + QLatin1Char(' ') + when.toString(QStringLiteral("MM-dd-yyyy")) +
                          QLatin1Char(' ') + when.toString(QStringLiteral("HH:mm:ss"));
    // A download's address may be logged; its login never is.
    bytes += WideToCodePage(stamp + QStringLiteral("\r\n") + platform::WithoutLogins(text) + QStringLiteral("\r\n"));
    platform::WriteFileSafely(path, bytes);
}

} // namespace coverage
