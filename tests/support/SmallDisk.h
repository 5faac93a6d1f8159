#pragma once
// A file system of its own for a test, of a few kilobytes: a tmpfs mounted on
// a fresh temporary folder, so that a save can meet a full disk for real.
// Mounting needs the right to mount (root, or a user namespace that allows
// it); without it `ready()` is false and `whyNot()` says why, for the test
// to skip. The file system is unmounted when the object goes, on every path.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace testsupport {

class SmallDisk {
public:
    explicit SmallDisk(int kilobytes) {
        if (!m_dir.isValid()) {
            m_whyNot = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            m_whyNot = QStringLiteral("cannot mount a small tmpfs here (%1): a full disk cannot be made")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ready() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};

} // namespace testsupport
