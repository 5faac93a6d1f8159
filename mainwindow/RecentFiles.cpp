#include "mainwindow/RecentFiles.h"

#include "core/Language.h"
#include "core/PathText.h"
#include "core/SettingReadings.h"
#include "core/Settings.h"

#include <QFileInfo>

#include <algorithm>

namespace mainwindow {

namespace {

QString previousKey(int i) { return QStringLiteral("Previous") + QString::number(i); }

// "Club.net" and "club.net" are two files here.
bool sameEntry(const QString& a, const QString& b) {
    return FileNameOf(a) == FileNameOf(b);
}

} // namespace

RecentFiles& RecentFiles::instance() {
    static RecentFiles files;
    return files;
}

QString RecentFiles::entry(int i) const {
    return i >= 0 && i < kRecentFileCount ? m_entries[i] : QString();
}

void RecentFiles::update(QString& path) {
    path = path.trimmed();
    // The first entry of the same file name is overwritten by the ones above
    // it moving down; with none, the last entry drops out.
    int freed = kRecentFileCount - 1;
    for (int i = 0; i < kRecentFileCount; ++i) {
        if (sameEntry(m_entries[i], path)) {
            freed = i;
            break;
        }
    }
    for (int i = freed; i > 0; --i) m_entries[i] = m_entries[i - 1];
    m_entries[0] = path;
    emit changed();
}

void RecentFiles::clear() {
    m_entries.fill(QString());
    emit changed();
}

QStringList RecentFiles::loadFromSettings(QList<FoundElsewhere>* elsewhere) {
    QStringList gone;
    QList<FoundElsewhere> found;
    for (int i = kRecentFileCount - 1; i >= 0; --i) {
        const QString key = previousKey(i);
        QString path = ReadSetting(key, QString());
        if (path.trimmed().isEmpty()) continue;
        if (QFileInfo(path.trimmed()).isFile()) {
            update(path);
        } else if (const std::optional<SettingReading> other = SettingFileUnderOtherSettings(key)) {
            // Its name was read by a guessed code page, and the regional
            // settings of another one find the file: it stays for them.
            update(path);
            found.prepend({path, other->codePage, other->value.trimmed()});
        } else {
            gone.prepend(path.trimmed());
        }
    }
    // An entry of the same file name as one above it gave way to it (the
    // list holds each file name once): only those the menu holds stay.
    found.removeIf([this](const FoundElsewhere& entry) {
        return std::find(m_entries.cbegin(), m_entries.cend(), entry.path) == m_entries.cend();
    });
    if (elsewhere) *elsewhere = found;
    return gone;
}

void RecentFiles::saveToSettings() const {
    for (int i = 0; i < kRecentFileCount; ++i) WriteSetting(previousKey(i), m_entries[i]);
}

void UpdateMruList(QString& path) { RecentFiles::instance().update(path); }

QString MruMenuCaption(int i, const QString& entry) {
    if (entry.isEmpty()) return QString();
    QString name = FileNameOf(entry);
    name.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QLatin1Char('&') + QString::number(i + 1) + QLatin1Char(' ') + name;
}

QString NetworkWindowCaption(const QString& projectFile) {
    const QString name = FileNameOf(projectFile);
    if (name.isEmpty()) return ProductTitle();
    return name + QStringLiteral(" - ") + ProductTitle();
}

} // namespace mainwindow
