#include "internet/ZipExtraction.h"

#include "core/ArgText.h"
#include "platform/SafeFileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <memory>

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

// Copies one open entry into `target`, replacing it only once every byte is
// written; on failure nothing of it stays. `garbled` tells a failure of the
// entry's own bytes (garbledData) from the others.
bool writeEntry(zip_file_t* entry, const QString& target, qint64 largest_bytes, QString& why, bool& garbled) {
    garbled = false;
    platform::PendingFile pending(target);
    if (pending.tempPath().isEmpty()) {
        why = pending.error();
        return false;
    }
    QFile out(pending.tempPath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        why = target + QLatin1String(": ") + out.errorString();
        return false;
    }
    QByteArray block(qsizetype(kReadBlock), Qt::Uninitialized);
    qint64 written_bytes = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(entry, block.data(), kReadBlock);
        if (n == 0) break;
        if (n < 0) {
            why = QString::fromUtf8(zip_file_strerror(entry));
            garbled = garbledData(entry);
            return false;
        }
        // The bytes that come out, whatever the header said: the temporary
        // file goes (PendingFile) before it passes the bound.
        written_bytes += n;
        if (written_bytes > largest_bytes) {
            why = QStringLiteral("expands beyond %1 bytes, more than any tile has (its header declared less); "
                                 "not extracted").arg(largest_bytes);
            return false;
        }
        if (!platform::WriteWholeFile(out, block.constData(), n, target, &why)) return false;
    }
    out.close();
    return pending.commit(written_bytes, &why);
}

bool fail(const QString& text, QString* error) {
    zipState().messages << text;
    if (error) *error = text;
    return false;
}

} // namespace

QString UnzipMessages() { return zipState().messages.join(QLatin1Char('\n')); }

void SetUnzipPasswordPrompt(UnzipPasswordPrompt prompt) { zipState().prompt = std::move(prompt); }

bool& UnzipPasswordRefused() { return zipState().passwordRefused; }

} // namespace internet

bool UnzipFile(const QString& zipPath, const QString& folder, QString* error, qint64 largestEntry_bytes) {
    using namespace internet;
    zipState().messages.clear();
    if (!QFileInfo(folder).isDir()) return fail(folder + QLatin1String(": no such folder"), error);

    int openError = 0;
    Archive archive(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &openError));
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, openError);
        const QString why = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return fail(zipPath + QLatin1String(": ") + why, error);
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);

    // Every name is looked at before anything is written: an archive that
    // tries to write outside its folder is refused whole.
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = entryName(archive.get(), zip_uint64_t(i));
        if (climbsOut(name))
            return fail(zipPath + QLatin1String(": entry \"") + name +
                            QLatin1String("\" points outside the extraction folder; the archive is refused"),
                        error);
    }

    QString base = folder;
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    QByteArray password;
    // The password that extracted an encrypted entry whole.
    QByteArray provenPassword;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = entryName(archive.get(), zip_uint64_t(i));
        const QString bare = bareName(name);
        if (bare.isEmpty() || bare == QLatin1String(".")) continue;   // a folder entry
        QString why;
        // The size the archive declares, before anything is written.
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
            stat.size > zip_uint64_t(largestEntry_bytes))
            return fail(zipPath + QLatin1String(": ") + name + QLatin1String(": ") +
                            QStringLiteral("declares %1 bytes, more than the %2 any tile has; not extracted")
                                .arg(ArgText(stat.size), ArgText(largestEntry_bytes)),
                        error);
        const bool encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
        const QString failing = zipPath + QLatin1String(": ") + name + QLatin1String(": ");
        // A wrong password shows in one of two ways. The classic zip
        // encryption checks it against one byte of the entry's header, so
        // most wrong passwords are refused at once; about one in 256 passes
        // and the entry then decrypts to bytes that fail their CRC or do not
        // inflate. Both are the same mistake to the user: asked again, the
        // same number of times, saying the last one was wrong. Only a
        // password that extracted another entry of this archive whole is
        // known to be right: then an entry it garbles is damaged.
        int asked = 0;
        for (;;) {
            bool needsPassword = false;
            Entry entry = openEntry(archive.get(), zip_uint64_t(i), password, needsPassword, why);
            if (entry) {
                bool garbled = false;
                if (writeEntry(entry.get(), base + bare, largestEntry_bytes, why, garbled)) {
                    if (encrypted) provenPassword = password;
                    break;
                }
                if (!encrypted || !garbled || password.isEmpty()) return fail(failing + why, error);
                if (password == provenPassword)
                    return fail(failing + why + QStringLiteral(": the entry is damaged (the password that "
                                                               "extracted the other entries fails on it)"),
                                error);
            } else if (!needsPassword) {
                return fail(failing + why, error);
            }
            if (asked >= kPasswordAsks)
                return fail(failing + QStringLiteral("the password is wrong (%1 were tried; a wrong password, or a "
                                                     "damaged archive)").arg(asked),
                            error);
            // Every answer is a password: one held now was given and is wrong.
            const std::optional<QString> answer = askPassword(name, !password.isEmpty());
            if (!answer) return fail(failing + QStringLiteral("encrypted, and no password was given"), error);
            ++asked;
            password = answer->toLocal8Bit();
        }
    }
    return true;
}

bool CheckUnzipDll() {
    const char* version = zip_libzip_version();
    return version && *version;
}
