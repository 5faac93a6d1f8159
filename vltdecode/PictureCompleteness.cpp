#include "vltdecode/PictureCompleteness.h"

#include "core/ArgText.h"

#include "vltdecode/LzwCoding.h"
#include "vltdecode/PictureBytes.h"

#include <algorithm>
#include <cstdint>
#include <limits>

// Layouts: BMP ("BITMAPFILEHEADER", "BITMAPINFOHEADER" and the RLE8/RLE4
// escapes of the Windows bitmap format), JPEG (ITU-T T.81, B.1.1: markers and
// segment lengths), PNG (ISO/IEC 15948, 5.3: chunks), GIF (GIF89a, 17-27:
// blocks and sub-blocks).

namespace pictures {
namespace {

using Bytes = PictureBytes;

// --- BMP ---------------------------------------------------------------
constexpr qint64 kBmpFileHeader = 14;
constexpr std::uint32_t kBmpCoreHeader = 12;   // the old OS/2 header: 16-bit sizes
constexpr std::uint32_t kBmpInfoHeader = 40;
constexpr std::uint32_t kBmpLargestHeader = 124;   // the version 5 header
constexpr std::uint32_t kBmpMaxBits = 32;
constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// The run-length coded rows must reach their end-of-bitmap mark, unless
// they set every pixel of the picture before the data ends (some writers
// leave the mark out then). The coding only moves forward, so counting the
// pixels placed inside the picture tells whether all were set.
QString rleCutShort(const Bytes& b, qint64 at, bool fourBits, qint64 width, qint64 height) {
    qint64 x = 0, y = 0, set = 0;
    auto place = [&](qint64 count) {
        if (y >= 0 && y < height && x < width) set += std::min(count, width - x);
        x += count;
    };
    while (b.has(at, 2)) {
        const std::uint32_t count = b.u8(at), code = b.u8(at + 1);
        at += 2;
        if (count != 0) {   // a run: count, colour
            place(count);
            continue;
        }
        if (code == 0) {   // end of row
            x = 0;
            ++y;
            continue;
        }
        if (code == 1) return {};   // end of bitmap
        if (code == 2) {            // delta: two more bytes
            if (!b.has(at, 2)) break;
            x += b.u8(at);
            y += b.u8(at + 1);
            at += 2;
            continue;
        }
        // Absolute mode: `code` pixels, their bytes padded to a 16-bit word.
        const qint64 bytes = fourBits ? (code + 1) / 2 : code;
        if (!b.has(at, bytes)) break;
        place(code);
        at += (bytes + 1) & ~qint64(1);
    }
    if (width > 0 && height > 0 && set == width * height) return {};
    return QStringLiteral("the run-length coded rows end before their end-of-bitmap mark");
}

// The bytes of the colour masks (bit-field pictures with the 40-byte header)
// and of the colour table (pictures of 8 bits a pixel or fewer: as many
// colours as the header says it uses, else one for each pixel value) must
// lie in the file. Headers of a size no BMP has are left to the decoder.
QString bmpTableCutShort(const Bytes& b, std::uint32_t headerSize, std::uint32_t bits, std::uint32_t compression) {
    if (headerSize < kBmpCoreHeader || headerSize > kBmpLargestHeader) return {};
    const bool core = headerSize == kBmpCoreHeader;
    qint64 masks = 0;
    if (headerSize == kBmpInfoHeader && compression == kBiBitfields) masks = 12;
    if (headerSize == kBmpInfoHeader && compression == kBiAlphaBitfields) masks = 16;
    qint64 colours = 0;
    if (bits >= 1 && bits <= 8) {
        // The count of colours used, where the header is long enough to hold it.
        const qint64 used = core || headerSize < 36 || !b.has(46, 4) ? 0 : b.le32(46);
        colours = used > 0 && used < (qint64(1) << bits) ? used : qint64(1) << bits;
    }
    const qint64 start = kBmpFileHeader + headerSize;
    const qint64 length = masks + colours * (core ? 3 : 4);
    if (length == 0 || b.has(start, length)) return {};
    return QStringLiteral("the colour table ends after %1 of %2 bytes")
        .arg(ArgText(std::max<qint64>(0, b.size() - start)), ArgText(length));
}

QString bmpCutShort(const Bytes& b) {
    if (!b.has(kBmpFileHeader, 4)) return QStringLiteral("the headers end after %1 bytes").arg(b.size());
    const qint64 pixelOffset = b.le32(10);
    const std::uint32_t headerSize = b.le32(kBmpFileHeader);
    qint64 width = 0, height = 0;
    std::uint32_t bits = 0, compression = kBiRgb;
    if (headerSize == kBmpCoreHeader) {
        if (!b.has(kBmpFileHeader, kBmpCoreHeader)) return QStringLiteral("the headers end after %1 bytes").arg(b.size());
        width = b.le16(18);
        height = b.le16(20);
        bits = b.le16(24);
    } else {
        // OS/2 headers may be as short as 16 bytes: what lies past them is
        // not read as theirs.
        if (!b.has(kBmpFileHeader, std::max<qint64>(16, std::min<qint64>(headerSize, 40))))
            return QStringLiteral("the headers end after %1 bytes").arg(b.size());
        width = std::int32_t(b.le32(18));
        height = std::int32_t(b.le32(22));
        bits = b.le16(28);
        // An OS/2 header may end before its coding field: then it is 0.
        compression = headerSize >= 20 ? b.le32(30) : kBiRgb;
    }
    // OS/2's own codings of 3 and 4 (Huffman, 24-bit runs) are refused by the
    // reader by name, not counted here as rows stored.
    const bool os2 = headerSize >= 16 && headerSize <= 64 && headerSize != kBmpInfoHeader && headerSize != 52 && headerSize != 56;
    if (os2 && (compression == kBiBitfields || compression == 4)) return {};
    if (height < 0) height = -height;   // rows stored top-down
    // The colour masks and the colour table follow the headers; a decoder
    // given a file that ends inside them takes whatever memory follows as
    // colours.
    if (const QString cut = bmpTableCutShort(b, headerSize, bits, compression); !cut.isEmpty()) return cut;
    if (compression == kBiRle8 || compression == kBiRle4) {
        if (!b.has(pixelOffset, 0)) return QStringLiteral("the pixel data would start after the end of the file");
        return rleCutShort(b, pixelOffset, compression == kBiRle4, width, height);
    }
    if (compression != kBiRgb && compression != kBiBitfields && compression != kBiAlphaBitfields) return {};
    // Not a picture at all (no BMP has more than 32 bits a pixel): the
    // decoder says so.
    if (width <= 0 || bits == 0 || bits > kBmpMaxBits) return {};
    // Rows padded to whole 32-bit words.
    const qint64 rowBytes = (width * bits + 31) / 32 * 4;
    // A damaged header may ask for more rows than any file could hold; the
    // product would not fit in a number either.
    if (height > 0 && rowBytes > (std::numeric_limits<qint64>::max() - pixelOffset) / height)
        return QStringLiteral("the header asks for %1 x %2 pixels of %3 bits, more than any file holds")
            .arg(ArgText(width), ArgText(height), ArgText(bits));
    const qint64 needed = pixelOffset + rowBytes * height;
    if (b.size() >= needed) return {};
    const qint64 present = std::max<qint64>(0, b.size() - pixelOffset);
    return QStringLiteral("the pixel rows end after %1 of %2 bytes (%3 of %4 rows)")
        .arg(ArgText(present), ArgText(rowBytes * height), ArgText(present / rowBytes), ArgText(height));
}

// --- JPEG --------------------------------------------------------------
constexpr std::uint8_t kMarker = 0xFF, kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kTem = 0x01;
constexpr std::uint8_t kRst0 = 0xD0, kRst7 = 0xD7;

QString jpegCutShort(const Bytes& b) {
    const QString noEnd = QStringLiteral("the end-of-image marker is missing");
    // Segments up to the first scan; a thumbnail inside them has its own
    // end marker, which must not count.
    qint64 at = 2;
    for (;;) {
        while (b.has(at, 1) && b.u8(at) != kMarker) ++at;   // stray bytes, tolerated by decoders
        while (b.has(at + 1, 1) && b.u8(at + 1) == kMarker) ++at;   // fill bytes
        if (!b.has(at, 2)) return noEnd;
        const std::uint8_t marker = b.u8(at + 1);
        at += 2;
        // FF 00 between segments is stray coded data the decoder discards,
        // searching on after it: no segment, no length.
        if (marker == 0x00) continue;
        if (marker == kEoi) return QStringLiteral("the picture ends before its first scan");
        if (marker == kTem || marker == kSoi || (marker >= kRst0 && marker <= kRst7)) continue;
        if (!b.has(at, 2)) return noEnd;
        // A length counts its own two bytes; below 2 the decoder skips just those.
        const qint64 length = b.be16(at);
        at += std::max<qint64>(2, length);
        if (marker == kSos) break;
    }
    // Inside the coded data a 0xFF byte is always followed by 0x00 or a
    // restart marker, so the first FF D9 is the end of the picture.
    for (; b.has(at, 2); ++at)
        if (b.u8(at) == kMarker && b.u8(at + 1) == kEoi) return {};
    return noEnd;
}

// --- Compressed data that cannot fill its picture ------------------------
// (LZW's bound, for TIFF and GIF: LzwCoding.h.)
// Deflate codes at most 258 bytes in a match of two bits at best (a length
// and a distance code of one bit each), so a byte of deflate data gives at
// most 1032 bytes (RFC 1951, 3.2.5). A decoder handed a picture whose data
// cannot fill it allocates the whole picture first and decodes what there
// is: a 171-byte TIFF announcing 10000 x 10000 took 32 s and 800 MB to show
// a black picture. Such a file is refused before any decoder sees it.
constexpr qint64 kDeflateMostPerByte = 1032;
// A few bytes more for each stream: its header, and the last partial byte.
constexpr qint64 kDeflateStreamSlack = 16;
// PackBits codes at most 128 bytes in two (TIFF 6.0, section 9).
constexpr qint64 kPackBitsMostPerByte = 64;
constexpr qint64 kPackBitsStreamSlack = 2;

// a x b for a, b >= 0, or the largest number when that would not fit:
// sizes and counts come from the file and may be anything.
qint64 product(qint64 a, qint64 b) {
    if (a <= 0 || b <= 0) return 0;
    return a > std::numeric_limits<qint64>::max() / b ? std::numeric_limits<qint64>::max() : a * b;
}

// a + b for a, b >= 0, or the largest number when that would not fit.
qint64 total(qint64 a, qint64 b) { return a > std::numeric_limits<qint64>::max() - b ? std::numeric_limits<qint64>::max() : a + b; }

// The bytes a picture's rows hold at least: `bits` a pixel, without padding.
qint64 rowBytesAtLeast(qint64 width, qint64 bits) { return product(width, bits) / 8; }

QString cannotFill(const char* coding, qint64 coded, qint64 width, qint64 height, qint64 needed) {
    return QStringLiteral("its %1 bytes of %2 data cannot fill its picture of %3 x %4 pixels (%5 bytes)")
        .arg(ArgText(coded), QLatin1String(coding), ArgText(width), ArgText(height), ArgText(needed));
}

// --- PNG ---------------------------------------------------------------
constexpr qint64 kPngSignature = 8;
constexpr std::uint32_t kIhdr = 0x49484452;   // "IHDR"
constexpr std::uint32_t kIdat = 0x49444154;   // "IDAT"
constexpr std::uint32_t kIend = 0x49454E44;   // "IEND"
constexpr qint64 kIhdrLength = 13;

// Samples a pixel, by colour type (grey, -, RGB, palette, grey + alpha, -, RGBA).
qint64 pngChannels(std::uint8_t colourType) {
    switch (colourType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

// The picture's filtered rows are all in its IDAT chunks, deflated: they
// must hold at least one byte a row for the filter and the row's pixels.
QString pngCannotFill(const Bytes& b, qint64 idatBytes) {
    if (!b.has(kPngSignature, 8 + kIhdrLength) || b.be32(kPngSignature + 4) != kIhdr) return {};
    const qint64 width = b.be32(16), height = b.be32(20);
    const qint64 bits = qint64(b.u8(24)) * pngChannels(b.u8(25));
    const bool interlaced = b.u8(28) != 0;
    if (width <= 0 || height <= 0 || bits <= 0) return {};   // the decoder's to refuse
    // Interlaced rows are shorter, and as many filter bytes as passes' rows.
    const qint64 needed = product(height, rowBytesAtLeast(width, bits) + (interlaced ? 0 : 1));
    if (needed <= product(idatBytes + kDeflateStreamSlack, kDeflateMostPerByte)) return {};
    return cannotFill("deflate", idatBytes, width, height, needed);
}

QString pngCutShort(const Bytes& b) {
    qint64 at = kPngSignature;
    qint64 idatBytes = 0;
    while (b.has(at, 8)) {
        const qint64 length = b.be32(at);
        const std::uint32_t type = b.be32(at + 4);
        const qint64 chunk = 12 + length;   // length, type, data, CRC
        if (!b.has(at, chunk))
            return QStringLiteral("a chunk announced as %1 bytes ends after %2").arg(ArgText(length), ArgText(b.size() - at - 8));
        if (type == kIend) return pngCannotFill(b, idatBytes);
        if (type == kIdat) idatBytes += length;
        at += chunk;
    }
    return QStringLiteral("the IEND chunk is missing");
}

// --- GIF ---------------------------------------------------------------
constexpr qint64 kGifHeader = 6, kGifScreen = 7, kGifImage = 10;
constexpr std::uint8_t kGifExtension = 0x21, kGifImageMark = 0x2C, kGifTrailer = 0x3B;
constexpr std::uint8_t kGifColourTableFlag = 0x80;

qint64 colourTableBytes(std::uint8_t packed) {
    return (packed & kGifColourTableFlag) ? 3 * (qint64(2) << (packed & 0x07)) : 0;
}

// Skips sub-blocks up to their terminator; -1 when the data ends first.
qint64 skipSubBlocks(const Bytes& b, qint64 at) {
    while (b.has(at, 1)) {
        const std::uint8_t size = b.u8(at);
        at += 1 + size;
        if (size == 0) return at;
    }
    return -1;
}

// The bytes of data in the sub-blocks from `at` up to their terminator.
qint64 subBlockData(const Bytes& b, qint64 at) {
    qint64 data = 0;
    while (b.has(at, 1)) {
        const std::uint8_t size = b.u8(at);
        if (size == 0) break;
        data += size;
        at += 1 + size;
    }
    return data;
}

// The first picture (the one decoders show) must be one its LZW data can
// fill (see LzwCoding.h): its codes are at least one bit longer than its
// minimum code size. The decoder program walks the codes themselves; this
// bound refuses a small file announcing a large picture before a decoder
// is started at all.
QString gifCannotFill(const Bytes& b, qint64 image) {
    const qint64 width = b.le16(image + 5), height = b.le16(image + 7);
    const qint64 codeSizeAt = image + kGifImage + colourTableBytes(b.u8(image + 9));
    if (!b.has(codeSizeAt, 1)) return {};
    const int leastSize = b.u8(codeSizeAt);
    if (leastSize < 1 || leastSize > 11) return {};   // no GIF: the decoder's to refuse
    const qint64 data = subBlockData(b, codeSizeAt + 1);
    if (LzwMostSymbols(data, leastSize + 1) >= width * height) return {};
    return QStringLiteral("its %1 bytes of LZW data cannot fill its picture of %2 x %3 pixels")
        .arg(ArgText(data), ArgText(width), ArgText(height));
}

QString gifCutShort(const Bytes& b) {
    const QString noEnd = QStringLiteral("the data ends before the GIF trailer");
    if (!b.has(kGifHeader, kGifScreen)) return noEnd;
    qint64 at = kGifHeader + kGifScreen + colourTableBytes(b.u8(kGifHeader + 4));
    qint64 firstImage = -1;
    while (b.has(at, 1)) {
        const std::uint8_t block = b.u8(at);
        if (block == kGifTrailer) return firstImage < 0 ? QString() : gifCannotFill(b, firstImage);
        if (block == kGifExtension) {
            at = skipSubBlocks(b, at + 2);
        } else if (block == kGifImageMark) {
            if (!b.has(at, kGifImage)) break;
            if (firstImage < 0) firstImage = at;
            at += kGifImage + colourTableBytes(b.u8(at + 9)) + 1;   // + LZW code size
            at = skipSubBlocks(b, at);
        } else if (firstImage < 0) {
            ++at;   // a stray byte before the first picture: passed over (FindGifFirstPicture)
        } else {
            return {};   // a block no decoder knows after the picture shown: not read
        }
        if (at < 0) break;
    }
    // Without its trailer a GIF is whole when the coded data of its first
    // picture (the one shown) is: the decoder program walks its codes and
    // refuses a cut one with how many of its pixels the data gave.
    if (firstImage >= 0) return gifCannotFill(b, firstImage);
    return noEnd;
}

// --- TIFF --------------------------------------------------------------
// The decoder reads a strip cut by the end of the file as the rows it has
// and repeats the last one down to the bottom, without an error. The first
// image directory (the picture shown) lists where every strip or tile
// starts and how many bytes it has: all of them must lie in the file, in a
// TIFF as in a BigTIFF.
constexpr std::uint32_t kTiffVersion = 42, kBigTiffVersion = 43;
constexpr std::uint32_t kTagStripOffsets = 273, kTagStripByteCounts = 279;
constexpr std::uint32_t kTagTileOffsets = 324, kTagTileByteCounts = 325;
constexpr std::uint32_t kTagWidth = 256, kTagLength = 257, kTagBitsPerSample = 258, kTagCompression = 259;
constexpr std::uint32_t kTagPhotometric = 262, kTagSamplesPerPixel = 277;
// YCbCr samples may be subsampled: fewer bytes than pixels times samples.
constexpr std::int64_t kPhotometricYCbCr = 6;
constexpr std::uint32_t kTypeShort = 3, kTypeLong = 4, kTypeLong8 = 16;
constexpr qint64 kTiffEntry = 12;
constexpr std::uint32_t kNoCompression = 1, kLzw = 5, kDeflate = 8, kOldDeflate = 32946, kPackBits = 32773;
// TIFF's LZW codes are 9 to 12 bits long; each block is a stream of its own.
constexpr int kTiffLzwLeastCodeBits = 9;

struct TiffArray {
    std::uint32_t type = 0;
    qint64 count = 0;
    qint64 at = -1;   // where the values are
};

QString tiffCutShort(const Bytes& b, bool bigEndian, QString* missing) {
    auto u16 = [&](qint64 at) { return bigEndian ? b.be16(at) : b.le16(at); };
    auto u32 = [&](qint64 at) { return bigEndian ? b.be32(at) : b.le32(at); };
    // Counts and offsets of 64 bits are kept where their products with a
    // value's size stay far within 64 bits; a file holds none that large.
    auto u64 = [&](qint64 at) {
        const std::uint64_t v = bigEndian ? b.be64(at) : b.le64(at);
        return qint64(std::min<std::uint64_t>(v, std::uint64_t(1) << 48));
    };
    // Anything that is not a plain directory is the decoder's to refuse.
    // BigTIFF (version 43) has 64-bit counts and offsets, 20-byte entries
    // and values of up to 8 bytes in the entry.
    if (!b.has(0, 8)) return {};
    const bool big = u16(2) == kBigTiffVersion;
    if (!big && u16(2) != kTiffVersion) return {};
    if (big && (!b.has(0, 16) || u16(4) != 8 || u16(6) != 0)) return {};
    const qint64 directory = big ? u64(8) : qint64(u32(4));
    const qint64 countBytes = big ? 8 : 2, entryBytes = big ? 20 : kTiffEntry, valueBytes = big ? 8 : 4;
    if (!b.has(directory, countBytes)) return {};
    const qint64 entries = big ? u64(directory) : qint64(u16(directory));
    if (entries > b.size() / entryBytes || !b.has(directory + countBytes, entries * entryBytes)) return {};
    auto typeBytes = [](std::uint32_t type) { return type == kTypeShort ? 2 : type == kTypeLong ? 4 : type == kTypeLong8 ? 8 : 0; };
    auto valueOf = [&](std::uint32_t type, qint64 at) {
        return type == kTypeShort ? qint64(u16(at)) : type == kTypeLong ? qint64(u32(at)) : type == kTypeLong8 ? u64(at) : -1;
    };
    TiffArray offsets, counts;
    bool tiled = false;
    // The picture's size and coding (single values; the first of the bits
    // per sample, which are the same for every sample in the files read).
    qint64 width = 0, height = 0, bitsPerSample = 1, samples = 1;
    std::uint32_t compression = kNoCompression;
    for (qint64 k = 0; k < entries; ++k) {
        const qint64 e = directory + countBytes + k * entryBytes;
        const std::uint32_t tag = u16(e);
        const std::uint32_t type = u16(e + 2);
        const qint64 count = big ? u64(e + 4) : qint64(u32(e + 4));
        const qint64 valueAt = e + (big ? 12 : 8);
        // Where the values are: in the entry when all fit there.
        const qint64 size = count * typeBytes(type);
        const qint64 at = size <= valueBytes ? valueAt : big ? u64(valueAt) : qint64(u32(valueAt));
        const qint64 first = valueOf(type, valueAt);
        if (tag == kTagWidth) width = first;
        if (tag == kTagLength) height = first;
        if (tag == kTagCompression) compression = std::uint32_t(first);
        if (tag == kTagSamplesPerPixel) samples = first;
        if (tag == kTagPhotometric && first == kPhotometricYCbCr) samples = 1;
        if (tag == kTagBitsPerSample && type == kTypeShort && b.has(at, 2)) bitsPerSample = u16(at);
        TiffArray* array = (tag == kTagStripOffsets || tag == kTagTileOffsets)        ? &offsets
                           : (tag == kTagStripByteCounts || tag == kTagTileByteCounts) ? &counts
                                                                                        : nullptr;
        if (!array) continue;
        if (typeBytes(type) == 0) return {};
        if (tag == kTagTileOffsets || tag == kTagTileByteCounts) tiled = true;
        array->type = type;
        array->count = count;
        array->at = at;
        if (!b.has(array->at, size))
            return QStringLiteral("the table of %1 pixel blocks lies past the end of the file").arg(array->count);
    }
    // Without byte counts (allowed for old uncompressed files) the decoder
    // works them out itself.
    if (offsets.at < 0 || counts.at < 0) return {};
    auto value = [&](const TiffArray& a, qint64 i) { return valueOf(a.type, a.at + typeBytes(a.type) * i); };
    const qint64 blocks = std::min(offsets.count, counts.count);
    qint64 needed = 0, present = 0, lzwMost = 0, absent = 0;
    for (qint64 i = 0; i < blocks; ++i) {
        const qint64 start = value(offsets, i), length = value(counts, i);
        // A block at offset 0 or of no bytes was never written (a sparse
        // file leaves out blocks that hold only zeros): the decoder refuses
        // it as a corrupted file, and it is no cut.
        // What the file holds of the others is its own question: a sparse
        // file may be cut short as well.
        if (start == 0 || length == 0) {
            ++absent;
            continue;
        }
        needed = total(needed, length);
        present = total(present, std::clamp<qint64>(b.size() - start, 0, length));
        lzwMost = total(lzwMost, LzwMostSymbols(length, kTiffLzwLeastCodeBits));
    }
    if (absent > 0) {
        if (missing)
            *missing = QStringLiteral("%1 of its %2 %3 are missing: the file holds no data for them")
                           .arg(ArgText(absent), ArgText(blocks), QLatin1String(tiled ? "tiles" : "strips"));
    }
    if (present != needed)
        return QStringLiteral("the pixel blocks end after %1 of %2 bytes").arg(ArgText(present), ArgText(needed));
    // Blocks left out hold none of the picture's bytes: their coding is not
    // measured against it.
    if (absent > 0) return {};
    // The blocks must hold the picture: stored, at least its bytes; coded,
    // as much as their coding can give at most.
    const qint64 pictureBytes = product(height, rowBytesAtLeast(width, product(bitsPerSample, samples)));
    if (pictureBytes <= 0) return {};
    switch (compression) {
    case kNoCompression:
        if (needed < pictureBytes) return cannotFill("uncompressed", needed, width, height, pictureBytes);
        break;
    case kDeflate:
    case kOldDeflate:
        if (pictureBytes > product(needed + product(kDeflateStreamSlack, blocks), kDeflateMostPerByte))
            return cannotFill("deflate", needed, width, height, pictureBytes);
        break;
    case kPackBits:
        if (pictureBytes > product(needed + product(kPackBitsStreamSlack, blocks), kPackBitsMostPerByte))
            return cannotFill("PackBits", needed, width, height, pictureBytes);
        break;
    case kLzw:
        if (pictureBytes > lzwMost) return cannotFill("LZW", needed, width, height, pictureBytes);
        break;
    default: break;
    }
    return {};
}

// --- PCX ---------------------------------------------------------------
// After the 128-byte header, each row holds its line length in bytes for
// every plane, run-length coded (a byte of 0xC0 or more counts, in its low
// six bits, the byte that follows; 0xC0 itself the rest of the row) or
// stored. The image library decodes row by row, dropping what a run has
// left at the end of a row, and took the rows past the end of the data
// from whatever memory its read buffer held: every row must come whole
// from the file, decoded the same way.
constexpr qint64 kPcxHeader = 128;

// A picture of 8 bits in one plane takes its 256 colours from the file's
// last 769 bytes: the byte 12, then red, green and blue of each colour. The
// library looks there whatever the file holds, and without the byte it
// shows the picture grey: right only for a picture its header says is grey
// (palette kind 2, at byte 68).
constexpr qint64 kPcxPalette = 769;
constexpr std::uint8_t kPcxPaletteMark = 12;
constexpr int kPcxGreyPalette = 2;

QString pcxPaletteCutShort(const Bytes& b, qint64 pixelsEnd) {
    if (b.u8(3) != 8 || b.u8(65) != 1) return {};
    if (b.size() >= pixelsEnd + kPcxPalette && b.u8(b.size() - kPcxPalette) == kPcxPaletteMark) return {};
    if (b.has(68, 2) && b.le16(68) == kPcxGreyPalette) return {};
    const qint64 present = std::max<qint64>(0, b.size() - pixelsEnd);
    if (present < kPcxPalette)
        return QStringLiteral("the colour palette at its end holds %1 of %2 bytes").arg(ArgText(present), ArgText(kPcxPalette));
    return QStringLiteral("the colour palette at its end does not begin with its mark");
}

QString pcxCutShort(const Bytes& b) {
    if (!b.has(0, kPcxHeader)) return QStringLiteral("the header ends after %1 bytes").arg(b.size());
    const qint64 height = qint64(b.le16(10)) - qint64(b.le16(6)) + 1;
    if (height <= 0) return {};   // no picture: the decoder's to refuse
    const qint64 line = qint64(b.le16(66)) * std::max<qint64>(1, b.u8(65));
    if (b.u8(2) == 0) {
        const qint64 present = b.size() - kPcxHeader;
        if (present < line * height)
            return QStringLiteral("the pixel rows end after %1 of %2 bytes").arg(ArgText(present), ArgText(line * height));
        return pcxPaletteCutShort(b, kPcxHeader + line * height);
    }
    qint64 at = kPcxHeader;
    for (qint64 row = 0; row < height; ++row) {
        for (qint64 left = line; left > 0;) {
            if (!b.has(at, 1)) return QStringLiteral("the run-length coded rows end in row %1 of %2").arg(ArgText(row + 1), ArgText(height));
            const std::uint8_t v = b.u8(at++);
            qint64 count = 1;
            if ((v & 0xC0) == 0xC0) {
                if (!b.has(at, 1)) return QStringLiteral("the run-length coded rows end in row %1 of %2").arg(ArgText(row + 1), ArgText(height));
                ++at;
                count = (v & 0x3F) == 0 ? 256 : (v & 0x3F);
            }
            left -= std::min(count, left);
        }
    }
    return pcxPaletteCutShort(b, at);
}

bool isPcx(const Bytes& b) {
    if (!b.has(0, 4) || b.u8(0) != 0x0A || b.u8(2) > 1) return false;
    const std::uint8_t version = b.u8(1);
    return version == 0 || version == 2 || version == 3 || version == 4 || version == 5;
}

QString cutShort(const Bytes& b, QString* missing = nullptr) {
    if (b.startsWith(0, "BM", 2)) return bmpCutShort(b);
    if (b.startsWith(0, "\xFF\xD8\xFF", 3)) return jpegCutShort(b);
    if (b.startsWith(0, "\x89PNG\r\n\x1A\n", 8)) return pngCutShort(b);
    if (b.startsWith(0, "GIF87a", 6) || b.startsWith(0, "GIF89a", 6)) return gifCutShort(b);
    if (b.startsWith(0, "II*\0", 4) || b.startsWith(0, "II+\0", 4)) return tiffCutShort(b, false, missing);
    if (b.startsWith(0, "MM\0*", 4) || b.startsWith(0, "MM\0+", 4)) return tiffCutShort(b, true, missing);
    if (isPcx(b)) return pcxCutShort(b);
    return {};
}

} // namespace

QString PictureBytesCutShort(const QByteArray& bytes) { return cutShort(Bytes(bytes)); }

QString PictureBytesMissingBlocks(const QByteArray& bytes) {
    QString missing;
    cutShort(Bytes(bytes), &missing);
    return missing;
}

QString PictureFileCutShort(const QString& path) {
    // Read in blocks, never mapped: a file another program shortens while
    // it is read is refused, not a fault (see platform/BlockFileReader.h).
    platform::BlockFileReader file(path);
    if (!file.isOpen() || file.size() == 0) return {};
    QString absent;
    const QString missing = cutShort(Bytes(file), &absent);
    if (const QString why = file.finish(); !why.isEmpty()) return QStringLiteral("%1: %2").arg(path, why);
    // A sparse file cut short is both: each named.
    if (!absent.isEmpty() && !missing.isEmpty())
        return QStringLiteral("%1: %2, and the file is cut short: %3").arg(path, absent, missing);
    if (!absent.isEmpty()) return QStringLiteral("%1: %2").arg(path, absent);
    return missing.isEmpty() ? QString() : QStringLiteral("%1: the file is cut short: %2").arg(path, missing);
}

} // namespace pictures
