#include "internet/ZipExtraction.h"

#include "core/ArgText.h"

#include "core/TaskControl.h"
#include "internet/ZipAesAuthentication.h"
#include "platform/FileKind.h"
#include "platform/OpenForReading.h"
#include "platform/SafeFileWrite.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace internet {
namespace {

constexpr zip_uint64_t kReadBlock = 1 << 16;

struct ZipState {
    UnzipPasswordPrompt prompt;
    bool passwordRefused = false;
    QStringList messages;
};

ZipState& zipState() {
    static ZipState st;
    return st;
}

// Closes an archive opened for reading (nothing is ever written to it).
struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// An entry name with a ".." component was made to climb out of the folder
// it is extracted into.
bool climbsOut(const QString& name) {
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i == name.size() || isSeparator(name.at(i))) {
            if (name.mid(start, i - start) == QLatin1String("..")) return true;
            start = i + 1;
        }
    }
    return false;
}

QString bareName(const QString& name) {
    qsizetype at = name.size() - 1;
    while (at >= 0 && !isSeparator(name.at(at))) --at;
    return name.mid(at + 1);
}

// What an entry made on a Unix system is, when it is no regular file: a
// symbolic link ("zip --symlinks" stores the link's target text as its
// bytes), a folder, a pipe or a device. "" for a regular file, and for an
// entry that says nothing of its kind (made on another system).
QString notARegularEntry(zip_t* z, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &system, &attributes) != 0 || system != ZIP_OPSYS_UNIX)
        return QString();
    const unsigned mode = attributes >> 16;   // st_mode in the high half
    const unsigned kind = mode & S_IFMT;
    if (kind == 0 || kind == S_IFREG) return QString();
    if (kind == S_IFLNK) return QStringLiteral("it is a symbolic link, not a file");
    return platform::NotARegularFileMode(mode);
}

QString entryName(zip_t* z, zip_uint64_t index) {
    const char* raw = zip_get_name(z, index, ZIP_FL_ENC_GUESS);
    return raw ? QString::fromUtf8(raw) : QString();
}

std::optional<QString> askPassword(const QString& entry, bool lastWasWrong) {
    ZipState& st = zipState();
    if (st.passwordRefused) return std::nullopt;
    // Without a prompt (no window layer) nobody can answer: as if cancelled.
    const std::optional<QString> answer = st.prompt ? st.prompt(entry, lastWasWrong) : std::nullopt;
    if (!answer || answer->isEmpty()) {
        st.passwordRefused = true;
        return std::nullopt;
    }
    return answer;
}

// Opens one entry with the password known so far (none at first). Null
// with `needsPassword` set when the entry is encrypted and that password is
// missing or refused by the archive's quick check; null with `why` for
// anything else.
Entry openEntry(zip_t* z, zip_uint64_t index, const QByteArray& password, bool& needsPassword, QString& why) {
    needsPassword = false;
    zip_error_clear(z);
    zip_file_t* f = password.isEmpty() ? zip_fopen_index(z, index, 0)
                                       : zip_fopen_index_encrypted(z, index, 0, password.constData());
    if (f) return Entry(f);
    const int code = zip_error_code_zip(zip_get_error(z));
    needsPassword = code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD;
    why = QString::fromUtf8(zip_strerror(z));
    return nullptr;
}

// Whether a read failed because the entry's bytes make no sense: a CRC that
// does not match, or compressed data that does not inflate. For an
// encrypted entry that is also what a wrong password gives (see UnzipFile).
bool garbledData(zip_file_t* entry) {
    const int code = zip_error_code_zip(zip_file_get_error(entry));
    return code == ZIP_ER_CRC || code == ZIP_ER_ZLIB || code == ZIP_ER_COMPRESSED_DATA;
}

// One file being extracted: its bytes go to a temporary file beside the
// target, which replaces the target only on commit; without a commit
// nothing of it stays.
class EntryFile {
public:
    explicit EntryFile(const QString& target) : m_pending(target, platform::WriteMode::OwnFile) {
        m_error = m_pending.error();
    }
    bool isOpen() const { return !m_pending.tempPath().isEmpty(); }
    const QString& error() const { return m_error; }
    qint64 written() const { return m_written_bytes; }

    // A short write (a full disk, the file-size limit) says the system's
    // reason: "<target>: No space left on device".
    bool write(const char* data, qint64 size) {
        if (!m_pending.write(data, size, &m_error)) return false;
        m_written_bytes += size;
        return true;
    }
    bool commit(QString& why) { return m_pending.commit(m_written_bytes, &why); }

private:
    platform::PendingFile m_pending;
    QString m_error;
    qint64 m_written_bytes = 0;
};

// What the archive is to write, counted before anything is.
struct PlannedEntry {
    zip_uint64_t index = 0;
    QString name;    // as stored
    QString bare;    // the file name it is written under
    zip_stat_t stat;
};

// The run of one UnzipFile over its planned entries.
class Extraction {
public:
    Extraction(zip_t* archive, const QString& zipPath, const QString& folder, const UnzipOptions& options,
               qint64 declaredTotal_bytes)
        : m_archive(archive), m_zipPath(zipPath), m_base(folder), m_options(options),
          m_declaredTotal_bytes(declaredTotal_bytes) {
        if (!m_base.endsWith(QLatin1Char('/'))) m_base += QLatin1Char('/');
    }

    // Writes one entry, asking for its password as needed. False with *why.
    bool extract(const PlannedEntry& planned, QString& why);

private:
    enum class CopyEnd { Whole, Garbled, Failed, Stopped };

    CopyEnd copy(zip_file_t* entry, EntryFile& out, QString& why);
    bool goOn() { return !m_options.progress || m_options.progress(m_done_bytes, m_declaredTotal_bytes); }
    // After an AES entry read to its end with a CRC complaint: whether its
    // authentication code shows it whole. True with the entry committed.
    bool commitIfAuthentic(const PlannedEntry& planned, const QByteArray& password, EntryFile& out,
                           QString& why);

    zip_t* m_archive;
    QString m_zipPath;
    QString m_base;
    const UnzipOptions& m_options;
    qint64 m_declaredTotal_bytes;
    qint64 m_done_bytes = 0;
    QByteArray m_password;
    // The password that extracted an encrypted entry whole.
    QByteArray m_provenPassword;
};

QString stoppedText(const QString& zipPath) { return zipPath + QLatin1String(": stopped by user"); }

Extraction::CopyEnd Extraction::copy(zip_file_t* entry, EntryFile& out, QString& why) {
    QByteArray block(qsizetype(kReadBlock), Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(entry, block.data(), kReadBlock);
        if (n == 0) return CopyEnd::Whole;
        if (n < 0) {
            why = QString::fromUtf8(zip_file_strerror(entry));
            return garbledData(entry) ? CopyEnd::Garbled : CopyEnd::Failed;
        }
        // The bytes that come out, whatever the header said: the temporary
        // file goes before it passes a bound.
        if (out.written() + n > m_options.largestEntry_bytes) {
            why = QStringLiteral("expands beyond %1 bytes, more than any tile has (its header declared less); "
                                 "not extracted").arg(m_options.largestEntry_bytes);
            return CopyEnd::Failed;
        }
        if (m_done_bytes + n > m_options.largestArchive_bytes) {
            why = QStringLiteral("the archive expands beyond %1 bytes in all, more than any tile archive holds "
                                 "(its headers declared less); not extracted").arg(m_options.largestArchive_bytes);
            return CopyEnd::Failed;
        }
        if (!out.write(block.constData(), n)) {
            why = out.error();
            return CopyEnd::Failed;
        }
        m_done_bytes += n;
        if (!goOn()) return CopyEnd::Stopped;
    }
}

bool Extraction::commitIfAuthentic(const PlannedEntry& planned, const QByteArray& password, EntryFile& out,
                                   QString& why) {
    const zip_stat_t& st = planned.stat;
    const QString failing = m_zipPath + QLatin1String(": ") + planned.name + QLatin1String(": ");
    // Only a reading that gave every byte the entry declares ended at its
    // check sum; any other failure is in the bytes themselves.
    const bool readToTheEnd = (st.valid & ZIP_STAT_SIZE) && zip_uint64_t(out.written()) == st.size;
    const AesAuthentication verdict =
        readToTheEnd ? CheckAesAuthentication(m_archive, planned.index, st.encryption_method, password,
                                              [this] { return goOn(); })
                     : AesAuthentication::Unreadable;
    switch (verdict) {
    case AesAuthentication::Stopped:
        why = stoppedText(m_zipPath);
        return false;
    case AesAuthentication::Authentic:
        // Authentic bytes under a stored CRC of 0 are an entry that keeps no
        // CRC: they are the entry. A CRC that is stored and does not match
        // authentic bytes was written wrong.
        if (!(st.valid & ZIP_STAT_CRC) || st.crc == 0) return out.commit(why);
        why = failing + QLatin1String("the entry is damaged: its bytes are those the archive was made with, "
                                      "but they do not match its CRC");
        return false;
    case AesAuthentication::NotAuthentic:
        why = failing + QLatin1String("the entry is damaged: its authentication code does not match its bytes "
                                      "(the archive accepted the password)");
        return false;
    case AesAuthentication::Unreadable: break;
    }
    return false;
}

bool Extraction::extract(const PlannedEntry& planned, QString& why) {
    const bool encrypted =
        (planned.stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && planned.stat.encryption_method != ZIP_EM_NONE;
    const bool aes = encrypted && IsAesEncryption(planned.stat.encryption_method);
    const QString failing = m_zipPath + QLatin1String(": ") + planned.name + QLatin1String(": ");
    const QString target = m_base + planned.bare;
    // A wrong password shows in one of two ways. The archive checks it
    // first: an AES entry against two bytes, then an authentication code
    // over all its bytes; the classic zip encryption against one byte only,
    // so about one wrong password in 256 passes that check and the entry
    // then decrypts to bytes that fail their CRC or do not inflate. For the
    // classic encryption both are the same mistake to the user: asked again,
    // the same number of times, saying the last one was wrong. Only a
    // password that extracted another entry of this archive whole is known
    // to be right: then an entry it garbles is damaged.
    int asked = 0;
    for (;;) {
        bool needsPassword = false;
        QString problem;
        Entry entry = openEntry(m_archive, planned.index, m_password, needsPassword, problem);
        if (entry) {
            const qint64 doneBefore_bytes = m_done_bytes;
            EntryFile out(target);
            if (!out.isOpen()) {
                why = out.error();
                return false;
            }
            const CopyEnd end = copy(entry.get(), out, problem);
            switch (end) {
            case CopyEnd::Whole:
                if (!out.commit(why)) return false;
                if (encrypted) m_provenPassword = m_password;
                return true;
            case CopyEnd::Stopped:
                why = stoppedText(m_zipPath);
                return false;
            case CopyEnd::Failed:
                why = failing + problem;
                return false;
            case CopyEnd::Garbled: break;
            }
            if (!encrypted || m_password.isEmpty()) {
                why = failing + problem;
                return false;
            }
            if (aes) {
                const bool crcComplaint =
                    zip_error_code_zip(zip_file_get_error(entry.get())) == ZIP_ER_CRC;
                entry.reset();
                if (crcComplaint && commitIfAuthentic(planned, m_password, out, why)) {
                    m_provenPassword = m_password;
                    return true;
                }
                if (why.isEmpty())
                    why = failing + problem + QLatin1String(": the entry is damaged (the archive accepted the "
                                                            "password, but the entry does not come out whole)");
                return false;
            }
            if (m_password == m_provenPassword) {
                why = failing + problem +
                      QStringLiteral(": the entry is damaged (the password that extracted the other entries "
                                     "fails on it)");
                return false;
            }
            // A password that garbled the entry is asked again: what came
            // out of it counts for nothing.
            m_done_bytes = doneBefore_bytes;
        } else if (!needsPassword) {
            why = failing + problem;
            return false;
        }
        if (asked >= kPasswordAsks) {
            why = failing + QStringLiteral("the password is wrong (%1 were tried; a wrong password, or a "
                                           "damaged archive)").arg(asked);
            return false;
        }
        // Every answer is a password: one held now was given and is wrong.
        const std::optional<QString> answer = askPassword(planned.name, !m_password.isEmpty());
        if (!answer) {
            why = failing + QStringLiteral("encrypted, and no password was given");
            return false;
        }
        ++asked;
        m_password = answer->toLocal8Bit();
    }
}

bool fail(const QString& text, QString* error) {
    zipState().messages << text;
    if (error) *error = text;
    return false;
}

// The time between two looks at the window system during an extraction,
// and between two updates of the status line.
constexpr qint64 kYieldInterval_ms = 100;
constexpr qint64 kStatusInterval_ms = 1000;

} // namespace

QString UnzipMessages() { return zipState().messages.join(QLatin1Char('\n')); }

void SetUnzipPasswordPrompt(UnzipPasswordPrompt prompt) { zipState().prompt = std::move(prompt); }

bool& UnzipPasswordRefused() { return zipState().passwordRefused; }

UnzipProgress UnzipProgressOfTask() {
    if (StopAsked()) return {};
    struct Clocks {
        QElapsedTimer sinceYield, sinceStatus;
        QString prefix;
    };
    auto clocks = std::make_shared<Clocks>();
    clocks->prefix = taskState().StatusText;
    // The first block yields at once: a Stop already waiting is seen before
    // anything large is written.
    return [clocks](qint64 done_bytes, qint64 total_bytes) {
        // The last bytes: the task's own text comes back.
        if (done_bytes >= total_bytes && clocks->sinceStatus.isValid()) {
            clocks->sinceStatus.invalidate();
            SetStatusText(clocks->prefix);
        }
        if (!clocks->sinceYield.isValid() || clocks->sinceYield.elapsed() >= kYieldInterval_ms) {
            clocks->sinceYield.start();
            const bool statusDue = !clocks->sinceStatus.isValid() || clocks->sinceStatus.elapsed() >= kStatusInterval_ms;
            if (done_bytes < total_bytes && statusDue) {
                clocks->sinceStatus.start();
                const qint64 percent = std::min<qint64>(100, done_bytes * 100 / total_bytes);
                SetStatusText(clocks->prefix + QStringLiteral("  unpacking %1%").arg(percent));
            }
            JobYield(false);
        }
        return TaskGoesOn();
    };
}

} // namespace internet

bool UnzipFile(const QString& zipPath, const QString& folder, QString* error, qint64 largestEntry_bytes) {
    internet::UnzipOptions options;
    options.largestEntry_bytes = largestEntry_bytes;
    return UnzipFile(zipPath, folder, options, error);
}

bool UnzipFile(const QString& zipPath, const QString& folder, const internet::UnzipOptions& options,
               QString* error) {
    using namespace internet;
    zipState().messages.clear();
    if (!QFileInfo(folder).isDir()) return fail(folder + QLatin1String(": no such folder"), error);

    // An archive name given to a FIFO or a folder is named for what it is,
    // and the library reads the file opened here rather than the name.
    QFile zipFile;
    if (const QString kind = platform::OpenForReading(zipPath, zipFile); !kind.isEmpty())
        return fail(zipPath + QLatin1String(": ") + kind, error);
    const int archiveFd = ::dup(zipFile.handle());
    if (archiveFd < 0) return fail(zipPath + QLatin1String(": ") + QString::fromLocal8Bit(std::strerror(errno)), error);
    int openError = 0;
    Archive archive(zip_fdopen(archiveFd, 0, &openError));
    zipFile.close();
    if (!archive) {
        ::close(archiveFd);   // kept open by a failed zip_fdopen
        zip_error_t ze;
        zip_error_init_with_code(&ze, openError);
        const QString why = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return fail(zipPath + QLatin1String(": ") + why, error);
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    const QString refused = QStringLiteral("; the archive is refused, nothing was extracted");
    if (count > options.mostEntries)
        return fail(zipPath + QStringLiteral(": lists %1 entries, more than the %2 any tile archive holds")
                                  .arg(ArgText(count), ArgText(options.mostEntries)) + refused,
                    error);

    // Every name and size is looked at before anything is written: an
    // archive that tries to write outside its folder, or more than any tile
    // archive holds, is refused whole.
    std::vector<PlannedEntry> planned;
    qint64 declared_bytes = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        PlannedEntry p;
        p.index = zip_uint64_t(i);
        p.name = entryName(archive.get(), p.index);
        if (climbsOut(p.name))
            return fail(zipPath + QLatin1String(": entry \"") + p.name +
                            QLatin1String("\" points outside the extraction folder; the archive is refused"),
                        error);
        p.bare = bareName(p.name);
        if (p.bare.isEmpty() || p.bare == QLatin1String(".")) continue;   // a folder entry
        if (options.wanted && !options.wanted(p.bare)) continue;
        // A link stored in the archive would become a file of its target
        // text under the tile's name, and that file would stand in the
        // tile's place at every later look. Passed over; the archive's other
        // entries still come out.
        if (const QString kind = notARegularEntry(archive.get(), p.index); !kind.isEmpty()) {
            zipState().messages << zipPath + QLatin1String(": ") + p.name + QLatin1String(": ") + kind +
                                       QLatin1String("; not extracted");
            continue;
        }
        zip_stat_init(&p.stat);
        if (zip_stat_index(archive.get(), p.index, 0, &p.stat) != 0) zip_stat_init(&p.stat);
        if (p.stat.valid & ZIP_STAT_SIZE) {
            if (p.stat.size > zip_uint64_t(options.largestEntry_bytes))
                return fail(zipPath + QLatin1String(": ") + p.name + QLatin1String(": ") +
                                QStringLiteral("declares %1 bytes, more than the %2 any tile has")
                                    .arg(ArgText(p.stat.size), ArgText(options.largestEntry_bytes)) + refused,
                            error);
            declared_bytes += qint64(p.stat.size);
        }
        planned.push_back(p);
    }
    if (declared_bytes > options.largestArchive_bytes)
        return fail(zipPath + QStringLiteral(": its entries declare %1 bytes in all, more than the %2 any tile "
                                             "archive holds").arg(ArgText(declared_bytes), ArgText(options.largestArchive_bytes)) +
                        refused,
                    error);

    Extraction run(archive.get(), zipPath, folder, options, declared_bytes);
    for (const PlannedEntry& p : planned) {
        QString why;
        if (!run.extract(p, why)) return fail(why, error);
    }
    return true;
}

bool CheckUnzipDll() {
    const char* version = zip_libzip_version();
    return version && *version;
}
