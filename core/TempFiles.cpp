#include "core/TempFiles.h"

#include <QDir>
#include <QTemporaryFile>

QString TempPath() {
    QString path = QDir::tempPath();
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

QString TempFileName(const QString& extension) {
    QTemporaryFile file(TempPath() + QLatin1String("vltmpXXXXXXXXXX.") + extension);
    file.setAutoRemove(false);
    if (!file.open()) return QString();   // created with O_EXCL and mode 0600
    return file.fileName();
}

QString NameTempFileAs(const QString& message, const QString& tempPath, const QString& shownName) {
    if (tempPath.isEmpty()) return message;
    QString out = message;
    out.replace(tempPath, shownName);
    const qsizetype slash = tempPath.lastIndexOf(QLatin1Char('/'));
    const QString bareName = tempPath.mid(slash + 1);
    if (!bareName.isEmpty()) out.replace(bareName, shownName);
    return out;
}
