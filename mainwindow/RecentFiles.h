#pragma once
// The eight network files used most recently (RecentFiles), newest first, as
// the File menu lists them. Every network file that is created, opened or
// saved goes to the top through UpdateMruList. Entries are matched by the
// name of the file they open, in its bytes, because the menu shows only the
// file name: two entries of the same name could not be told apart there.
// Two names that only read alike here (a name read by a guessed code page
// that this run cannot spell) are two files, and stay two entries.
// Paths keep their letter case, so every entry can be opened again.
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

namespace mainwindow {

inline constexpr int kRecentFileCount = 8;

class RecentFiles : public QObject {
    Q_OBJECT
public:
    static RecentFiles& instance();

    const std::array<QString, kRecentFileCount>& entries() const { return m_entries; }
    QString entry(int i) const;
    // The path entry i opens: the entry itself, or for one whose name this
    // run reads otherwise than the file's own name (read by a guessed code
    // page), the file it was found as.
    QString opens(int i) const;

    // Puts the path first; the caller's variable is trimmed in place.
    void update(QString& path);
    void clear();

    // A recent network not found here whose name was read by a guessed
    // code page (a settings file that does not name its page) and names a
    // file under other regional settings: the name as read here, and the
    // code page and name under which it is found.
    struct FoundElsewhere {
        QString path;
        int codePage = 0;
        QString foundAs;
        QString key;   // the setting it was read from
    };

    // Start-up: Previous7 .. Previous0 in that order, each only when it
    // names an existing file, so the stored order stays and files that are
    // gone drop out. Returns the entries that named no file, newest first,
    // for the start-up to name. An entry that names no file here but was
    // read by a guessed code page under which another common code page
    // names a file (SettingFileUnderOtherSettings) stays: it goes to
    // `elsewhere`, newest first, and is written back in its own bytes at the
    // exit. One read by a guess whose own bytes name a file (an older
    // system's name, opened through an alias folder) stays without a word.
    // One read by a guess that nothing finds is gone, as any other.
    QStringList loadFromSettings(QList<FoundElsewhere>* elsewhere = nullptr);
    // Exit: Previous0 .. Previous7. An entry read at the start goes back in
    // the bytes it was read in, under whichever key it has moved to.
    void saveToSettings() const;

signals:
    void changed();

private:
    // Puts the entry first: `file` is the name of the file it opens, in
    // bytes; `readUnder` the setting the start-up read it from ("" for one
    // opened or saved in this run).
    void put(const QString& path, const QByteArray& file, const QString& readUnder, const QString& opens = {});

    std::array<QString, kRecentFileCount> m_entries;
    std::array<QString, kRecentFileCount> m_opens;   // "" where the entry opens itself
    std::array<QByteArray, kRecentFileCount> m_files;
    std::array<QString, kRecentFileCount> m_readUnder;
};

// RecentFiles::instance().update(path): the call the network file code makes.
void UpdateMruList(QString& path);

// The caption of File menu item i for an entry: "&1 net1.net"; "" for an
// empty entry (the item is then hidden). An "&" in the file name stays an
// "&" and does not become an access key.
QString MruMenuCaption(int i, const QString& entry);

// The main window's caption for the current network file: "net1.net -
// Velatra"; the product title alone when there is no current file.
QString NetworkWindowCaption(const QString& projectFile);

} // namespace mainwindow
