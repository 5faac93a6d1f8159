#include "vltdecode/BmpReader.h"

#include "core/ArgText.h"

#include "vltdecode/PictureHeader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

// Layout: "BITMAPFILEHEADER", then an info header whose first 4 bytes give
// its size: "BITMAPCOREHEADER" (12 bytes, OS/2 1.x), "BITMAPINFOHEADER" (40)
// and its longer versions (52 and 56 with the colour masks inside, 108 and
// 124 with colour space and profile), OS/2 2.x's header (up to 64 bytes;
// the same fields as the 40-byte one, then its own). The colour table
// follows the header (4 bytes a colour: blue, green, red, unused; 3 bytes
// after a 12-byte header); after a 40-byte header the colour masks come
// first. Rows are padded to 32 bits and stored bottom-up unless the height
// is negative. Run-length codings: pixels come as byte pairs: a count above
// 0 repeats the colour byte (RLE8) or alternates its two nibbles, high
// first (RLE4); a count of 0 is an escape: 0 end of row, 1 end of bitmap, 2
// a delta (two more bytes: right, up), 3..255 that many pixels given one by
// one (a byte or a nibble each), padded to a 16-bit word.

namespace pictures {
namespace {

constexpr qint64 kFileHeader = 14;
constexpr std::uint32_t kCoreHeader = 12;       // OS/2 1.x
constexpr std::uint32_t kSmallestOs2Header = 16;
constexpr std::uint32_t kLargestOs2Header = 64;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kMasksInHeader = 52;    // red, green and blue masks inside
constexpr std::uint32_t kAlphaInHeader = 56;    // and the alpha mask
// Codings. OS/2 2.x gives 3 and 4 meanings of its own.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kJpeg = 4, kPng = 5, kAlphaBitfields = 6;
constexpr std::uint32_t kOs2Huffman = 3, kOs2Rle24 = 4;
constexpr QRgb kBeyondPalette = 0xFF000000;   // black

using Bytes = PictureBytes;

bool isBmp(const Bytes& b) { return b.startsWith(0, "BM", 2) && b.has(kFileHeader, 4); }

bool isOs2v2(std::uint32_t headerSize) {
    return headerSize >= kSmallestOs2Header && headerSize <= kLargestOs2Header && headerSize != kInfoHeader &&
           headerSize != kMasksInHeader && headerSize != kAlphaInHeader;
}

// What the headers say.
struct Layout {
    std::uint32_t headerSize = 0;
    bool core = false, os2 = false;
    qint64 width = 0, height = 0;
    bool topDown = false;
    std::uint32_t bits = 0, coding = kRgb;
    std::array<std::uint32_t, 4> masks{};   // red, green, blue, alpha
    qint64 colours = 0;                     // entries of the colour table
    qint64 tableAt = 0, entryBytes = 4;
    qint64 pixelsAt = 0;
    bool runLength() const { return coding == kRle8 || coding == kRle4; }
};

// A header field that lies inside the header's own size; 0 past it (OS/2
// 2.x headers end where their writer stopped).
std::uint32_t field(const Bytes& b, std::uint32_t headerSize, std::uint32_t offset) {
    return offset + 4 <= headerSize ? b.le32(kFileHeader + offset) : 0;
}

QString headersEnd(const Bytes& b) { return QStringLiteral("the headers end after %1 bytes").arg(ArgText(b.size())); }

// The layout, or why the headers describe no picture read here.
QString readLayout(const Bytes& b, Layout& l) {
    if (!isBmp(b)) return QStringLiteral("not a BMP");
    l.headerSize = b.le32(kFileHeader);
    if (l.headerSize < kCoreHeader || (l.headerSize > kCoreHeader && l.headerSize < kSmallestOs2Header))
        return QStringLiteral("a header of %1 bytes, which no BMP has").arg(ArgText(l.headerSize));
    if (!b.has(kFileHeader, l.headerSize)) return headersEnd(b);
    l.pixelsAt = b.le32(10);
    l.core = l.headerSize == kCoreHeader;
    l.os2 = isOs2v2(l.headerSize);
    if (l.core) {
        l.width = b.le16(18);
        l.height = b.le16(20);
        l.bits = b.le16(24);
        l.entryBytes = 3;
    } else {
        l.width = std::int32_t(b.le32(18));
        l.height = std::int32_t(b.le32(22));
        l.bits = b.le16(28);
        l.coding = field(b, l.headerSize, 16);
    }
    if (l.height < 0) {
        l.topDown = true;
        l.height = -l.height;
    }
    if (l.os2 && l.coding == kOs2Huffman)
        return QStringLiteral("an OS/2 bitmap coded by Huffman (1D) coding, which is not read");
    if (l.os2 && l.coding == kOs2Rle24)
        return QStringLiteral("an OS/2 bitmap coded by 24-bit run-length coding, which is not read");
    if (!l.os2 && l.coding == kJpeg) return QStringLiteral("a BMP holding a JPEG picture, which is not read");
    if (!l.os2 && l.coding == kPng) return QStringLiteral("a BMP holding a PNG picture, which is not read");
    const bool masked = !l.os2 && (l.coding == kBitfields || l.coding == kAlphaBitfields);
    if (l.coding != kRgb && !l.runLength() && !masked)
        return QStringLiteral("a BMP of coding %1, which is not read").arg(ArgText(l.coding));
    if (l.runLength() && l.bits != (l.coding == kRle4 ? 4u : 8u))
        return QStringLiteral("a run-length coding for %1 bits per pixel announced with %2 bits")
            .arg(ArgText(l.coding == kRle4 ? 4 : 8), ArgText(l.bits));
    if (masked && l.bits != 16 && l.bits != 32)
        return QStringLiteral("colour masks for pixels of %1 bits; masks are read for 16 and 32 bits").arg(ArgText(l.bits));
    if (!masked && l.bits != 1 && l.bits != 2 && l.bits != 4 && l.bits != 8 && l.bits != 16 && l.bits != 24 && l.bits != 32)
        return QStringLiteral("pixels of %1 bits, which no BMP has").arg(ArgText(l.bits));
    if (l.runLength() && l.topDown)
        return QStringLiteral("run-length coded rows stored top-down, which the format does not allow");
    if (l.width <= 0 || l.height == 0 || l.width * l.height > kMaxPicturePixels)
        return QStringLiteral("a picture of %1 x %2 pixels (1 to %3 pixels are read)")
            .arg(ArgText(l.width), ArgText(l.height), ArgText(kMaxPicturePixels));

    // The masks: after a 40-byte header, inside the longer ones; the
    // format's own where the pixels are not given by masks.
    l.tableAt = kFileHeader + l.headerSize;
    if (masked) {
        const bool alpha = l.coding == kAlphaBitfields;
        if (l.headerSize == kInfoHeader) {
            const qint64 count = alpha ? 4 : 3;
            if (!b.has(l.tableAt, 4 * count))
                return QStringLiteral("the file is cut short: its colour masks end after %1 of %2 bytes")
                    .arg(ArgText(std::max<qint64>(0, b.size() - l.tableAt)), ArgText(4 * count));
            for (qint64 k = 0; k < count; ++k) l.masks[std::size_t(k)] = b.le32(l.tableAt + 4 * k);
            l.tableAt += 4 * count;
        } else {
            for (std::uint32_t k = 0; k < 4; ++k) l.masks[k] = field(b, l.headerSize, 40 + 4 * k);
        }
    } else if (l.bits == 16) {
        l.masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (l.bits == 32 || l.bits == 24) {
        l.masks = {0xFF0000, 0xFF00, 0xFF, 0};
    }

    // The colour table: as many colours as the header says it uses, else
    // one for each pixel value.
    if (l.bits <= 8) {
        const qint64 full = qint64(1) << l.bits;
        const qint64 used = l.core ? 0 : field(b, l.headerSize, 32);
        l.colours = used > 0 && used < full ? used : full;
        if (!b.has(l.tableAt, l.colours * l.entryBytes))
            return QStringLiteral("the file is cut short: the colour table of %1 colours ends after %2 bytes")
                .arg(ArgText(l.colours), ArgText(std::max<qint64>(0, b.size() - l.tableAt)));
    }
    if (!b.has(l.pixelsAt, 0)) return QStringLiteral("the file is cut short: the pixel data would start after the end of the file");
    return {};
}

std::vector<QRgb> colourTable(const Bytes& b, const Layout& l) {
    std::vector<QRgb> table(std::size_t(l.colours));
    for (qint64 i = 0; i < l.colours; ++i) {
        const qint64 at = l.tableAt + l.entryBytes * i;
        table[std::size_t(i)] = qRgb(b.u8(at + 2), b.u8(at + 1), b.u8(at));
    }
    return table;
}

// One channel of a colour mask, its value widened to 8 bits by bit
// replication: its bits repeated from the top until 8 are filled (a 5-bit
// 31 and a 4-bit 15 are 255, a 5-bit 16 is 132, a 1-bit 1 is 255); a wider
// channel keeps its top 8 bits (a 10-bit 1023 is 255).
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0, bits = 0;
    explicit Channel(std::uint32_t m) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        bits = 32 - std::countl_zero(m >> shift);
    }
    std::uint32_t of(std::uint32_t pixel) const {
        if (bits == 0) return 0;
        const std::uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8) return v >> (bits - 8);
        std::uint32_t out = 0;
        for (int at = 8 - bits; at > -bits; at -= bits) out |= at >= 0 ? v << at : v >> -at;
        return out & 0xFF;
    }
};

// Follows the run-length coding from `at` to its end-of-bitmap mark or the
// end of the data, handing every run to `draw(x, y, count, pixel)`: `count`
// pixels from (x, y), counted from the bottom-left, the k-th of index
// pixel(k). What falls outside the picture is for `draw` to drop. True when
// the mark was reached. Each step takes at least one byte: the walk is
// bounded by the file's bytes, whatever size its header announces.
template <typename Draw>
bool followCoding(const Bytes& b, qint64 at, bool fourBits, Draw&& draw) {
    qint64 x = 0, y = 0;
    while (b.has(at, 2)) {
        const std::uint32_t count = b.u8(at), code = b.u8(at + 1);
        at += 2;
        if (count != 0) {   // a run
            draw(x, y, count, [code, fourBits](std::uint32_t k) {
                return fourBits ? ((k % 2 == 0) ? code >> 4 : code & 0x0F) : code;
            });
            x += count;
            continue;
        }
        if (code == 0) {   // end of row
            x = 0;
            ++y;
            continue;
        }
        if (code == 1) return true;   // end of bitmap
        if (code == 2) {              // delta
            if (!b.has(at, 2)) return false;
            x += b.u8(at);
            y += b.u8(at + 1);
            at += 2;
            continue;
        }
        // Absolute mode: `code` pixels given one by one.
        const qint64 dataBytes = fourBits ? (code + 1) / 2 : code;
        if (!b.has(at, dataBytes)) return false;
        draw(x, y, code, [&b, at, fourBits](std::uint32_t k) {
            const std::uint32_t byte = b.u8(at + (fourBits ? k / 2 : k));
            return fourBits ? ((k % 2 == 0) ? byte >> 4 : byte & 0x0F) : byte;
        });
        x += code;
        at += (dataBytes + 1) & ~qint64(1);
    }
    return false;
}

// The pixels of a run that lie inside a picture of `width` x `height`:
// none left of it (the coding never moves left), none past its right edge
// (runs are cut there, not wrapped to the next row).
qint64 insidePicture(qint64 x, qint64 y, qint64 count, qint64 width, qint64 height) {
    if (y < 0 || y >= height || x >= width) return 0;
    return std::min(count, width - x);
}

BmpPicture refused(const QString& problem) {
    BmpPicture out;
    out.problem = problem;
    return out;
}

QImage allocate(const Layout& l, bool alpha, QString& problem) {
    QImage image(int(l.width), int(l.height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        problem = QStringLiteral("not enough memory for a picture of %1 x %2 pixels").arg(ArgText(l.width), ArgText(l.height));
    return image;
}

BmpPicture decodeRunLength(const Bytes& b, const Layout& l) {
    const bool fourBits = l.coding == kRle4;
    // Whether the file holds its picture is found before the picture is
    // allocated: a few bytes can announce 100 million pixels and end at
    // once. Data that ends before its end-of-bitmap mark is a file cut
    // short, unless it set every pixel: some writers leave the mark out,
    // and nothing is missing then. The coding only moves forward, so no
    // pixel is set twice: every pixel is set when as many were set as the
    // picture has.
    qint64 set = 0;
    const bool endMark = followCoding(b, l.pixelsAt, fourBits, [&](qint64 x, qint64 y, qint64 count, auto&&) {
        set += insidePicture(x, y, count, l.width, l.height);
    });
    if (!endMark && set < l.width * l.height)
        return refused(QStringLiteral("the file is cut short: the run-length coded rows end before their "
                                      "end-of-bitmap mark"));
    const std::vector<QRgb> table = colourTable(b, l);
    QString problem;
    QImage image = allocate(l, false, problem);
    if (image.isNull()) return refused(problem);
    // Every pixel the coding skips is colour index 0.
    image.fill(table.empty() ? kBeyondPalette : table[0]);
    followCoding(b, l.pixelsAt, fourBits, [&](qint64 x, qint64 y, qint64 count, auto&& pixel) {
        const qint64 inside = insidePicture(x, y, count, l.width, l.height);
        if (inside <= 0) return;
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(int(l.height - 1 - y))) + x;
        for (qint64 k = 0; k < inside; ++k) {
            const std::uint32_t index = pixel(std::uint32_t(k));
            row[k] = index < table.size() ? table[index] : kBeyondPalette;
        }
    });
    BmpPicture out;
    out.image = image;
    return out;
}

BmpPicture decodeStored(const Bytes& b, const Layout& l) {
    // Rows padded to whole 32-bit words. The picture's size is bounded (see
    // readLayout): the product fits.
    const qint64 rowBytes = (l.width * l.bits + 31) / 32 * 4;
    const qint64 needed = rowBytes * l.height;
    if (!b.has(l.pixelsAt, needed)) {
        const qint64 present = std::clamp<qint64>(b.size() - l.pixelsAt, 0, needed);
        return refused(QStringLiteral("the file is cut short: the pixel rows end after %1 of %2 bytes (%3 of %4 rows)")
                           .arg(ArgText(present), ArgText(needed), ArgText(present / rowBytes), ArgText(l.height)));
    }
    const bool alpha = l.masks[3] != 0;
    QString problem;
    QImage image = allocate(l, alpha, problem);
    if (image.isNull()) return refused(problem);
    const std::vector<QRgb> table = l.bits <= 8 ? colourTable(b, l) : std::vector<QRgb>();
    const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]), opacity(l.masks[3]);
    // 16-bit pixels have 65536 values: each is worked out once.
    std::vector<QRgb> sixteen;
    auto colourOf = [&](std::uint32_t pixel) {
        return qRgba(int(red.of(pixel)), int(green.of(pixel)), int(blue.of(pixel)), alpha ? int(opacity.of(pixel)) : 255);
    };
    if (l.bits == 16) {
        sixteen.resize(65536);
        for (std::uint32_t v = 0; v < 65536; ++v) sixteen[v] = colourOf(v);
    }
    const std::uint32_t valueMask = l.bits <= 8 ? (1u << l.bits) - 1 : 0;
    for (qint64 y = 0; y < l.height; ++y) {
        const QByteArray stored = b.copy(l.pixelsAt + y * rowBytes, rowBytes);
        // A file that failed while it was read gives no more rows; the
        // caller asks it why.
        if (stored.size() != rowBytes) return refused(QStringLiteral("changed while it was read"));
        const auto* in = reinterpret_cast<const std::uint8_t*>(stored.constData());
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(int(l.topDown ? y : l.height - 1 - y)));
        switch (l.bits) {
        case 1:
        case 2:
        case 4:
        case 8:
            for (qint64 x = 0; x < l.width; ++x) {
                const qint64 bit = x * l.bits;
                const std::uint32_t index = (in[bit / 8] >> (8 - l.bits - bit % 8)) & valueMask;
                row[x] = index < table.size() ? table[index] : kBeyondPalette;
            }
            break;
        case 16:
            for (qint64 x = 0; x < l.width; ++x) row[x] = sixteen[in[2 * x] | std::uint32_t(in[2 * x + 1]) << 8];
            break;
        case 24:
            for (qint64 x = 0; x < l.width; ++x) row[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
            break;
        default:
            for (qint64 x = 0; x < l.width; ++x) {
                const std::uint8_t* p = in + 4 * x;
                row[x] = colourOf(p[0] | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
            }
            break;
        }
    }
    BmpPicture out;
    out.image = image;
    out.alpha = alpha;
    return out;
}

BmpPicture decodeBmp(const Bytes& b) {
    Layout l;
    if (const QString problem = readLayout(b, l); !problem.isEmpty()) return refused(problem);
    return l.runLength() ? decodeRunLength(b, l) : decodeStored(b, l);
}

} // namespace

bool IsBmp(const QByteArray& bytes) { return isBmp(Bytes(bytes)); }
bool IsBmp(const PictureBytes& bytes) { return isBmp(bytes); }

bool IsRunLengthBmp(const QByteArray& bytes) {
    const Bytes b(bytes);
    if (!isBmp(b)) return false;
    const std::uint32_t headerSize = b.le32(kFileHeader);
    if (headerSize < 20 || !b.has(kFileHeader, 20)) return false;
    const std::uint32_t coding = b.le32(kFileHeader + 16);
    return coding == kRle8 || coding == kRle4;
}

BmpPicture DecodeBmp(const QByteArray& bytes) { return decodeBmp(Bytes(bytes)); }
BmpPicture DecodeBmp(const PictureBytes& bytes) { return decodeBmp(bytes); }

bool IsBmpFile(const QString& path) {
    platform::BlockFileReader file(path);
    return file.isOpen() && isBmp(Bytes(file));
}

BmpRead ReadBmpFile(const QString& path, QImage& image, QString* error, bool* alpha) {
    // Read in blocks, never mapped: a file another program shortens while
    // it is read is refused, not a fault (see platform/BlockFileReader.h).
    platform::BlockFileReader file(path);
    const Bytes b(file);
    if (!file.isOpen() || !isBmp(b)) return BmpRead::NotBmp;
    BmpPicture decoded = decodeBmp(b);
    // What the file's failure left of the walk is no picture, whatever it says.
    if (const QString why = file.finish(); !why.isEmpty()) decoded.problem = why;
    if (!decoded.problem.isEmpty()) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, decoded.problem);
        return BmpRead::Refused;
    }
    image = decoded.image;
    if (alpha) *alpha = decoded.alpha;
    return BmpRead::Read;
}

} // namespace pictures
