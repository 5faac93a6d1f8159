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
constexpr std::uint8_t kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B, kGraphicControl = 0xF9;
constexpr std::uint8_t kTableFlag = 0x80, kInterlaceFlag = 0x40;
constexpr qsizetype kFullTableBytes = 3 * 256;
constexpr qsizetype kLargestSubBlock = 255;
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

GifFirstPictureAt FindGifFirstPicture(const Bytes& b) {
    GifFirstPictureAt found;
    if (!b.startsWith(0, "GIF87a", 6) && !b.startsWith(0, "GIF89a", 6)) return found;
    if (!b.has(kHeader, kScreen)) return found;
    qint64 at = kHeader + kScreen + colourTableBytes(b.u8(kHeader + 4));
    while (b.has(at, 1)) {
        const std::uint8_t block = b.u8(at);
        if (block == kTrailer) break;
        if (block == kImage) {
            if (b.has(at, kDescriptor)) found.descriptor = at;
            break;
        }
        if (block != kExtension) {
            ++at;   // a stray byte between blocks
            continue;
        }
        // An extension: its label, then sub-blocks up to their terminator.
        if (!b.has(at, 2)) break;
        const std::uint8_t label = b.u8(at + 1);
        const qint64 start = at;
        at += 2;
        bool ended = false;
        while (b.has(at, 1)) {
            const std::uint8_t size = b.u8(at);
            at += 1 + size;
            if (size == 0) {
                ended = true;
                break;
            }
        }
        if (!ended || !b.has(start, at - start)) break;
        if (label == kGraphicControl) {
            found.control = start;
            found.controlBytes = at - start;
        }
    }
    if (found.descriptor < 0) found.control = -1, found.controlBytes = 0;
    return found;
}

QString GifCodedDataShortfall(const Bytes& b) {
    const qint64 at = FindGifFirstPicture(b).descriptor;
    if (at < 0) return {};   // no GIF, or no picture: the roads refuse it
    const qint64 width = b.le16(at + 5), height = b.le16(at + 7);
    if (width == 0 || height == 0) return {};
    return codedDataShortfall(b, at + kDescriptor + colourTableBytes(b.u8(at + 9)), width, height);
}

QByteArray GifFirstPictureAlone(const Bytes& b, bool keepTransparency) {
    const GifFirstPictureAt first = FindGifFirstPicture(b);
    if (first.descriptor < 0) return {};
    const std::uint8_t screenPacked = b.u8(kHeader + 4);
    const qint64 globalTable = colourTableBytes(screenPacked);
    const qint64 at = first.descriptor;
    // The last graphic control before the picture.
    QByteArray control = first.control >= 0 ? b.copy(first.control, first.controlBytes) : QByteArray();
    const std::uint32_t width = b.le16(at + 5), height = b.le16(at + 7);
    const std::uint8_t imagePacked = b.u8(at + 9);
    if (width == 0 || height == 0) return {};
    const qint64 localTable = colourTableBytes(imagePacked);
    // The table the picture is drawn with: its own, else the screen's.
    QByteArray table = localTable > 0 ? b.copy(at + kDescriptor, localTable) : b.copy(kHeader + kScreen, globalTable);
    if (table.size() != (localTable > 0 ? localTable : globalTable)) return {};
    qint64 data = at + kDescriptor + localTable;
    if (!b.has(data, 1)) return {};

    QByteArray out = b.copy(0, 6);
    auto put16 = [&out](std::uint32_t v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    put16(width);
    put16(height);
    const bool hasTable = !table.isEmpty();
    // A full table of 256 colours (size bits 7), the colour resolution kept.
    out += char(hasTable ? (kTableFlag | (screenPacked & 0x70) | 0x07) : (screenPacked & 0x70));
    out += char(b.u8(kHeader + 5));   // the background colour index
    out += char(b.u8(kHeader + 6));   // the pixel aspect ratio
    if (hasTable) out += table + QByteArray(kFullTableBytes - table.size(), '\0');
    if (!control.isEmpty()) {
        // Label, block size (4), then the packed byte whose lowest bit
        // marks the transparent colour.
        if (!keepTransparency && control.size() > 3 && quint8(control[2]) >= 1) control[3] = char(quint8(control[3]) & 0xFE);
        out += control;
    }
    out += char(kImage);
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    out += char(imagePacked & kInterlaceFlag);   // no table of its own: the screen's is its own
    out += char(b.u8(data));                     // the LZW minimum code size
    // The data sub-blocks up to their terminator, or as far as the file
    // goes (the walk found what is there enough), in whole sub-blocks.
    ++data;
    QByteArray codes;
    while (b.has(data, 1)) {
        const std::uint8_t size = b.u8(data);
        if (size == 0) break;
        codes += b.copy(data + 1, size);
        data += 1 + size;
    }
    for (qsizetype k = 0; k < codes.size(); k += kLargestSubBlock) {
        const QByteArray part = codes.mid(k, kLargestSubBlock);
        out += char(part.size());
        out += part;
    }
    out += '\0';
    out += char(kTrailer);
    return out;
}

QByteArray GifFileFirstPictureAlone(const QString& path, bool keepTransparency, QString* problem, bool* gif) {
    if (gif) *gif = false;
    platform::BlockFileReader file(path);
    if (!file.isOpen()) return {};   // the decoders say why
    const Bytes bytes(file);
    if (gif) *gif = bytes.startsWith(0, "GIF87a", 6) || bytes.startsWith(0, "GIF89a", 6);
    const QByteArray alone = GifFirstPictureAlone(bytes, keepTransparency);
    if (const QString why = file.finish(); !why.isEmpty()) {
        if (problem) *problem = why;
        return {};
    }
    return alone;
}

QString GifFileCodedDataShortfall(const QString& path) {
    platform::BlockFileReader file(path);
    if (!file.isOpen()) return {};   // the decoders say why
    const QString shortfall = GifCodedDataShortfall(Bytes(file));
    if (const QString why = file.finish(); !why.isEmpty()) return why;
    return shortfall;
}

} // namespace pictures
