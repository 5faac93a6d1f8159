#pragma once
// The authentication code of an AES-encrypted zip entry, checked apart from
// the zip library's own reading.
//
// An AES entry carries, after its encrypted bytes, ten bytes of HMAC-SHA1
// over them, keyed by a key derived from the password. It proves both the
// password and the bytes. Entries of the second kind (the vendor version
// "AE-2" of the AES extra field) store no CRC at all, their CRC field is 0;
// the zip library in use reads such an entry of 20 bytes or more as if 0 were
// its CRC and ends a whole, correct reading with a CRC complaint. What the
// entry holds is decided here instead, by its authentication code.
//
// Sources:
//   [AES]  the published layout of AES-encrypted zip entries, kinds AE-1
//          and AE-2 (salt, key sizes, key derivation, authentication)
//   [PBKDF2] RFC 8018 (formerly RFC 2898), section 5.2
#include <QByteArray>

#include <functional>

#include <zip.h>

namespace internet {

enum class AesAuthentication {
    Authentic,      // the code matches: the password is right and the bytes are whole
    NotAuthentic,   // the code does not match: the bytes are damaged (or the password wrong)
    Unreadable,     // the entry's raw bytes could not be read, or are too short to hold a code
    Stopped,        // `goOn` answered false
};

// Checks the authentication code of entry `index`, encrypted with
// `encryptionMethod` (ZIP_EM_AES_128, _192 or _256), against `password`.
// `goOn` is asked between blocks; false stops the check.
AesAuthentication CheckAesAuthentication(zip_t* archive, zip_uint64_t index, zip_uint16_t encryptionMethod,
                                         const QByteArray& password, const std::function<bool()>& goOn);

// True for the AES encryption methods.
bool IsAesEncryption(zip_uint16_t encryptionMethod);

// PBKDF2 with HMAC-SHA1 [PBKDF2]: `length` bytes of key from the password and
// salt (exposed for its test against published vectors).
QByteArray Pbkdf2HmacSha1(const QByteArray& password, const QByteArray& salt, int iterations, int length);

} // namespace internet
