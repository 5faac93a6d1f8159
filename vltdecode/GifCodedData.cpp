#include "vltdecode/GifCodedData.h"

#include "core/ArgText.h"

#include <array>
#include <cstdint>

// Layout: GIF89a, 17-23 (header, logical screen, colour tables), 20 (image
// descriptor), 22 (table-based image data: the LZW minimum code size, then
// sub-blocks of at most 255 bytes ending in a block of none) and appendix F
// (variable-length-code LZW: codes packed from the lowest bit, the clear
// code 2^size and the end code after it, the code size growing by one bit
// when the table's next entry needs it, up to 12 bits and 4096 entries).

namespace pictures {
namespace {

using Bytes = PictureBytes;

constexpr qint64 kHeader = 6, kScreen = 7, kDescriptor = 10;
constexpr std::uint8_t kExtension = 0x21, kImage = 0x2C;
constexpr int kLargestCodeBits = 12;
constexpr int kTableEntries = 1 << kLargestCodeBits;

qint64 colourTableBytes(std::uint8_t packed) { return (packed & 0x80) ? 3 * (qint64(2) << (packed & 0x07)) : 0; }

// The bits of the data sub-blocks from `at` on, lowest first.
class SubBlockBits {
public:
    SubBlockBits(const Bytes& b, qint64 at) : m_b(b), m_at(at) {}
    // The next code of `size` bits; -1 when the data ends first.
    int code(int size) {
        while (m_held < size) {
            const int next = byte();
            if (next < 0) return -1;
            m_bits |= std::uint32_t(next) << m_held;
            m_held += 8;
        }
        const int value = int(m_bits & ((1u << size) - 1));
        m_bits >>= size;
        m_held -= size;
        return value;
    }

private:
    int byte() {
        if (m_left == 0) {
            if (m_ended || !m_b.has(m_at, 1)) return -1;
            m_left = m_b.u8(m_at++);
            if (m_left == 0) {   // the block terminator
                m_ended = true;
                return -1;
            }
        }
        if (!m_b.has(m_at, 1)) return -1;
        --m_left;
        return m_b.u8(m_at++);
    }
    const Bytes& m_b;
    qint64 m_at;
    int m_left = 0;
    bool m_ended = false;
    std::uint32_t m_bits = 0;
    int m_held = 0;
};

QString pixelsOf(qint64 width, qint64 height) {
    return QStringLiteral("%1 x %2").arg(ArgText(width), ArgText(height));
}

// Decodes the codes of one picture, counting the pixels they give.
QString codedDataShortfall(const Bytes& b, qint64 at, qint64 width, qint64 height) {
    const qint64 wanted = width * height;
    if (!b.has(at, 1)) return QStringLiteral("the file is cut short: the data of its picture is missing");
    const int leastSize = b.u8(at);
    // Sizes of 1 to 11 bits leave room for the clear and end codes under
    // the 12-bit limit; writers use 2 to 8.
    if (leastSize < 1 || leastSize >= kLargestCodeBits)
        return QStringLiteral("the picture is damaged: its coded data starts with a code size of %1 bits, which no GIF has")
            .arg(leastSize);
    SubBlockBits bits(b, at + 1);
    const int clear = 1 << leastSize, end = clear + 1;
    // The length of each table entry's pixel string.
    std::array<std::uint16_t, kTableEntries> length{};
    for (int i = 0; i < clear; ++i) length[std::size_t(i)] = 1;
    int next = clear + 2, size = leastSize + 1, previous = -1;
    qint64 pixels = 0;
    auto endsEarly = [&](const QString& how) {
        return how.arg(pixelsOf(width, height), ArgText(pixels), ArgText(wanted));
    };
    while (pixels < wanted) {
        const int code = bits.code(size);
        if (code < 0)
            return endsEarly(QStringLiteral("the file is cut short: the coded data of its picture of %1 ends after %2 of its %3 pixels"));
        if (code == clear) {
            next = clear + 2;
            size = leastSize + 1;
            previous = -1;
            continue;
        }
        if (code == end)
            return endsEarly(QStringLiteral("the picture is damaged: the coded data of its picture of %1 ends after %2 of its %3 pixels"));
        if (previous < 0) {
            if (code > end)
                return endsEarly(QStringLiteral("the picture is damaged: the coded data of its picture of %1 holds a code its table "
                                                "does not hold, after %2 of its %3 pixels"));
            pixels += 1;
            previous = code;
            continue;
        }
        if (code < next) {
            pixels += length[std::size_t(code)];
        } else if (code == next && next < kTableEntries) {
            pixels += length[std::size_t(previous)] + 1;
        } else {
            return endsEarly(QStringLiteral("the picture is damaged: the coded data of its picture of %1 holds a code its table "
                                            "does not hold, after %2 of its %3 pixels"));
        }
        const auto added = std::uint16_t(length[std::size_t(previous)] + 1);
        // A full table takes no entries; the codes stay at 12 bits until a
        // clear code (writers may wait with it).
        if (next < kTableEntries) {
            length[std::size_t(next)] = added;
            ++next;
            if (next == (1 << size) && size < kLargestCodeBits) ++size;
        }
        previous = code;
    }
    return {};
}

} // namespace

QString GifCodedDataShortfall(const Bytes& b) {
    if (!b.startsWith(0, "GIF87a", 6) && !b.startsWith(0, "GIF89a", 6)) return {};
    if (!b.has(kHeader, kScreen)) return {};
    qint64 at = kHeader + kScreen + colourTableBytes(b.u8(kHeader + 4));
    // The blocks up to the first picture: extensions, each a label and its
    // sub-blocks.
    while (b.has(at, 1)) {
        const std::uint8_t block = b.u8(at);
        if (block == kExtension) {
            at += 2;
            while (b.has(at, 1)) {
                const std::uint8_t size = b.u8(at);
                at += 1 + size;
                if (size == 0) break;
            }
            continue;
        }
        if (block != kImage || !b.has(at, kDescriptor)) return {};   // the trailer, or the decoders' to refuse
        const qint64 width = b.le16(at + 5), height = b.le16(at + 7);
        if (width == 0 || height == 0) return {};
        return codedDataShortfall(b, at + kDescriptor + colourTableBytes(b.u8(at + 9)), width, height);
    }
    return {};
}

QString GifFileCodedDataShortfall(const QString& path) {
    platform::BlockFileReader file(path);
    if (!file.isOpen()) return {};   // the decoders say why
    const QString shortfall = GifCodedDataShortfall(Bytes(file));
    if (const QString why = file.finish(); !why.isEmpty()) return why;
    return shortfall;
}

} // namespace pictures
