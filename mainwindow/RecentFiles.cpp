#include "mainwindow/RecentFiles.h"

#include "core/Language.h"
#include "core/PathText.h"
#include "core/SettingReadings.h"
#include "core/Settings.h"
#include "platform/NativeNames.h"

#include <QFileInfo>

#include <algorithm>

namespace mainwindow {

namespace {

QString previousKey(int i) { return QStringLiteral("Previous") + QString::number(i); }

// The name of the file a path opens, in its bytes: a path into an alias
// folder leads to the real file's name. "Club.net" and "club.net" are two
// files here.
QByteArray fileOf(const QString& path) {
    const QByteArray native = platform::NativePath(path.trimmed());
    return native.mid(native.lastIndexOf('/') + 1);
}

} // namespace

RecentFiles& RecentFiles::instance() {
    static RecentFiles files;
    return files;
}

QString RecentFiles::entry(int i) const {
    return i >= 0 && i < kRecentFileCount ? m_entries[i] : QString();
}

QString RecentFiles::opens(int i) const {
    if (i < 0 || i >= kRecentFileCount) return QString();
    return m_opens[i].isEmpty() ? m_entries[i] : m_opens[i];
}

void RecentFiles::put(const QString& path, const QByteArray& file, const QString& readUnder, const QString& opens) {
    // The first entry of the same file is overwritten by the ones above it
    // moving down; with none, the last entry drops out.
    int freed = kRecentFileCount - 1;
    for (int i = 0; i < kRecentFileCount; ++i) {
        if (!m_entries[i].isEmpty() && m_files[i] == file) {
            freed = i;
            break;
        }
    }
    for (int i = freed; i > 0; --i) {
        m_entries[i] = m_entries[i - 1];
        m_opens[i] = m_opens[i - 1];
        m_files[i] = m_files[i - 1];
        m_readUnder[i] = m_readUnder[i - 1];
    }
    m_entries[0] = path;
    m_opens[0] = opens;
    m_files[0] = file;
    m_readUnder[0] = readUnder;
    emit changed();
}

void RecentFiles::update(QString& path) {
    path = path.trimmed();
    put(path, fileOf(path), QString());
}

void RecentFiles::clear() {
    m_entries.fill(QString());
    m_opens.fill(QString());
    m_files.fill(QByteArray());
    m_readUnder.fill(QString());
    emit changed();
}

QStringList RecentFiles::loadFromSettings(QList<FoundElsewhere>* elsewhere) {
    QStringList gone;
    QList<FoundElsewhere> found;
    for (int i = kRecentFileCount - 1; i >= 0; --i) {
        const QString key = previousKey(i);
        const QString path = ReadSetting(key, QString()).trimmed();
        if (path.isEmpty()) continue;
        if (QFileInfo(path).isFile()) {
            put(path, fileOf(path), key);
        } else if (const std::optional<QString> native = SettingFileByItsBytes(key)) {
            // Its name was read by a guessed code page, and its own bytes
            // name the file: an older system's name, which this run opens
            // through an alias folder.
            put(path, fileOf(*native), key, *native);
        } else if (const std::optional<SettingReading> other = SettingFileUnderOtherSettings(key)) {
            // Its name was read by a guessed code page, and the regional
            // settings of another one find the file: it stays for them. It
            // is that file, whatever this run reads its name as.
            put(path, fileOf(other->value), key, other->value.trimmed());
            found.prepend({path, other->codePage, other->value.trimmed(), key});
        } else {
            gone.prepend(path);
        }
    }
    // An entry of the same file as one above it gave way to it (the list
    // holds each file once): only those the menu holds stay.
    found.removeIf([this](const FoundElsewhere& entry) {
        return std::find(m_readUnder.cbegin(), m_readUnder.cend(), entry.key) == m_readUnder.cend();
    });
    if (elsewhere) *elsewhere = found;
    return gone;
}

void RecentFiles::saveToSettings() const {
    for (int i = 0; i < kRecentFileCount; ++i) WriteSettingReadUnder(previousKey(i), m_entries[i], m_readUnder[i]);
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
