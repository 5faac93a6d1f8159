#pragma once
// Names that stand for no regular file, and text files in the shapes other
// programs save them, for the tests of every reader: each must name the odd
// ones for what they are and read the others, and none may wait on a name.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

// What the name itself is, its link not followed: a test that a writer
// replaced a link, or left one standing, asks this and not QFileInfo, which
// answers for the link's target.
inline bool IsLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

inline bool IsRegularFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

enum class OddName { Fifo, Folder, DevZeroLink };

inline const char* OddNameText(OddName kind) {
    switch (kind) {
    case OddName::Fifo: return "a FIFO";
    case OddName::Folder: return "a folder";
    case OddName::DevZeroLink: return "a link to /dev/zero";
    }
    return "?";
}

// The words the program names the kind with (platform/FileKind.h).
inline QString OddNameWords(OddName kind) {
    switch (kind) {
    case OddName::Fifo: return QStringLiteral("pipe (FIFO)");
    case OddName::Folder: return QStringLiteral("folder");
    case OddName::DevZeroLink: return QStringLiteral("character device");
    }
    return {};
}

// Makes `path` name the odd kind (whatever was there is removed first).
inline void MakeOddName(const QString& path, OddName kind) {
    const QByteArray native = QFile::encodeName(path);
    ::unlink(native.constData());
    QDir(path).removeRecursively();
    switch (kind) {
    case OddName::Fifo: ASSERT_EQ(::mkfifo(native.constData(), 0600), 0) << path.toStdString(); break;
    case OddName::Folder: ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString(); break;
    case OddName::DevZeroLink: ASSERT_EQ(::symlink("/dev/zero", native.constData()), 0) << path.toStdString(); break;
    }
}

// Text as other programs save it: with a UTF-8 or UTF-16 byte-order mark,
// with CR LF line ends.
enum class TextShape { Utf8Bom, Utf16LeBom, Crlf };

inline const char* TextShapeText(TextShape shape) {
    switch (shape) {
    case TextShape::Utf8Bom: return "UTF-8 with a byte-order mark";
    case TextShape::Utf16LeBom: return "UTF-16 with a byte-order mark";
    case TextShape::Crlf: return "CR LF lines";
    }
    return "?";
}

// `text` (LF lines, ASCII) in the shape: the UTF-8 and UTF-16 shapes keep LF
// lines, CR LF keeps the bytes.
inline QByteArray ShapeText(const QByteArray& text, TextShape shape) {
    switch (shape) {
    case TextShape::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + text;
    case TextShape::Utf16LeBom: {
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        return encoder(QString::fromUtf8(text));
    }
    case TextShape::Crlf: {
        QByteArray out = text;
        return out.replace("\n", "\r\n");
    }
    }
    return text;
}

// Runs `read` on a thread of its own and waits for its end. A read that has
// not ended after `limit` is a reader waiting on a name (or reading without
// end): the test fails, the FIFOs in `fifos` are opened for writing and
// closed, which ends any read waiting on them, and when even that does not
// end it, the test program ends with a failure rather than hang the suite.
// The limit is no speed goal: a read here takes milliseconds, and the limit
// only tells a wait that would last for ever from a slow machine.
inline bool EndsWithoutWaiting(const std::function<void()>& read, const std::vector<QString>& fifos = {},
                               std::chrono::seconds limit = std::chrono::seconds(60)) {
    struct Shared {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
    };
    auto shared = std::make_shared<Shared>();
    std::thread worker([shared, read] {
        read();
        const std::lock_guard guard(shared->lock);
        shared->done = true;
        shared->ended.notify_all();
    });
    std::unique_lock wait(shared->lock);
    if (shared->ended.wait_for(wait, limit, [&] { return shared->done; })) {
        wait.unlock();
        worker.join();
        return true;
    }
    wait.unlock();
    ADD_FAILURE() << "the read waited on the name (or read without end)";
    for (const QString& fifo : fifos) {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
    wait.lock();
    if (shared->ended.wait_for(wait, std::chrono::seconds(10), [&] { return shared->done; })) {
        wait.unlock();
        worker.join();
        return false;
    }
    std::fprintf(stderr, "a read never ended: the test program stops here\n");
    std::fflush(stderr);
    std::_Exit(1);
}

// The same for work that must run on the test's own thread (the program's
// start-up, its windows): while alive, a watcher waits `limit`; when the work
// has not ended by then, the test fails, the FIFOs are released as above, and
// when the work still does not end, the test program ends with a failure.
class WaitWatch {
public:
    explicit WaitWatch(std::vector<QString> fifos, std::chrono::seconds limit = std::chrono::seconds(120))
        : m_shared(std::make_shared<Shared>()) {
        m_watcher = std::thread([shared = m_shared, fifos = std::move(fifos), limit] {
            std::unique_lock wait(shared->lock);
            if (shared->ended.wait_for(wait, limit, [&] { return shared->done; })) return;
            ADD_FAILURE() << "the work waited on a name";
            for (const QString& fifo : fifos) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
            if (shared->ended.wait_for(wait, std::chrono::seconds(10), [&] { return shared->done; })) return;
            std::fprintf(stderr, "the work never ended: the test program stops here\n");
            std::fflush(stderr);
            std::_Exit(1);
        });
    }
    ~WaitWatch() {
        {
            const std::lock_guard guard(m_shared->lock);
            m_shared->done = true;
        }
        m_shared->ended.notify_all();
        m_watcher.join();
    }
    WaitWatch(const WaitWatch&) = delete;
    WaitWatch& operator=(const WaitWatch&) = delete;

private:
    struct Shared {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
    };
    std::shared_ptr<Shared> m_shared;
    std::thread m_watcher;
};

} // namespace testsupport
