/*
 * Finds xdg-open on the search path and starts it detached, returning no value on success and a
 * message otherwise.
 */
#include "views/TextViewer.h"

#include <QProcess>
#include <QStandardPaths>

namespace views {

std::optional<QString> OpenInTextViewer(const QString& path) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QStringLiteral("%1 was written, but no desktop viewer (xdg-open) was found to show it.").arg(path);
    // Success means only that the process started; later failures go unnoticed.
    if (!QProcess::startDetached(opener, {path}))
        return QStringLiteral("%1 was written, but %2 could not be started to show it.").arg(path, opener);
    return std::nullopt;
}

} // namespace views
