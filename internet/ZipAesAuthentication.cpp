#include "internet/ZipAesAuthentication.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <algorithm>
#include <memory>

namespace internet {
namespace {

// [AES]: the key derivation runs 1000 iterations; the derived bytes are the
// encryption key, the authentication key (of the same size) and a 2-byte
// password verification value, in this order. The salt is half the key
// size; the authentication code is the first 10 bytes of the HMAC-SHA1.
constexpr int kKeyIterations = 1000;
constexpr int kVerifierBytes = 2;
constexpr int kCodeBytes = 10;
constexpr qint64 kReadBlock = 1 << 16;

struct AesSizes {
    int key_bytes = 0;
    int salt_bytes = 0;
};

AesSizes sizesOf(zip_uint16_t method) {
    switch (method) {
    case ZIP_EM_AES_128: return {16, 8};
    case ZIP_EM_AES_192: return {24, 12};
    case ZIP_EM_AES_256: return {32, 16};
    default: return {};
    }
}

struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Reads exactly `size` bytes; false when the entry ends or fails first.
bool readExactly(zip_file_t* entry, char* into, qint64 size) {
    qint64 got = 0;
    while (got < size) {
        const zip_int64_t n = zip_fread(entry, into + got, zip_uint64_t(size - got));
        if (n <= 0) return false;
        got += n;
    }
    return true;
}

} // namespace

bool IsAesEncryption(zip_uint16_t encryptionMethod) { return sizesOf(encryptionMethod).key_bytes > 0; }

QByteArray Pbkdf2HmacSha1(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    constexpr int kBlockBytes = 20;   // SHA-1 output
    QByteArray derived;
    QMessageAuthenticationCode prf(QCryptographicHash::Sha1, password);
    for (quint32 block = 1; derived.size() < length; ++block) {
        // U1 = PRF(P, S || INT(i)); Uj = PRF(P, Uj-1); T = U1 ^ ... ^ Uc  [PBKDF2, 5.2]
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        prf.reset();
        prf.addData(salt);
        prf.addData(index, 4);
        QByteArray u = prf.result();
        QByteArray t = u;
        for (int j = 2; j <= iterations; ++j) {
            prf.reset();
            prf.addData(u);
            u = prf.result();
            for (int k = 0; k < kBlockBytes; ++k) t[k] = char(t[k] ^ u[k]);
        }
        derived += t;
    }
    return derived.left(length);
}

AesAuthentication CheckAesAuthentication(zip_t* archive, zip_uint64_t index, zip_uint16_t encryptionMethod,
                                         const QByteArray& password, const std::function<bool()>& goOn) {
    const AesSizes sizes = sizesOf(encryptionMethod);
    if (sizes.key_bytes == 0) return AesAuthentication::Unreadable;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_COMP_SIZE))
        return AesAuthentication::Unreadable;
    // [AES]: the stored bytes are the salt, the verification value, the
    // encrypted data and the authentication code.
    const qint64 overhead = sizes.salt_bytes + kVerifierBytes + kCodeBytes;
    if (stat.comp_size < zip_uint64_t(overhead)) return AesAuthentication::Unreadable;
    const qint64 data_bytes = qint64(stat.comp_size) - overhead;

    zip_error_clear(archive);
    std::unique_ptr<zip_file_t, EntryCloser> raw(zip_fopen_index(archive, index, ZIP_FL_ENCRYPTED));
    if (!raw) return AesAuthentication::Unreadable;
    QByteArray head(sizes.salt_bytes + kVerifierBytes, Qt::Uninitialized);
    if (!readExactly(raw.get(), head.data(), head.size())) return AesAuthentication::Unreadable;

    const QByteArray keys = Pbkdf2HmacSha1(password, head.left(sizes.salt_bytes), kKeyIterations,
                                           2 * sizes.key_bytes + kVerifierBytes);
    if (keys.right(kVerifierBytes) != head.right(kVerifierBytes)) return AesAuthentication::NotAuthentic;
    QMessageAuthenticationCode code(QCryptographicHash::Sha1, keys.mid(sizes.key_bytes, sizes.key_bytes));
    QByteArray block(qsizetype(kReadBlock), Qt::Uninitialized);
    for (qint64 left = data_bytes; left > 0;) {
        const qint64 n = std::min(left, kReadBlock);
        if (!readExactly(raw.get(), block.data(), n)) return AesAuthentication::Unreadable;
        code.addData(block.constData(), n);
        left -= n;
        if (goOn && !goOn()) return AesAuthentication::Stopped;
    }
    QByteArray stored(kCodeBytes, Qt::Uninitialized);
    if (!readExactly(raw.get(), stored.data(), kCodeBytes)) return AesAuthentication::Unreadable;
    return code.result().left(kCodeBytes) == stored ? AesAuthentication::Authentic : AesAuthentication::NotAuthentic;
}

} // namespace internet
