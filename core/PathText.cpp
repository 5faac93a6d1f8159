/*
 * Cuts paths at their last separator as plain text without asking the disk, makes control
 * characters visible for messages, and lists one folder's files in order.
 */
#include "core/PathText.h"

#include <QDir>
#include <algorithm>

namespace {

bool isPathSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

qsizetype lastSeparator(const QString& path) {
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isPathSeparator(path[i])) return i;
    return -1;
}

} // namespace

QString DirectoryOf(const QString& path) {
    const QString trimmed = path.trimmed();
    const qsizetype at = lastSeparator(trimmed);
    // The separator stays with the folder, so this result followed by FileNameOf's gives back the
    // trimmed path: "a/b.csv" splits into "a/" and "b.csv".
    return at < 0 ? QString() : trimmed.left(at + 1);
}

QString FileNameOf(const QString& path) {
    const QString trimmed = path.trimmed();
    const qsizetype at = lastSeparator(trimmed);
    return at < 0 ? trimmed : trimmed.mid(at + 1);
}

QString ShownPath(const QString& path) {
    QString out;
    out.reserve(path.size());
    for (const QChar c : path) {
        if (c == QLatin1Char('\r')) out += QStringLiteral("<CR>");
        else if (c == QLatin1Char('\n')) out += QStringLiteral("<LF>");
        else if (c.unicode() < 32)
            out += QStringLiteral("<U+%1>").arg(QString::number(uint(c.unicode()), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        else out += c;
    }
    return out;
}

int ListFilesSorted(const QString& folder, const QString& pattern, QStringList& names,
                    bool withFolder) {
    QString base = folder;
    // The slash must be there because base is later put directly before each name.
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    QDir dir(base);
    QStringList found = dir.entryList(QStringList{pattern}, QDir::Files | QDir::Hidden, QDir::NoSort);
    if (found.isEmpty()) return 0;
    // Names differing only in letter case compare equal and keep the order the listing gave them.
    std::stable_sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    if (withFolder)
        for (QString& name : found) name.prepend(base);
    // Replaces what the caller's list held; nothing is appended.
    names = found;
    return static_cast<int>(found.size());
}
