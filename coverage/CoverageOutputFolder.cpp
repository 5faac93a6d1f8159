/*
 * Anchors the network's relative output names in the program folder.
 */
#include "coverage/CoverageOutputFolder.h"

#include "core/PathText.h"
#include "network/NetworkModel.h"
#include "platform/ProgramFolder.h"

#include <QDir>

namespace coverage {

QString CoverageOutputPath(const QString& name) {
    const QString trimmed = name.trimmed();
    // An empty name stays empty instead of becoming the program folder's own path.
    if (trimmed.isEmpty() || QDir::isAbsolutePath(trimmed)) return trimmed;
    return QDir::cleanPath(QDir(platform::ProgramFolder()).filePath(trimmed));
}

QString CoverageOutputFolder() {
    QString folder = DirectoryOf(CoverageOutputPath(network::state().CovFile));
    if (folder.isEmpty()) folder = platform::ProgramFolder();
    // A root such as "C:/" already ends in a slash and gets no second one.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

} // namespace coverage
