#pragma once
// The bytes of a picture as the readers here walk them: bytes in memory (the
// clipboard's, a fuzzer's) or a file read in blocks (platform/
// BlockFileReader.h), never mapped. The walk is the same either way; a file
// that fails or shrinks while it is walked has no bytes from then on, so
// every walk ends at once, and the caller asks the file why.
#include "platform/BlockFileReader.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>

namespace pictures {

class PictureBytes {
public:
    // The bytes stay owned by the caller and must outlive this.
    explicit PictureBytes(const QByteArray& bytes)
        : m_data(reinterpret_cast<const std::uint8_t*>(bytes.constData())), m_size(bytes.size()) {}
    explicit PictureBytes(platform::BlockFileReader& file) : m_file(&file), m_size(file.size()) {}

    qint64 size() const { return m_size; }
    // The `count` bytes from `at`, as far as they lie in these.
    PictureBytes part(qint64 at, qint64 count) const {
        PictureBytes p = *this;
        if (at < 0 || at >= m_size || count <= 0) {
            p.m_size = 0;
            return p;
        }
        p.m_offset = m_offset + at;
        p.m_size = std::min(count, m_size - at);
        return p;
    }
    bool has(qint64 at, qint64 count) const {
        return at >= 0 && count >= 0 && at <= m_size - count && (!m_file || m_file->intact());
    }
    bool startsWith(qint64 at, const char* text, qint64 length) const {
        if (!has(at, length)) return false;
        for (qint64 k = 0; k < length; ++k)
            if (u8(at + k) != std::uint8_t(text[k])) return false;
        return true;
    }
    // Bytes at `at` and after: only where has() said they lie in these.
    std::uint8_t u8(qint64 at) const { return m_file ? m_file->byte(m_offset + at) : m_data[m_offset + at]; }
    std::uint32_t le16(qint64 at) const { return u8(at) | std::uint32_t(u8(at + 1)) << 8; }
    std::uint32_t le24(qint64 at) const { return le16(at) | std::uint32_t(u8(at + 2)) << 16; }
    std::uint32_t le32(qint64 at) const { return le16(at) | le16(at + 2) << 16; }
    std::uint64_t le64(qint64 at) const { return le32(at) | std::uint64_t(le32(at + 4)) << 32; }
    std::uint32_t be16(qint64 at) const { return std::uint32_t(u8(at)) << 8 | u8(at + 1); }
    std::uint32_t be32(qint64 at) const { return be16(at) << 16 | be16(at + 2); }
    std::uint64_t be64(qint64 at) const { return std::uint64_t(be32(at)) << 32 | be32(at + 4); }

    // A copy of the `count` bytes from `at`, as far as they lie in these.
    QByteArray copy(qint64 at, qint64 count) const {
        const PictureBytes p = part(at, count);
        if (m_file) return m_file->read(p.m_offset, p.m_size);
        return QByteArray(reinterpret_cast<const char*>(m_data + p.m_offset), qsizetype(p.m_size));
    }
    // Where the text (or the byte) first stands at `from` or after; -1 when nowhere.
    qint64 indexOf(const char* text, qint64 length, qint64 from = 0) const {
        for (qint64 at = std::max<qint64>(0, from); has(at, length); ++at)
            if (startsWith(at, text, length)) return at;
        return -1;
    }
    qint64 indexOf(char c, qint64 from = 0) const {
        for (qint64 at = std::max<qint64>(0, from); has(at, 1); ++at)
            if (u8(at) == std::uint8_t(c)) return at;
        return -1;
    }

private:
    const std::uint8_t* m_data = nullptr;
    platform::BlockFileReader* m_file = nullptr;
    qint64 m_offset = 0;   // of these bytes in the whole
    qint64 m_size = 0;
};

} // namespace pictures
