#include "vltdecode/DecoderLog.h"

#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pictures::decoding {
namespace {

// Messages remembered to be counted when heard again; past this many
// different ones, new ones are written until the cap.
constexpr int kRememberedMessages = 4096;

struct Log {
    long long cap = 1'000'000;
    QString picture;
    bool pictureNamed = false;
    bool full = false;
    long long repeated = 0;   // this picture's messages counted, not written
    QSet<QString> heard;
};

Log& log() {
    static Log l;
    return l;
}

// Writes the line whole, if the file has room for it; the first line that
// has none is replaced by a note saying so, once.
void writeLine(const QByteArray& line) {
    Log& l = log();
    if (l.full) return;
    struct stat info {};
    if (::fstat(STDERR_FILENO, &info) != 0) return;
    QByteArray text = line;
    // Another decoder of the same run may have filled it already.
    if (S_ISREG(info.st_mode) && info.st_size + text.size() > l.cap) {
        l.full = true;
        if (info.st_size >= l.cap) return;
        text = QByteArrayLiteral("vltdecode: the log has reached its cap of ") + QByteArray::number(l.cap) +
               QByteArrayLiteral(" bytes; later messages are left out\n");
    }
    const char* at = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, at, std::size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += n;
        left -= n;
    }
}

} // namespace

void SetDecoderLogCap(long long bytes) {
    if (bytes > 0) log().cap = bytes;
}

void BeginLoggedPicture(const QString& name) {
    Log& l = log();
    l.picture = name;
    l.pictureNamed = false;
    l.repeated = 0;
}

void EndLoggedPicture() {
    Log& l = log();
    if (l.repeated > 0)
        writeLine(QStringLiteral("vltdecode: %1: %2 messages heard before were counted, not written\n")
                      .arg(l.picture, QString::number(l.repeated))
                      .toLocal8Bit());
    l.repeated = 0;
}

void LogDecoderLine(const QString& line) {
    Log& l = log();
    if (l.heard.contains(line)) {
        ++l.repeated;
        return;
    }
    if (l.heard.size() < kRememberedMessages) l.heard.insert(line);
    if (!l.pictureNamed && !l.picture.isEmpty()) {
        l.pictureNamed = true;
        writeLine(QStringLiteral("vltdecode: %1:\n").arg(l.picture).toLocal8Bit());
    }
    writeLine(QStringLiteral("vltdecode: %1\n").arg(line).toLocal8Bit());
}

} // namespace pictures::decoding
