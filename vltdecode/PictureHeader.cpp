#include "vltdecode/PictureHeader.h"

#include "core/ArgText.h"

#include "platform/FileKind.h"
#include "vltdecode/GifCodedData.h"
#include "vltdecode/PictureBytes.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// Layouts: BMP and ICO ("BITMAPFILEHEADER", "BITMAPINFOHEADER", icon
// directory), JPEG (ITU-T T.81, B.1.1 markers, B.2.2 frame header; the EXIF
// thumbnail), PNG (ISO/IEC 15948,
// 11.2.2 IHDR, 11.2.3 PLTE), GIF (GIF89a, 18 and 20), TIFF 6.0 (image file
// directory; BigTIFF's 64-bit variant), PCX (ZSoft header), TGA (Truevision
// 2.0), Netpbm (P1-P6, PF/Pf), Sun raster, PSD (sections, thumbnail
// resources, image data), DDS, SGI, XBM/XPM, Radiance HDR, IFF ILBM (BMHD,
// CMAP), MNG/JNG (MHDR, JHDR, JDAT), Koala,
// OpenEXR (dataWindow), JPEG 2000 (ITU-T T.800, A.5.1 SIZ; JP2 boxes),
// WebP (VP8, VP8L, VP8X), JPEG XR (its TIFF-like directory).

namespace pictures {
namespace {

using Bytes = PictureBytes;

// Sizes from 64-bit fields are kept within a range where products of two
// cannot overflow; anything that large is refused anyway.
constexpr qint64 kHugeSide = qint64(1) << 31;
qint64 side(std::uint64_t value) { return value > std::uint64_t(kHugeSide) ? kHugeSide : qint64(value); }

// Depths beyond any real picture are kept at this, so that a depth times a
// pixel count within the limit still fits in 64 bits.
constexpr qint64 kHugeDepth = qint64(1) << 24;

PictureHeader header(const char* type, qint64 width, qint64 height, qint64 bits, qint64 palette = 0) {
    PictureHeader h;
    h.type = QLatin1String(type);
    h.width = std::clamp(width, -kHugeSide, kHugeSide);
    h.height = std::clamp(height, -kHugeSide, kHugeSide);
    h.bitsPerPixel = std::min(bits, kHugeDepth);
    h.paletteColours = palette;
    return h;
}

PictureHeader unreadable(const char* type, const QString& problem) {
    PictureHeader h;
    h.type = QLatin1String(type);
    h.problem = problem;
    return h;
}

QString headerEnds(qint64 size) { return QStringLiteral("the header ends after %1 bytes").arg(size); }

// --- BMP and ICO -------------------------------------------------------
constexpr qint64 kBmpFileHeader = 14;
constexpr std::uint32_t kBmpCoreHeader = 12, kBmpInfoHeader = 40, kBmpOs2Header = 16;

// The colours a palette of `used` entries (0: as many as the bits index)
// defines for pixels of `bits`.
qint64 bmpPalette(qint64 bits, qint64 used) {
    if (bits < 1 || bits > 8) return 0;
    const qint64 full = qint64(1) << bits;
    return used > 0 && used < full ? used : full;
}

PictureHeader bmp(const Bytes& b) {
    if (!b.has(kBmpFileHeader, 4)) return unreadable("BMP", headerEnds(b.size()));
    const std::uint32_t size = b.le32(kBmpFileHeader);
    if (size == kBmpCoreHeader) {
        if (!b.has(kBmpFileHeader, kBmpCoreHeader)) return unreadable("BMP", headerEnds(b.size()));
        const qint64 bits = b.le16(24);
        return header("BMP", b.le16(18), b.le16(20), bits, bmpPalette(bits, 0));
    }
    if (size < kBmpOs2Header || !b.has(kBmpFileHeader, kBmpOs2Header))
        return unreadable("BMP", size < kBmpOs2Header ? QStringLiteral("a header of %1 bytes, which no BMP has").arg(size)
                                                     : headerEnds(b.size()));
    const qint64 width = std::int32_t(b.le32(18));
    const qint64 height = std::int32_t(b.le32(22));
    const qint64 bits = b.le16(28);
    const qint64 used = size >= 36 && b.has(46, 4) ? b.le32(46) : 0;
    // Rows stored top-down have a negative height.
    return header("BMP", width, height < 0 ? -height : height, bits, bmpPalette(bits, used));
}

PictureHeader png(const Bytes& b, qint64 at);

// An icon file holds several pictures, each a BMP without its file header
// (twice as high: the mask follows the colours) or a PNG. Each decoder picks
// one of them, so all are measured; the palette is the first picture's,
// which the decoders show.
PictureHeader ico(const Bytes& b) {
    const qint64 count = b.le16(4);
    PictureHeader out = header("ICO", 0, 0, 0);
    out.largestOfSeveral = count > 1;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 entry = 6 + 16 * i;
        if (!b.has(entry, 16)) return unreadable("ICO", QStringLiteral("the directory of %1 pictures ends after %2 bytes").arg(ArgText(count), ArgText(b.size())));
        const qint64 at = b.le32(entry + 12);
        PictureHeader one;
        if (b.startsWith(at, "\x89PNG\r\n\x1A\n", 8)) {
            one = png(b, at);
        } else if (!b.has(at, kBmpInfoHeader)) {
            return unreadable("ICO", QStringLiteral("picture %1 of %2 lies past the end of the file (byte %3 of %4)")
                                         .arg(ArgText(i + 1), ArgText(count), ArgText(at), ArgText(b.size())));
        } else {
            const qint64 width = std::int32_t(b.le32(at + 4));
            const qint64 doubled = std::int32_t(b.le32(at + 8));
            const qint64 bits = b.le16(at + 14);
            // The image library reads a whole colour table for every icon,
            // whatever colour count its header gives: that much must be there.
            one = header("ICO", width, (doubled < 0 ? -doubled : doubled) / 2, bits, bmpPalette(bits, 0));
            // Colour rows, then the 1-bit mask, each row padded to 32 bits.
            // The decoder reads past the end of a cut picture into memory
            // it never filled.
            if (width > 0 && bits > 0 && out.cutShort.isEmpty()) {
                // In floating point: a damaged header's sizes overflow any integer.
                const double rowBytes = double((width * bits + 31) / 32 * 4 + (width + 31) / 32 * 4);
                const double palette = bits <= 8 ? 4.0 * double(one.paletteColours) : 0.0;
                const double needed = double(b.le32(at)) + palette + rowBytes * double(one.height);
                if (needed > double(b.size() - at))
                    out.cutShort = QStringLiteral("picture %1 of %2 ends after %3 of %4 bytes")
                                       .arg(ArgText(i + 1), ArgText(count), ArgText(b.size() - at), ArgText(needed, 0, 'f', 0));
            }
        }
        if (!one.problem.isEmpty()) return unreadable("ICO", one.problem);
        out.width = std::max(out.width, one.width);
        out.height = std::max(out.height, one.height);
        out.bitsPerPixel = std::max(out.bitsPerPixel, one.bitsPerPixel);
        if (i == 0) out.paletteColours = one.paletteColours;
    }
    return out;
}

// --- JPEG ----------------------------------------------------------------
constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kTem = 0x01, kApp1 = 0xE1;
constexpr std::uint8_t kRst0 = 0xD0, kRst7 = 0xD7;

bool isFrameMarker(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }
bool isProgressive(std::uint8_t m) { return m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE; }
bool hasNoLength(std::uint8_t m) { return m == kTem || m == kSoi || (m >= 0xD0 && m <= 0xD7); }

// Pictures inside pictures (a thumbnail's own thumbnail) are followed this
// deep; a file nesting them deeper is refused.
constexpr int kMaxNesting = 4;

// The code byte of the next marker at or after `at`, found as the decoder
// (libjpeg) finds it (T.81, B.1.1.2 "Markers", and the decoder's leniency
// between segments): bytes other than 0xFF are skipped, a run of 0xFF is
// fill, and 0xFF followed by 0x00 is discarded as stray coded data, the
// search going on after it. -1 when the data ends first.
qint64 nextJpegMarker(const Bytes& b, qint64 at) {
    for (;;) {
        while (b.has(at, 1) && b.u8(at) != kMarker) ++at;
        while (b.has(at, 1) && b.u8(at) == kMarker) ++at;
        if (!b.has(at, 1)) return -1;
        if (b.u8(at) != 0x00) return at;
        ++at;
    }
}

QString exifThumbnailRefusal(const Bytes& segment, int nesting);

// The decoders here (libjpeg, 8 bits a sample, in both) read sequential and
// progressive JPEGs of 8-bit samples, Huffman or arithmetic coded. Any
// other kind is named for what it is, before a decoder says only "Unable to
// read image data" ("" for a kind they read). The frame's marker gives the
// process (T.81, B.1.1.3, table B.1), its header the sample precision.
QString jpegKindRefusal(std::uint8_t frameMarker, qint64 precision) {
    const bool lossless = frameMarker == 0xC3 || frameMarker == 0xC7 || frameMarker == 0xCB || frameMarker == 0xCF;
    const bool hierarchical = (frameMarker >= 0xC5 && frameMarker <= 0xC7) || frameMarker >= 0xCD;
    if (hierarchical)
        return QStringLiteral("a hierarchical JPEG, which the picture decoders cannot read");
    if (lossless)
        return QStringLiteral("a lossless JPEG of %1-bit samples, which the picture decoders cannot read").arg(precision);
    if (precision != 8)
        return QStringLiteral("a JPEG of %1-bit samples; the picture decoders read JPEG samples of 8 bits only").arg(precision);
    return {};
}

// The least coded data a frame needs, in bits, from its frame header at
// `marker` (T.81, B.2.2: lines Y, samples a line X, components, each with
// its sampling factors Hi and Vi); -1 when no bound holds. A component has
// ceil(ceil(X * Hi / Hmax) / 8) x ceil(ceil(Y * Vi / Vmax) / 8) blocks of 8 x
// 8 samples (A.1.1), and every block is coded. Huffman codes are 1 bit long
// at least (C.2). A sequential Huffman frame (SOF0, SOF1) codes each block's
// DC difference and at least one AC symbol, an end-of-block or the last
// coefficient (F.1.2): 2 bits a block. A progressive one (SOF2) may code the
// AC of many blocks in one end-of-band run (G.1.2.2), but codes the DC of
// every block in its first DC scan: 1 bit a block. Arithmetic coding spends
// less than a bit on a block of a plain picture, and the decoders read no
// other frames: no bound for those.
qint64 leastCodedBits(const Bytes& b, qint64 marker, std::uint8_t m) {
    const qint64 bitsPerBlock = (m == 0xC0 || m == 0xC1) ? 2 : m == 0xC2 ? 1 : 0;
    if (bitsPerBlock == 0 || !b.has(marker, 10)) return -1;
    const qint64 lines = b.be16(marker + 5), samples = b.be16(marker + 7), components = b.u8(marker + 9);
    if (components == 0 || !b.has(marker + 10, 3 * components)) return -1;
    qint64 hMax = 0, vMax = 0;
    for (qint64 c = 0; c < components; ++c) {
        const std::uint8_t factors = b.u8(marker + 10 + 3 * c + 1);
        // A factor of 0 is no frame: the decoders refuse it before decoding.
        if ((factors >> 4) == 0 || (factors & 0x0F) == 0) return -1;
        hMax = std::max<qint64>(hMax, factors >> 4);
        vMax = std::max<qint64>(vMax, factors & 0x0F);
    }
    auto ceilDiv = [](qint64 a, qint64 d) { return (a + d - 1) / d; };
    qint64 blocks = 0;
    for (qint64 c = 0; c < components; ++c) {
        const std::uint8_t factors = b.u8(marker + 10 + 3 * c + 1);
        blocks += ceilDiv(ceilDiv(samples * (factors >> 4), hMax), 8) * ceilDiv(ceilDiv(lines * (factors & 0x0F), vMax), 8);
    }
    return blocks * bitsPerBlock;
}

// The bytes of coded data in the scans from `at` on: each scan's data runs
// from its header to the next marker that is neither a stuffed zero (FF 00)
// nor a restart marker (T.81, B.1.1.5, B.2.5); the segments between scans
// are skipped by their lengths, up to the end-of-image marker or the end of
// the bytes. Stuffed bytes and restart markers are counted as data: the
// figure is at least what the decoder gets.
qint64 codedBytes(const Bytes& b, qint64 at) {
    qint64 total = 0;
    for (;;) {
        const qint64 code = nextJpegMarker(b, at);
        if (code < 0) return total;
        const std::uint8_t m = b.u8(code);
        at = code + 1;
        if (m == kEoi) return total;
        if (hasNoLength(m)) continue;
        if (!b.has(at, 2)) return total;
        at += std::max<qint64>(2, b.be16(at));
        if (m != kSos) continue;
        const qint64 start = at;
        while (b.has(at, 1)) {
            if (b.u8(at) != kMarker) {
                ++at;
                continue;
            }
            qint64 next = at + 1;
            while (b.has(next, 1) && b.u8(next) == kMarker) ++next;   // fill bytes
            if (!b.has(next, 1)) {
                at = next;
                break;
            }
            const std::uint8_t c = b.u8(next);
            if (c != 0x00 && !(c >= kRst0 && c <= kRst7)) break;   // the scan ends at `at`
            at = next + 1;
        }
        total += std::max<qint64>(0, std::min(at, b.size()) - start);
    }
}

// Why a frame's coded data cannot fill its picture: "" when it may.
// A 161-byte file whose frame asks for 10000 x 10000 pixels took the
// decoder 15 s to fill with grey; no decoder gets such a file.
QString codedDataShort(const Bytes& b, qint64 marker, std::uint8_t m, qint64 afterFrame) {
    const qint64 leastBits = leastCodedBits(b, marker, m);
    if (leastBits <= 0) return {};
    const qint64 least = (leastBits + 7) / 8;
    const qint64 coded = codedBytes(b, afterFrame);
    if (coded >= least) return {};
    return QStringLiteral("its %1 bytes of coded data cannot fill %2 x %3 pixels, which need %4 bytes at least")
        .arg(ArgText(coded), ArgText(b.be16(marker + 7)), ArgText(b.be16(marker + 5)), ArgText(least));
}

// The frame header (T.81, B.2.2: SOFn, its length, precision, lines,
// samples a line, components) of the first frame; the segments before it
// are skipped by their length (B.1.1.4), which counts its own two bytes (a
// length below 2 makes the decoder skip just those). EXIF blocks among them
// are looked into for a thumbnail. The coded data after the frame header
// must be enough for the frame (codedDataShort).
PictureHeader jpeg(const Bytes& b, int nesting = 0) {
    QString inside;
    for (qint64 at = 2;;) {
        const qint64 code = nextJpegMarker(b, at);
        if (code < 0) return unreadable("JPEG", QStringLiteral("the file ends before the frame header"));
        const std::uint8_t m = b.u8(code);
        const qint64 marker = code - 1;   // the 0xFF before the code
        at = code + 1;
        if (hasNoLength(m)) continue;
        if (m == kEoi || m == kSos) return unreadable("JPEG", QStringLiteral("no frame header before the first scan"));
        if (!b.has(at, 2)) return unreadable("JPEG", QStringLiteral("the file ends before the frame header"));
        const qint64 length = b.be16(at);
        if (isFrameMarker(m)) {
            if (!b.has(marker, 10)) return unreadable("JPEG", QStringLiteral("the frame header ends after %1 bytes").arg(b.size() - marker));
            const qint64 precision = b.u8(marker + 4) > 8 ? 16 : 8;
            const qint64 components = std::max<qint64>(1, b.u8(marker + 9));
            // A progressive picture keeps every coefficient (16 bits) until the end.
            const qint64 bits = components * (isProgressive(m) ? 16 : precision);
            PictureHeader h = header("JPEG", b.be16(marker + 7), b.be16(marker + 5), bits);
            h.inside = inside;
            // A picture inside another that no decoder reads leaves the
            // other alone: only the file's own frame is named.
            if (h.inside.isEmpty() && nesting == 0) h.inside = jpegKindRefusal(m, b.u8(marker + 4));
            h.cutShort = codedDataShort(b, marker, m, at + std::max<qint64>(2, length));
            return h;
        }
        if (m == kApp1 && inside.isEmpty() && length > 2)
            inside = exifThumbnailRefusal(b.part(at + 2, length - 2), nesting);
        at += std::max<qint64>(2, length);
    }
}

// Why an embedded picture keeps its file from being decoded: its own size
// past the limits (or one inside it), or coded data too short for that size,
// which a decoder would fill with grey at the cost of the size. One whose
// header cannot be read, or gives no pixels, the decoder refuses before
// allocating anything.
QString embeddedRefusal(const QString& what, const PictureHeader& inner) {
    if (inner.type.isEmpty() || !inner.problem.isEmpty() || inner.width <= 0 || inner.height <= 0) return {};
    const QString refusal = PictureHeaderRefusal(inner);
    return refusal.isEmpty() ? QString() : what + QStringLiteral(": ") + refusal;
}

QString embeddedJpegRefusal(const QString& what, const Bytes& stream, int nesting) {
    if (!stream.startsWith(0, "\xFF\xD8\xFF", 3)) return {};
    if (nesting >= kMaxNesting) return what + QStringLiteral(": pictures nested more than %1 deep").arg(kMaxNesting);
    return embeddedRefusal(what, jpeg(stream, nesting + 1));
}

// An EXIF block: "Exif", two zero bytes, then a TIFF structure (the EXIF
// standard, 4.5.2 "File structure" and 4.5.4 "Compressed thumbnail"): the
// directory chain from the first image directory leads to the thumbnail's
// (IFD1), whose JPEGInterchangeFormat (513) and JPEGInterchangeFormatLength
// (514) locate a JPEG stream the image library decodes with the picture.
// Every directory of the chain is looked at.
constexpr std::uint32_t kTagThumbnailAt = 513, kTagThumbnailBytes = 514;
constexpr int kMaxExifDirectories = 8;

QString exifThumbnailRefusal(const Bytes& segment, int nesting) {
    if (!segment.startsWith(0, "Exif\0\0", 6)) return {};
    const Bytes tiff = segment.part(6, segment.size() - 6);
    const bool bigEndian = tiff.startsWith(0, "MM\0*", 4);
    if (!bigEndian && !tiff.startsWith(0, "II*\0", 4)) return {};
    auto u16 = [&](qint64 at) { return bigEndian ? tiff.be16(at) : tiff.le16(at); };
    auto u32 = [&](qint64 at) { return bigEndian ? tiff.be32(at) : tiff.le32(at); };
    qint64 directory = tiff.has(4, 4) ? qint64(u32(4)) : 0;
    for (int d = 0; d < kMaxExifDirectories && directory > 0 && tiff.has(directory, 2); ++d) {
        const qint64 entries = u16(directory);
        qint64 thumbnailAt = -1, thumbnailBytes = -1;
        for (qint64 k = 0; k < entries && tiff.has(directory + 2 + 12 * k, 12); ++k) {
            const qint64 e = directory + 2 + 12 * k;
            const std::uint32_t tag = u16(e);
            const qint64 value = u16(e + 2) == 3 ? qint64(u16(e + 8)) : qint64(u32(e + 8));
            if (tag == kTagThumbnailAt) thumbnailAt = value;
            if (tag == kTagThumbnailBytes) thumbnailBytes = value;
        }
        if (thumbnailAt >= 0 && thumbnailBytes > 0)
            if (const QString refused = embeddedJpegRefusal(QStringLiteral("its EXIF thumbnail"), tiff.part(thumbnailAt, thumbnailBytes), nesting);
                !refused.isEmpty())
                return refused;
        const qint64 next = directory + 2 + 12 * entries;
        directory = tiff.has(next, 4) ? qint64(u32(next)) : 0;
    }
    return {};
}

// --- PNG, MNG, JNG ---------------------------------------------------------
constexpr std::uint32_t kIhdr = 0x49484452, kPlte = 0x504C5445, kIdat = 0x49444154, kIend = 0x49454E44;
constexpr std::uint32_t kMhdr = 0x4D484452, kJhdr = 0x4A484452;

qint64 pngChannels(std::uint32_t colourType) {
    switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

PictureHeader png(const Bytes& b, qint64 start) {
    const qint64 ihdr = start + 8;
    if (!b.has(ihdr, 8 + 13) || b.be32(ihdr + 4) != kIhdr)
        return unreadable("PNG", QStringLiteral("the IHDR chunk is missing or cut short"));
    const std::uint32_t depth = b.u8(ihdr + 16), colourType = b.u8(ihdr + 17);
    PictureHeader h = header("PNG", side(b.be32(ihdr + 8)), side(b.be32(ihdr + 12)),
                             pngChannels(colourType) * std::max<qint64>(8, depth));
    if (colourType == 3) {
        for (qint64 at = ihdr; b.has(at, 8);) {
            const qint64 length = b.be32(at);
            const std::uint32_t type = b.be32(at + 4);
            if (type == kPlte) {
                h.paletteColours = std::min<qint64>(256, length / 3);
                break;
            }
            if (type == kIdat || type == kIend) break;
            at += 12 + length;
        }
    }
    return h;
}

// MNG and JNG (as MNG 1.0 lays them out; JNG: "JHDR", "JDAT", "JDAA",
// "IEND"). A JNG's colour is one JPEG stream cut into its JDAT chunks, its
// alpha maybe another in JDAA chunks; the decoder takes each stream's own
// frame header, whatever JHDR says. So the colour stream must have the
// JHDR's size, and both are held to the limits.
constexpr std::uint32_t kJdat = 0x4A444154, kJdaa = 0x4A444141;

struct JngStreams {
    qint64 width = 0, height = 0;   // from JHDR
    QByteArray colour, alpha;
};

// Why the JNG ending here cannot be decoded: a stream past the limits
// (into h.inside) or a colour stream of another size than JHDR's (into
// h.problem).
void checkJng(const JngStreams& jng, PictureHeader& h) {
    if (!h.inside.isEmpty() || !h.problem.isEmpty()) return;
    const Bytes colour(jng.colour);
    const PictureHeader stream = jpeg(colour);
    h.inside = embeddedRefusal(QStringLiteral("the JPEG stream of its JDAT chunks"), stream);
    if (h.inside.isEmpty())
        h.inside = embeddedJpegRefusal(QStringLiteral("the alpha JPEG stream of its JDAA chunks"), Bytes(jng.alpha), 0);
    // No stream, or one without a frame header: the decoder's to refuse.
    if (!h.inside.isEmpty() || !colour.startsWith(0, "\xFF\xD8\xFF", 3) || !stream.problem.isEmpty()) return;
    if (stream.width != jng.width || stream.height != jng.height)
        h.problem = QStringLiteral("its JHDR chunk gives %1 x %2 pixels, the JPEG stream of its JDAT chunks %3 x %4")
                        .arg(ArgText(jng.width), ArgText(jng.height), ArgText(stream.width), ArgText(stream.height));
}

// The frame of a MNG and every PNG or JNG picture inside it.
PictureHeader mngOrJng(const Bytes& b, const char* type) {
    const bool jngFile = qstrcmp(type, "JNG") == 0;
    PictureHeader h = header(type, 0, 0, 64);
    h.largestOfSeveral = !jngFile;
    bool found = false;
    JngStreams jng;
    bool inJng = false;
    auto endJng = [&] {
        if (inJng) checkJng(jng, h);
        inJng = false;
        jng = {};
    };
    for (qint64 at = 8; b.has(at, 8);) {
        const qint64 length = b.be32(at);
        const std::uint32_t chunk = b.be32(at + 4);
        if (chunk == kMhdr || chunk == kIhdr || chunk == kJhdr) {
            if (!b.has(at + 8, 8)) break;
            h.width = std::max(h.width, side(b.be32(at + 8)));
            h.height = std::max(h.height, side(b.be32(at + 12)));
            found = true;
        }
        if (chunk == kJhdr) {
            endJng();
            inJng = true;
            jng.width = side(b.be32(at + 8));
            jng.height = side(b.be32(at + 12));
        } else if (inJng && (chunk == kJdat || chunk == kJdaa)) {
            QByteArray& stream = chunk == kJdat ? jng.colour : jng.alpha;
            stream.append(b.copy(at + 8, length));
        } else if (chunk == kIend) {
            endJng();
            if (jngFile) break;
        }
        at += 12 + length;
    }
    endJng();
    if (!found) return unreadable(type, QStringLiteral("no header chunk"));
    return h;
}

// --- GIF -------------------------------------------------------------------
// Every road decodes the first picture alone, at its own size (see
// GifFirstPictureAlone): neither the logical screen nor a later picture is
// ever allocated, so the first picture is what counts. A GIF that holds no
// picture counts at its logical screen (and is refused by the roads).
qint64 gifTable(std::uint8_t packed) { return (packed & 0x80) ? qint64(2) << (packed & 0x07) : 0; }

PictureHeader gif(const Bytes& b) {
    if (!b.has(6, 7)) return unreadable("GIF", headerEnds(b.size()));
    const qint64 at = FindGifFirstPicture(b).descriptor;
    if (at < 0) return header("GIF", b.le16(6), b.le16(8), 8, gifTable(b.u8(10)));
    const qint64 local = gifTable(b.u8(at + 9));
    return header("GIF", b.le16(at + 5), b.le16(at + 7), 8, local > 0 ? local : gifTable(b.u8(10)));
}

// --- TIFF and JPEG XR --------------------------------------------------------
constexpr std::uint32_t kTagWidth = 256, kTagHeight = 257, kTagBits = 258, kTagSamples = 277;
constexpr std::uint32_t kTagTileWidth = 322, kTagTileHeight = 323;
constexpr std::uint32_t kTagXrWidth = 0xBC80, kTagXrHeight = 0xBC81;

// The tags the size read here comes from; nullptr for any other.
const char* tiffSizeTagName(std::uint32_t tag) {
    switch (tag) {
    case kTagWidth: return "ImageWidth";
    case kTagHeight: return "ImageLength";
    case kTagBits: return "BitsPerSample";
    case kTagSamples: return "SamplesPerPixel";
    case kTagTileWidth: return "TileWidth";
    case kTagTileHeight: return "TileLength";
    case kTagXrWidth: return "ImageWidth";
    case kTagXrHeight: return "ImageHeight";
    default: return nullptr;
    }
}

PictureHeader tiff(const Bytes& b, bool bigEndian, const char* type) {
    auto u16 = [&](qint64 at) { return bigEndian ? b.be16(at) : b.le16(at); };
    auto u32 = [&](qint64 at) { return bigEndian ? b.be32(at) : b.le32(at); };
    auto u64 = [&](qint64 at) { return bigEndian ? b.be64(at) : b.le64(at); };
    const bool big = qstrcmp(type, "TIFF") == 0 && u16(2) == 43;
    if (!b.has(0, big ? 16 : 8)) return unreadable(type, headerEnds(b.size()));
    const qint64 directory = big ? side(u64(8)) : qint64(u32(4));
    const qint64 countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12;
    if (!b.has(directory, countBytes))
        return unreadable(type, QStringLiteral("the first image directory (byte %1) lies past the end of the file").arg(directory));
    const qint64 entries = big ? side(u64(directory)) : qint64(u16(directory));
    qint64 width = -1, height = -1, bits = 1, samples = 1, tileWidth = 0, tileHeight = 0;
    std::vector<std::uint32_t> seen;
    for (qint64 k = 0; k < entries; ++k) {
        const qint64 e = directory + countBytes + k * entryBytes;
        if (!b.has(e, entryBytes))
            return unreadable(type, QStringLiteral("the first image directory ends after %1 of %2 entries").arg(ArgText(k), ArgText(entries)));
        const std::uint32_t tag = u16(e), kind = u16(e + 2);
        const qint64 count = big ? side(u64(e + 4)) : qint64(u32(e + 4));
        const qint64 valueAt = e + (big ? 12 : 8);
        const qint64 valueBytes = big ? 8 : 4;
        const qint64 size = kind == 3 ? 2 : kind == 16 ? 8 : 4;
        // The first value: in the entry when all of them fit there.
        const qint64 at = count * size <= valueBytes ? valueAt : (big ? side(u64(valueAt)) : qint64(u32(valueAt)));
        if (!b.has(at, size)) continue;
        const qint64 value = kind == 3 ? qint64(u16(at)) : kind == 16 ? side(u64(at)) : side(u32(at));
        // A size given twice is two pictures in one: the decoder (libtiff)
        // keeps the first and ignores the rest, another reader might not.
        if (const char* name = tiffSizeTagName(tag)) {
            if (std::find(seen.begin(), seen.end(), tag) != seen.end())
                return unreadable(type, QStringLiteral("the first image directory gives its %1 (tag %2) twice").arg(ArgText(QLatin1String(name)), ArgText(tag)));
            seen.push_back(tag);
        }
        switch (tag) {
        case kTagWidth: case kTagXrWidth: width = value; break;
        case kTagHeight: case kTagXrHeight: height = value; break;
        case kTagBits: bits = value; break;
        case kTagSamples: samples = value; break;
        case kTagTileWidth: tileWidth = value; break;
        case kTagTileHeight: tileHeight = value; break;
        default: break;
        }
    }
    if (width < 0 || height < 0)
        return unreadable(type, QStringLiteral("the first image directory gives no width or height"));
    // JPEG XR: up to four 32-bit channels; its pixel format is not read.
    PictureHeader h = header(type, width, height,
                             qstrcmp(type, "JXR") == 0 ? 128 : std::max<qint64>(1, samples) * std::max<qint64>(1, bits));
    // The decoder holds a whole tile at once, however small the picture:
    // the tile bounds its memory, the picture stays the size decoded (a
    // picture of 600 x 400 in tiles of 512 x 512 was refused for coming out
    // at 600 x 400).
    if (tileWidth > 0 && tileHeight > 0 && tileWidth * tileHeight > h.width * h.height) {
        h.bufferWidth = std::min(tileWidth, kHugeSide);
        h.bufferHeight = std::min(tileHeight, kHugeSide);
    }
    return h;
}

// --- Text headers (Netpbm, PFM, XBM, XPM, Radiance) -----------------------
// Reads the next whole number after `at`, skipping blanks and "#" comments;
// -1 when none.
qint64 nextNumber(const Bytes& b, qint64& at) {
    while (b.has(at, 1)) {
        const char c = char(b.u8(at));
        if (c == '#') {
            while (b.has(at, 1) && b.u8(at) != '\n') ++at;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
            ++at;
        } else {
            break;
        }
    }
    if (!b.has(at, 1) || b.u8(at) < '0' || b.u8(at) > '9') return -1;
    qint64 value = 0;
    while (b.has(at, 1) && b.u8(at) >= '0' && b.u8(at) <= '9') {
        value = std::min(kHugeSide, value * 10 + (b.u8(at) - '0'));
        ++at;
    }
    return value;
}

// Stored pixels of `rowBytes` a row from `at`: "" when all `height` rows
// are in the file. Sizes past the limits are refused for that and not
// counted here.
QString storedRowsCutShort(const Bytes& b, qint64 at, qint64 width, qint64 height, qint64 rowBytes) {
    if (width <= 0 || height <= 0 || width > kMaxPicturePixels || height > kMaxPicturePixels ||
        width * height > kMaxPicturePixels || rowBytes <= 0)
        return {};
    const qint64 bytes = rowBytes * height;
    if (b.has(at, bytes)) return {};
    return QStringLiteral("the pixel rows end after %1 of %2 bytes").arg(ArgText(std::clamp<qint64>(b.size() - at, 0, bytes)), ArgText(bytes));
}

// Netpbm (its manual pages "pbm", "pgm", "ppm": the magic number, width,
// height and, but for bitmaps, the largest value, as text; then one
// blank and, in P4 to P6, the rows stored: 8 pixels a byte in P4, one or
// two bytes a value in P5 and P6). The image library reads stored rows
// without looking at how many bytes came.
PictureHeader netpbm(const Bytes& b) {
    const char kind = char(b.u8(1));
    qint64 at = 2;
    const qint64 width = nextNumber(b, at), height = nextNumber(b, at);
    qint64 maximum = kind == '1' || kind == '4' ? 1 : nextNumber(b, at);
    if (width < 0 || height < 0 || maximum < 0) return unreadable("PNM", QStringLiteral("the header's sizes cannot be read"));
    const qint64 channelBits = maximum <= 1 ? 1 : maximum > 255 ? 16 : 8;
    const bool colour = kind == '3' || kind == '6';
    PictureHeader h = header("PNM", width, height, (colour ? 3 : 1) * channelBits);
    const qint64 valueBytes = maximum > 255 ? 2 : 1;
    const qint64 rowBytes = kind == '4' ? (width + 7) / 8 : kind == '5' ? width * valueBytes : kind == '6' ? 3 * width * valueBytes : 0;
    if (rowBytes > 0) h.cutShort = storedRowsCutShort(b, at + 1, width, height, rowBytes);
    return h;
}

// PFM: "PF" (colour) or "Pf" (grey), the width and height, the scale (its
// sign the byte order), each followed by a blank; then the rows of 32-bit
// floating-point values, stored.
PictureHeader pfm(const Bytes& b) {
    qint64 at = 2;
    const qint64 width = nextNumber(b, at), height = nextNumber(b, at);
    if (width < 0 || height < 0) return unreadable("PFM", QStringLiteral("the header's sizes cannot be read"));
    const bool colour = b.u8(1) == 'F';
    PictureHeader h = header("PFM", width, height, colour ? 96 : 32);
    auto blank = [&b](qint64 i) {
        const std::uint8_t c = b.u8(i);
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    };
    while (b.has(at, 1) && blank(at)) ++at;
    while (b.has(at, 1) && !blank(at)) ++at;   // the scale
    h.cutShort = storedRowsCutShort(b, at + 1, width, height, width * (colour ? 12 : 4));
    return h;
}

// The number after the first "<word>" in the first bytes (where the
// definitions are).
constexpr qint64 kTextHeaderBytes = 65536;

qint64 numberAfter(const Bytes& b, const char* word) {
    const QByteArray head = b.copy(0, kTextHeaderBytes);
    const qsizetype at = head.indexOf(word);
    if (at < 0) return -1;
    qint64 from = at + qsizetype(std::strlen(word));
    return nextNumber(Bytes(head), from);
}

// The bytes of an XBM picture: "<name>_bits[] = {" (a size may stand in the
// brackets), then hexadecimal values separated by commas, then "}". The
// image library's reader ran without end on a file where something else
// stood before the brace; only this form is decoded.
bool xbmValues(const Bytes& b, qint64 wanted) {
    const qint64 start = b.indexOf("_bits[", 6);
    if (start < 0) return false;
    auto blanks = [&b](qint64 at) {
        while (b.has(at, 1) && (b.u8(at) == ' ' || b.u8(at) == '\t' || b.u8(at) == '\r' || b.u8(at) == '\n')) ++at;
        return at;
    };
    auto isHex = [](std::uint8_t c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); };
    qint64 at = start + 6;
    while (b.has(at, 1) && b.u8(at) >= '0' && b.u8(at) <= '9') ++at;
    if (!b.has(at, 1) || b.u8(at) != ']') return false;
    at = blanks(at + 1);
    if (!b.has(at, 1) || b.u8(at) != '=') return false;
    at = blanks(at + 1);
    if (!b.has(at, 1) || b.u8(at) != '{') return false;
    qint64 values = 0;
    for (at = blanks(at + 1); b.has(at, 1) && b.u8(at) != '}'; at = blanks(at)) {
        if (!b.has(at, 3) || b.u8(at) != '0' || (b.u8(at + 1) | 0x20) != 'x' || !isHex(b.u8(at + 2))) return false;
        at += 3;
        if (b.has(at, 1) && isHex(b.u8(at))) ++at;
        ++values;
        at = blanks(at);
        if (b.has(at, 1) && b.u8(at) == ',') ++at;
    }
    return b.has(at, 1) && values >= wanted;
}

PictureHeader xbm(const Bytes& b) {
    const qint64 width = numberAfter(b, "_width"), height = numberAfter(b, "_height");
    if (width < 0 || height < 0) return unreadable("XBM", QStringLiteral("no width and height definitions"));
    PictureHeader h = header("XBM", width, height, 1);
    // Rows of whole bytes, 8 pixels a byte.
    if (width > 0 && height > 0 && width <= kMaxPicturePixels && height <= kMaxPicturePixels &&
        !xbmValues(b, (width + 7) / 8 * height))
        return unreadable("XBM", QStringLiteral("the pixels are not a list of %1 hexadecimal byte values in braces")
                                     .arg((width + 7) / 8 * height));
    return h;
}

// The next quoted string at or after `at`, skipping C comments and whatever
// else stands between strings; its first character into *start, and the
// position past its closing quote returned. -1 when the file holds no
// further whole string.
qint64 nextXpmString(const Bytes& b, qint64 at, qint64* start) {
    while (b.has(at, 1)) {
        if (b.startsWith(at, "/*", 2)) {
            at += 2;
            while (b.has(at, 2) && !b.startsWith(at, "*/", 2)) ++at;
            if (!b.has(at, 2)) return -1;
            at += 2;
        } else if (b.u8(at) == '"') {
            *start = at + 1;
            for (qint64 end = at + 1; b.has(end, 1); ++end)
                if (b.u8(end) == '"') return end + 1;
            return -1;
        } else {
            ++at;
        }
    }
    return -1;
}

// XPM (the X PixMap format: C strings, the first the values line
// "<width> <height> <colours> <characters a pixel>", then one string a
// colour, then one a pixel row of width x characters-a-pixel characters).
// Rows a cut file lacks must not come from memory a decoder never wrote.
QString xpmCutShort(const Bytes& b, qint64 at, qint64 width, qint64 height, qint64 colours, qint64 perPixel) {
    if (width <= 0 || height <= 0 || width > kMaxPicturePixels || height > kMaxPicturePixels ||
        width * height > kMaxPicturePixels || colours < 0 || perPixel <= 0)
        return {};
    qint64 start = 0;
    for (qint64 c = 0; c < colours; ++c) {
        at = nextXpmString(b, at, &start);
        if (at < 0) return QStringLiteral("it holds %1 of its %2 colour lines and none of its %3 pixel rows").arg(ArgText(c), ArgText(colours), ArgText(height));
    }
    const qint64 rowCharacters = width * perPixel;
    for (qint64 row = 0; row < height; ++row) {
        at = nextXpmString(b, at, &start);
        if (at < 0) return QStringLiteral("it holds %1 of its %2 pixel rows").arg(ArgText(row), ArgText(height));
        const qint64 characters = at - 1 - start;
        if (characters < rowCharacters)
            return QStringLiteral("pixel row %1 of %2 holds %3 of its %4 characters").arg(ArgText(row + 1), ArgText(height), ArgText(characters), ArgText(rowCharacters));
    }
    return {};
}

PictureHeader xpm(const Bytes& b) {
    const QByteArray head = b.copy(0, kTextHeaderBytes);
    const qsizetype quote = head.indexOf('"');
    if (quote < 0) return unreadable("XPM", QStringLiteral("no values line"));
    const Bytes headBytes(head);
    qint64 at = quote + 1;
    const qint64 width = nextNumber(headBytes, at), height = nextNumber(headBytes, at);
    if (width < 0 || height < 0) return unreadable("XPM", QStringLiteral("the values line gives no width and height"));
    const qint64 colours = nextNumber(headBytes, at), perPixel = nextNumber(headBytes, at);
    PictureHeader h = header("XPM", width, height, 32);
    const qsizetype valuesEnd = head.indexOf('"', quote + 1);
    if (valuesEnd > 0) h.cutShort = xpmCutShort(b, valuesEnd + 1, width, height, colours, perPixel);
    return h;
}

// Radiance HDR (its picture file format: a text header ending in a blank
// line, the resolution line, e.g. "-Y 480 +X 640", then the scanlines, as
// many as the first number says, each as long as the second). A scanline
// of 8 to 32767 pixels may be coded: 2, 2, its length in two bytes (high
// bit clear), then its red, green, blue and exponent bytes one after the
// other, each in runs (a count above 128: count - 128 times the byte that
// follows) and literals (a count up to 128: that many bytes). Other
// scanlines are flat, 4 bytes a pixel; the decoder (the common RGBE
// reader) reads the rest of the picture flat from the first scanline that
// is not coded. A scanline it cannot follow is its own to refuse.
QString radianceCutShort(const Bytes& b, qint64 at, qint64 lines, qint64 length) {
    if (lines <= 0 || length <= 0 || lines > kMaxPicturePixels || length > kMaxPicturePixels ||
        lines * length > kMaxPicturePixels)
        return {};
    auto endsIn = [lines](qint64 line) { return QStringLiteral("the scanlines end in scanline %1 of %2").arg(ArgText(line + 1), ArgText(lines)); };
    for (qint64 line = 0; line < lines; ++line) {
        const bool coded = length >= 8 && length <= 0x7FFF && b.has(at, 4) && b.u8(at) == 2 && b.u8(at + 1) == 2 &&
                           (b.u8(at + 2) & 0x80) == 0;
        if (!coded) {
            const qint64 lineBytes = 4 * length;
            if (b.has(at, lineBytes * (lines - line))) return {};
            return endsIn(line + std::max<qint64>(0, b.size() - at) / lineBytes);
        }
        if (qint64(b.be16(at + 2)) != length) return {};
        at += 4;
        for (int component = 0; component < 4; ++component) {
            for (qint64 filled = 0; filled < length;) {
                if (!b.has(at, 1)) return endsIn(line);
                qint64 count = b.u8(at++);
                const bool run = count > 128;
                if (run) count -= 128;
                if (count == 0 || filled + count > length) return {};
                if (!b.has(at, run ? 1 : count)) return endsIn(line);
                at += run ? 1 : count;
                filled += count;
            }
        }
    }
    return {};
}

PictureHeader radiance(const Bytes& b) {
    const QByteArray head = b.copy(0, kTextHeaderBytes);
    const qsizetype blank = head.indexOf("\n\n");
    if (blank < 0) return unreadable("HDR", QStringLiteral("the header has no end"));
    // The pixels follow the resolution line, wherever it ends.
    const qint64 lineEnd = b.indexOf('\n', blank + 2);
    const QList<QByteArray> words = head.mid(blank + 2, lineEnd < 0 ? -1 : lineEnd - blank - 2).simplified().split(' ');
    if (words.size() != 4) return unreadable("HDR", QStringLiteral("no resolution line"));
    bool ok1 = false, ok2 = false;
    const qint64 first = words[1].toLongLong(&ok1), second = words[3].toLongLong(&ok2);
    if (!ok1 || !ok2) return unreadable("HDR", QStringLiteral("no resolution line"));
    const bool rowsFirst = words[0].endsWith('Y');
    PictureHeader h = header("HDR", std::min(kHugeSide, rowsFirst ? second : first), std::min(kHugeSide, rowsFirst ? first : second), 96);
    h.cutShort = lineEnd < 0 ? QStringLiteral("the file ends in its resolution line")
                             : radianceCutShort(b, lineEnd + 1, first, second);
    return h;
}

// --- Other binary headers ------------------------------------------------------
PictureHeader pcx(const Bytes& b) {
    if (!b.has(0, 128)) return unreadable("PCX", headerEnds(b.size()));
    const qint64 width = qint64(b.le16(8)) - qint64(b.le16(4)) + 1;
    const qint64 height = qint64(b.le16(10)) - qint64(b.le16(6)) + 1;
    const qint64 bits = b.u8(3);
    // A line length too short for the width leaves the rest of every row
    // unset in the image library's picture.
    const qint64 lineBytes = b.le16(66);
    if (width > 0 && lineBytes < (width * bits + 7) / 8)
        return unreadable("PCX", QStringLiteral("a line of %1 bytes for %2 pixels of %3 bits").arg(ArgText(lineBytes), ArgText(width), ArgText(bits)));
    const qint64 planes = std::max<qint64>(1, b.u8(65));
    PictureHeader h = header("PCX", width, height, bits * planes);
    // The image library reads 1 and 8 bits in one plane, 1 bit in four (16
    // colours) and 8 bits in three (RGB); of any other kind it said nothing
    // or, for RGBA in four planes of 8 bits, "DIB allocation failed".
    const bool known = (planes == 1 && (bits == 1 || bits == 8)) || (planes == 4 && bits == 1) || (planes == 3 && bits == 8);
    if (!known)
        h.inside = QStringLiteral("a PCX picture of %1 planes of %2 bits, a kind the image library cannot read")
                       .arg(ArgText(planes), ArgText(bits));
    return h;
}

// A TGA has no end mark: the pixels after the identification field and
// the colour map, stored or run-length coded (a packet byte with its high
// bit set repeats the one pixel that follows 1 + its low 7 bits times, one
// without gives that many pixels), must all be in the file. The image
// library takes the pixels past the end of the file from memory it never
// filled.
QString targaCutShort(const Bytes& b, qint64 width, qint64 height, std::uint32_t imageType) {
    const qint64 pixelBytes = (qint64(b.u8(16)) + 7) / 8;
    const qint64 mapBytes = b.u8(1) != 0 ? qint64(b.le16(5)) * ((qint64(b.u8(7)) + 7) / 8) : 0;
    qint64 at = 18 + b.u8(0) + mapBytes;
    const qint64 pixels = width * height;
    if (imageType < 8) {
        const qint64 needed = at + pixels * pixelBytes;
        if (b.has(0, needed)) return {};
        return QStringLiteral("the pixels end after %1 of %2 bytes").arg(ArgText(std::max<qint64>(0, b.size() - at)), ArgText(needed - at));
    }
    qint64 done = 0;
    while (done < pixels) {
        if (!b.has(at, 1)) break;
        const std::uint8_t packet = b.u8(at++);
        const qint64 count = (packet & 0x7F) + 1;
        const qint64 bytes = (packet & 0x80) ? pixelBytes : count * pixelBytes;
        if (!b.has(at, bytes)) break;
        at += bytes;
        done += count;
    }
    if (done >= pixels) return {};
    return QStringLiteral("the run-length coded pixels end after %1 of %2 pixels").arg(ArgText(done), ArgText(pixels));
}

PictureHeader targa(const Bytes& b) {
    if (!b.has(0, 18)) return unreadable("TARGA", headerEnds(b.size()));
    const std::uint32_t imageType = b.u8(2);
    const bool mapped = imageType == 1 || imageType == 9;
    const qint64 colours = mapped ? std::min<qint64>(256, qint64(b.le16(3)) + b.le16(5)) : 0;
    PictureHeader h = header("TARGA", b.le16(12), b.le16(14), b.u8(16), colours);
    h.cutShort = targaCutShort(b, h.width, h.height, imageType);
    return h;
}

// Sun raster (its 32-byte header: width, height, depth, length, type, map
// type and map length; then the colour map and the rows, each padded to 16
// bits). Type 2 codes the rows, padding included, in runs: 0x80, a count
// and a byte stand for count + 1 times that byte, 0x80 and 0 for a single
// 0x80, any other byte for itself. Every other type (0, 1 and 3, and the
// 4 and 5 of rows converted from other formats, which the image library
// reads as stored rows too) stores them. The decoder repeats what it last
// had where a coded file ends early, and fills what a stored one lacks with
// nothing: a few bytes asking for 4095 x 4095 pixels took seconds to show
// an empty picture. Both walks are bounded by the file's bytes, never by
// the size its header announces.
QString sunRunsCutShort(const Bytes& b, qint64 at, qint64 width, qint64 height, qint64 rowBytes) {
    if (width <= 0 || height <= 0 || width > kMaxPicturePixels || height > kMaxPicturePixels ||
        width * height > kMaxPicturePixels || rowBytes <= 0)
        return {};
    const qint64 bytes = rowBytes * height;
    qint64 done = 0;
    while (done < bytes && b.has(at, 1)) {
        if (b.u8(at) != 0x80) {
            ++done;
            ++at;
        } else if (b.has(at, 2) && b.u8(at + 1) == 0) {
            ++done;
            at += 2;
        } else if (b.has(at, 3)) {
            done += qint64(b.u8(at + 1)) + 1;
            at += 3;
        } else {
            break;
        }
    }
    if (done >= bytes) return {};
    return QStringLiteral("the run-length coded rows end after %1 of their %2 bytes").arg(ArgText(done), ArgText(bytes));
}

PictureHeader sunRaster(const Bytes& b) {
    if (!b.has(0, 32)) return unreadable("RAS", headerEnds(b.size()));
    const qint64 depth = b.be32(12);
    const qint64 map = b.be32(28);
    PictureHeader h = header("RAS", side(b.be32(4)), side(b.be32(8)), std::min(kHugeSide, depth), depth <= 8 && map > 0 ? map / 3 : 0);
    const std::uint32_t type = b.be32(20);
    if (h.bitsPerPixel <= 0 || h.bitsPerPixel > 32) return h;
    const qint64 rowBytes = (h.width * h.bitsPerPixel + 15) / 16 * 2;
    if (type == 2)
        h.cutShort = sunRunsCutShort(b, 32 + map, h.width, h.height, rowBytes);
    else
        h.cutShort = storedRowsCutShort(b, 32 + map, h.width, h.height, rowBytes);
    return h;
}

// PSD and PSB (Adobe's file format document: "File Header Section", "Color
// Mode Data Section", "Image Resources Section", "Layer and Mask
// Information Section", "Image Data Section").
constexpr qint64 kPsdHeader = 26;
constexpr std::uint32_t kPsdThumbnailOld = 1033, kPsdThumbnail = 1036;
constexpr qint64 kPsdThumbnailHeader = 28;
constexpr qint64 kPsdThumbnailCompressedSizeAt = 20;   // in the thumbnail's header

// The image resources: "8BIM", a 2-byte identifier, a name (a length byte
// and its text, padded to an even size), a 4-byte data size and the data,
// padded to an even size. The thumbnail resources hold a 28-byte header and
// a JFIF stream the image library decodes with the picture, at the size of
// the stream's own frame header.
QString psdThumbnailRefusal(const Bytes& resources) {
    for (qint64 at = 0; resources.startsWith(at, "8BIM", 4) && resources.has(at + 6, 1);) {
        const std::uint32_t id = resources.be16(at + 4);
        const qint64 nameBytes = (1 + qint64(resources.u8(at + 6)) + 1) & ~qint64(1);
        const qint64 sizeAt = at + 6 + nameBytes;
        if (!resources.has(sizeAt, 4)) break;
        const qint64 size = resources.be32(sizeAt);
        if ((id == kPsdThumbnailOld || id == kPsdThumbnail) && size > kPsdThumbnailHeader) {
            const QString what = QStringLiteral("its thumbnail (image resource %1)").arg(id);
            // The image library takes the stream's size from the header's
            // "size after compression", not from the resource: a size beyond
            // the resource (or one it reads as negative) has it allocate
            // and read what the file does not hold.
            const qint64 streamBytes = resources.has(sizeAt + 4 + kPsdThumbnailCompressedSizeAt, 4)
                                           ? qint64(resources.be32(sizeAt + 4 + kPsdThumbnailCompressedSizeAt))
                                           : 0;
            if (streamBytes > size - kPsdThumbnailHeader)
                return QStringLiteral("%1: its header gives %2 bytes of JPEG data, the resource holds %3")
                    .arg(what, ArgText(streamBytes), ArgText(size - kPsdThumbnailHeader));
            const Bytes stream = resources.part(sizeAt + 4 + kPsdThumbnailHeader, size - kPsdThumbnailHeader);
            if (QString refused = embeddedJpegRefusal(what, stream, 0); !refused.isEmpty()) return refused;
        }
        at = sizeAt + 4 + size + (size & 1);
    }
    return {};
}

// The merged picture after the sections: a 2-byte compression, then each
// channel's rows stored (0) or run-length coded (1: first the coded size of
// every row of every channel, 2 bytes each in PSD, 4 in PSB). The image
// library reads rows past the end of the file from memory it never filled.
QString psdCutShort(const Bytes& b, qint64 imageData, qint64 width, qint64 height, qint64 channels, qint64 depth, bool psb) {
    if (!b.has(imageData, 2)) return QStringLiteral("the sections end past the end of the file");
    if (width <= 0 || height <= 0 || width > kMaxPicturePixels || height > kMaxPicturePixels) return {};
    const qint64 compression = b.be16(imageData);
    const qint64 at = imageData + 2;
    const qint64 rows = channels * height;
    if (compression == 0) {
        const qint64 bytes = rows * (depth == 1 ? (width + 7) / 8 : width * std::min<qint64>(depth, 32) / 8);
        if (b.has(at, bytes)) return {};
        return QStringLiteral("the pixels end after %1 of %2 bytes").arg(ArgText(std::max<qint64>(0, b.size() - at)), ArgText(bytes));
    }
    if (compression != 1) return {};
    const qint64 countBytes = psb ? 4 : 2;
    if (!b.has(at, rows * countBytes)) return QStringLiteral("the table of %1 coded rows lies past the end of the file").arg(rows);
    qint64 bytes = 0;
    for (qint64 r = 0; r < rows; ++r) bytes += psb ? qint64(b.be32(at + 4 * r)) : qint64(b.be16(at + 2 * r));
    if (b.has(at + rows * countBytes, bytes)) return {};
    return QStringLiteral("the coded rows end after %1 of %2 bytes")
        .arg(ArgText(std::max<qint64>(0, b.size() - at - rows * countBytes)), ArgText(bytes));
}

PictureHeader psd(const Bytes& b) {
    if (!b.has(0, kPsdHeader)) return unreadable("PSD", headerEnds(b.size()));
    const bool psb = b.be16(4) == 2;
    const qint64 channels = b.be16(12), depth = b.be16(22);
    PictureHeader h = header("PSD", side(b.be32(18)), side(b.be32(14)), std::max<qint64>(1, channels) * std::max<qint64>(8, depth),
                             b.be16(24) == 2 ? 256 : 0);
    // The sections, each after its length.
    const qint64 resourcesAt = b.has(kPsdHeader, 4) ? kPsdHeader + 4 + b.be32(kPsdHeader) : -1;
    if (!b.has(resourcesAt, 4)) {
        h.cutShort = QStringLiteral("the sections end past the end of the file");
        return h;
    }
    const qint64 resourceBytes = b.be32(resourcesAt);
    h.inside = psdThumbnailRefusal(b.part(resourcesAt + 4, resourceBytes));
    const qint64 layersAt = resourcesAt + 4 + resourceBytes;
    const qint64 layerLength = !b.has(layersAt, psb ? 8 : 4) ? -1 : psb ? side(b.be64(layersAt)) : qint64(b.be32(layersAt));
    const qint64 imageData = layerLength < 0 ? -1 : layersAt + (psb ? 8 : 4) + layerLength;
    h.cutShort = psdCutShort(b, imageData, h.width, h.height, channels, depth, psb);
    return h;
}

// The 128-byte header (signature and 124 bytes), then the pixels: blocks of
// 4 x 4 pixels, 8 bytes each (DXT1) or 16 (DXT2 to DXT5), or rows of the
// header's bits a pixel. The image library took pixels past the end of the
// file from memory it never filled.
constexpr qint64 kDdsHeader = 128;

QString ddsCutShort(const Bytes& b, qint64 width, qint64 height) {
    if (!b.has(0, kDdsHeader)) return headerEnds(b.size());
    // Sizes past the limits are refused for that; depths beyond any real
    // one are kept at 128 bits: the products below stay small.
    if (width <= 0 || height <= 0 || width > kMaxPicturePixels || height > kMaxPicturePixels ||
        width * height > kMaxPicturePixels)
        return {};
    const qint64 blocks = ((width + 3) / 4) * ((height + 3) / 4);
    qint64 bytes = 0;
    if (b.startsWith(84, "DXT1", 4)) bytes = blocks * 8;
    else if (b.startsWith(84, "DXT", 3)) bytes = blocks * 16;
    else bytes = (width * std::min<qint64>(b.le32(88), 128) + 7) / 8 * height;
    if (b.has(kDdsHeader, bytes)) return {};
    return QStringLiteral("the pixels end after %1 of %2 bytes").arg(ArgText(std::max<qint64>(0, b.size() - kDdsHeader)), ArgText(bytes));
}

PictureHeader dds(const Bytes& b) {
    if (!b.has(0, 20)) return unreadable("DDS", headerEnds(b.size()));
    PictureHeader h = header("DDS", side(b.le32(16)), side(b.le32(12)), 32);
    h.cutShort = ddsCutShort(b, h.width, h.height);
    // The image library decodes whole blocks only: a block-coded picture
    // comes out with its width and height cut down to multiples of 4.
    if (b.startsWith(84, "DXT", 3)) {
        h.width &= ~qint64(3);
        h.height &= ~qint64(3);
    }
    return h;
}

// SGI image (its published layout: a 512-byte header with the
// storage, bytes a channel, dimension, width, height and channels; then
// the rows, channel by channel, stored, or run-length coded with two tables
// of the offset and the length of every row first).
constexpr qint64 kSgiHeader = 512;

QString sgiRunsCutShort(const Bytes& b, qint64 rows) {
    if (!b.has(kSgiHeader, 8 * rows)) return QStringLiteral("the tables of %1 coded rows lie past the end of the file").arg(rows);
    for (qint64 r = 0; r < rows; ++r) {
        const qint64 start = b.be32(kSgiHeader + 4 * r), length = b.be32(kSgiHeader + 4 * (rows + r));
        if (!b.has(start, length)) return QStringLiteral("coded row %1 of %2 lies past the end of the file").arg(ArgText(r + 1), ArgText(rows));
    }
    return {};
}

PictureHeader sgi(const Bytes& b) {
    if (!b.has(0, 12)) return unreadable("SGI", headerEnds(b.size()));
    const qint64 bytesPerChannel = std::max<qint64>(1, b.u8(3));
    const qint64 channels = std::max<qint64>(1, b.be16(10));
    PictureHeader h = header("SGI", b.be16(6), b.be16(8), channels * bytesPerChannel * 8);
    if (b.u8(2) == 0)
        h.cutShort = storedRowsCutShort(b, kSgiHeader, h.width, h.height * channels, h.width * bytesPerChannel);
    else if (h.width > 0 && h.height > 0)
        h.cutShort = sgiRunsCutShort(b, h.height * channels);
    return h;
}

// IFF ILBM and PBM (the EA IFF 85 chunks: an identifier, a 32-bit length,
// the data, padded to an even size; ILBM's "BMHD" bitmap header: width,
// height, position, planes, masking, compression, ...; "CMAP" colours of
// 3 bytes; "BODY" the rows). An ILBM row holds a line of each plane, (width
// + 15) / 16 words each, then one of the mask where masking is 1; a PBM
// row holds a byte a pixel, padded to an even size. The rows are stored
// (compression 0) or each line coded in ByteRun1 (1): a count n of 0 to
// 127 takes the n + 1 bytes that follow, -1 to -127 repeats the next byte
// 1 - n times, -128 does nothing. A decoder takes what a BODY chunk cut
// short lacks from the line it read before.
QString iffBodyCutShort(const Bytes& body, qint64 height, qint64 lineBytes, qint64 linesPerRow, std::uint32_t compression) {
    if (height <= 0 || lineBytes <= 0 || linesPerRow <= 0) return {};
    const qint64 rowBytes = lineBytes * linesPerRow;
    const qint64 bytes = rowBytes * height;
    if (compression == 0) {
        if (body.has(0, bytes)) return {};
        return QStringLiteral("its BODY chunk holds %1 of the %2 bytes of its rows").arg(ArgText(body.size()), ArgText(bytes));
    }
    if (compression != 1) return {};
    qint64 done = 0;
    for (qint64 at = 0; done < bytes && body.has(at, 1);) {
        const qint64 n = std::int8_t(body.u8(at++));
        if (n >= 0) {
            const qint64 count = std::min(n + 1, body.size() - at);
            done += count;
            at += count;
        } else if (n != -128) {
            if (!body.has(at, 1)) break;
            done += 1 - n;
            ++at;
        }
    }
    if (done >= bytes) return {};
    return QStringLiteral("the ByteRun1 coded rows of its BODY chunk end in row %1 of %2").arg(ArgText(done / rowBytes + 1), ArgText(height));
}

PictureHeader iff(const Bytes& b) {
    const bool chunky = b.startsWith(8, "PBM ", 4);
    PictureHeader h = unreadable("IFF", QStringLiteral("no bitmap header chunk"));
    qint64 palette = 0, planes = 0;
    std::uint32_t masking = 0, compression = 0;
    bool body = false;
    for (qint64 at = 12; b.has(at, 8);) {
        const qint64 length = b.be32(at + 4);
        if (b.startsWith(at, "BMHD", 4) && b.has(at + 8, 11)) {
            planes = b.u8(at + 16);
            masking = b.u8(at + 17);
            compression = b.u8(at + 18);
            h = header("IFF", b.be16(at + 8), b.be16(at + 10), std::max<qint64>(8, planes));
        } else if (b.startsWith(at, "CMAP", 4)) {
            palette = std::min<qint64>(256, length / 3);
        } else if (b.startsWith(at, "BODY", 4)) {
            body = true;
            if (h.problem.isEmpty()) {
                const qint64 lineBytes = chunky ? (h.width * ((planes + 7) / 8) + 1) & ~qint64(1) : (h.width + 15) / 16 * 2;
                const qint64 linesPerRow = chunky ? 1 : planes + (masking == 1 ? 1 : 0);
                h.cutShort = iffBodyCutShort(b.part(at + 8, length), h.height, lineBytes, linesPerRow, compression);
            }
            break;
        }
        at += 8 + length + (length & 1);
    }
    if (!h.problem.isEmpty()) return h;
    h.paletteColours = palette;
    if (!body) h.cutShort = QStringLiteral("the file ends before its BODY chunk");
    return h;
}

// OpenEXR (its file layout document, "Header": attributes from byte 8,
// each a name and a type name ending in a zero byte, the value's size and
// the value; an empty name ends them). The picture is the data window
// (box2i: xMin, yMin, xMax, yMax). The decoder takes the last of two
// attributes of one name, another reader the first: a file that gives its
// data window twice is refused.
PictureHeader exr(const Bytes& b) {
    qint64 at = 8;
    int windows = 0;
    PictureHeader h = unreadable("EXR", QStringLiteral("no data window"));
    while (b.has(at, 1) && b.u8(at) != 0) {
        const qint64 nameAt = at;
        while (b.has(at, 1) && b.u8(at) != 0) ++at;
        const qint64 nameLength = at - nameAt;
        ++at;
        while (b.has(at, 1) && b.u8(at) != 0) ++at;
        ++at;
        if (!b.has(at, 4)) break;
        const qint64 size = b.le32(at);
        at += 4;
        // The decoder allocates an attribute's value at the size given
        // before reading it: a size past the end of the file is refused.
        if (!b.has(at, size))
            return unreadable("EXR", QStringLiteral("an attribute of %1 bytes runs past the end of the file").arg(size));
        if (nameLength == 10 && b.startsWith(nameAt, "dataWindow", 10)) {
            if (++windows > 1) return unreadable("EXR", QStringLiteral("it gives its data window (dataWindow) twice"));
            if (size == 16 && b.has(at, 16)) {
                const qint64 xMin = std::int32_t(b.le32(at)), yMin = std::int32_t(b.le32(at + 4));
                const qint64 xMax = std::int32_t(b.le32(at + 8)), yMax = std::int32_t(b.le32(at + 12));
                h = header("EXR", xMax - xMin + 1, yMax - yMin + 1, 128);
            }
        }
        at += size;
    }
    return h;
}

// The image and tile size (SIZ) of a JPEG 2000 code stream at `at`. The
// decoder keeps 32 bits for every sample of every component.
PictureHeader jpeg2000Stream(const Bytes& b, qint64 at, const char* type) {
    if (!b.has(at, 42) || b.be16(at) != 0xFF4F || b.be16(at + 2) != 0xFF51)
        return unreadable(type, QStringLiteral("no image and tile size marker"));
    const qint64 width = qint64(b.be32(at + 8)) - qint64(b.be32(at + 16));
    const qint64 height = qint64(b.be32(at + 12)) - qint64(b.be32(at + 20));
    return header(type, width, height, std::max<qint64>(1, b.be16(at + 40)) * 32);
}

PictureHeader jp2(const Bytes& b) {
    for (qint64 at = 0; b.has(at, 8);) {
        qint64 length = b.be32(at), head = 8;
        if (length == 1) {
            if (!b.has(at, 16)) break;
            length = side(b.be64(at + 8));
            head = 16;
        } else if (length == 0) {
            length = b.size() - at;
        }
        if (b.startsWith(at + 4, "jp2c", 4)) return jpeg2000Stream(b, at + head, "JP2");
        if (length < head) break;
        at += length;
    }
    return unreadable("JP2", QStringLiteral("no code stream box"));
}

PictureHeader webp(const Bytes& b) {
    if (b.startsWith(12, "VP8 ", 4) && b.has(20, 10)) return header("WEBP", b.le16(26) & 0x3FFF, b.le16(28) & 0x3FFF, 32);
    if (b.startsWith(12, "VP8L", 4) && b.has(20, 5)) {
        const std::uint32_t bits = b.le32(21);
        return header("WEBP", (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1, 32);
    }
    if (b.startsWith(12, "VP8X", 4) && b.has(20, 10)) return header("WEBP", qint64(b.le24(24)) + 1, qint64(b.le24(27)) + 1, 32);
    return unreadable("WEBP", QStringLiteral("no frame header"));
}

// A Koala paint picture: a 2-byte load address, then 10001 bytes (the
// bitmap's 8000, the screen and colour memories' 1000 each, the background
// colour's 1), always 320 x 200. The image library reads them in one go and
// takes what the file did not fill from memory.
constexpr qint64 kKoalaBytes = 2 + 8000 + 1000 + 1000 + 1;

PictureHeader koala(const Bytes& b) {
    PictureHeader h = header("KOALA", 320, 200, 8);
    if (!b.has(0, kKoalaBytes))
        h.cutShort = QStringLiteral("the picture ends after %1 of its %2 bytes").arg(ArgText(b.size()), ArgText(kKoalaBytes));
    return h;
}

bool isIcon(const Bytes& b) {
    return b.has(0, 6) && b.le16(0) == 0 && (b.le16(2) == 1 || b.le16(2) == 2) && b.le16(4) > 0;
}

bool isNetpbm(const Bytes& b) {
    if (!b.has(0, 3) || b.u8(0) != 'P' || b.u8(1) < '1' || b.u8(1) > '6') return false;
    const char c = char(b.u8(2));
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#';
}

bool isPfm(const Bytes& b) {
    return b.has(0, 3) && b.u8(0) == 'P' && (b.u8(1) == 'F' || b.u8(1) == 'f') &&
           (b.u8(2) == '\n' || b.u8(2) == '\r' || b.u8(2) == ' ');
}

// PCX: the maker's byte, a known version and run-length coding (or none).
bool isPcx(const Bytes& b) {
    if (!b.has(0, 4) || b.u8(0) != 0x0A || b.u8(2) > 1) return false;
    const std::uint8_t v = b.u8(1);
    return v == 0 || v == 2 || v == 3 || v == 4 || v == 5;
}

// The type read here that the image library's name for a type stands for.
QString typeOfLibraryName(const QString& name) {
    if (name.startsWith(QLatin1String("PBM")) || name.startsWith(QLatin1String("PGM")) ||
        name.startsWith(QLatin1String("PPM")))
        return QStringLiteral("PNM");
    if (name == QLatin1String("JPEG-XR")) return QStringLiteral("JXR");
    return name;
}

PictureHeader readHeader(const Bytes& b, const QString& libraryType) {
    // Types without a signature, known by the library's look at the content.
    if (libraryType == QLatin1String("TARGA")) return targa(b);
    if (libraryType == QLatin1String("KOALA")) return koala(b);
    if (b.startsWith(0, "BM", 2)) return bmp(b);
    if (b.startsWith(0, "\xFF\xD8\xFF", 3)) return jpeg(b);
    if (b.startsWith(0, "\x89PNG\r\n\x1A\n", 8)) return png(b, 0);
    if (b.startsWith(0, "\x8AMNG\r\n\x1A\n", 8)) return mngOrJng(b, "MNG");
    if (b.startsWith(0, "\x8BJNG\r\n\x1A\n", 8)) return mngOrJng(b, "JNG");
    if (b.startsWith(0, "GIF87a", 6) || b.startsWith(0, "GIF89a", 6)) return gif(b);
    if (b.startsWith(0, "II*\0", 4) || b.startsWith(0, "II+\0", 4)) return tiff(b, false, "TIFF");
    if (b.startsWith(0, "MM\0*", 4) || b.startsWith(0, "MM\0+", 4)) return tiff(b, true, "TIFF");
    if (b.startsWith(0, "II\xBC", 3)) return tiff(b, false, "JXR");
    if (b.startsWith(0, "8BPS", 4)) return psd(b);
    if (b.startsWith(0, "DDS ", 4)) return dds(b);
    if (b.startsWith(0, "\x59\xA6\x6A\x95", 4)) return sunRaster(b);
    if (b.startsWith(0, "\x01\xDA", 2)) return sgi(b);
    if (b.startsWith(0, "\x76\x2F\x31\x01", 4)) return exr(b);
    if (b.startsWith(0, "\xFF\x4F\xFF\x51", 4)) return jpeg2000Stream(b, 0, "J2K");
    if (b.startsWith(0, "\0\0\0\x0CjP  \r\n\x87\n", 12)) return jp2(b);
    if (b.startsWith(0, "RIFF", 4) && b.startsWith(8, "WEBP", 4)) return webp(b);
    if (b.startsWith(0, "FORM", 4) && (b.startsWith(8, "ILBM", 4) || b.startsWith(8, "PBM ", 4))) return iff(b);
    if (b.startsWith(0, "#?RADIANCE", 10) || b.startsWith(0, "#?RGBE", 6)) return radiance(b);
    if (b.startsWith(0, "/* XPM */", 9)) return xpm(b);
    if (b.startsWith(0, "#define", 7)) return xbm(b);
    if (isPfm(b)) return pfm(b);
    if (isNetpbm(b)) return netpbm(b);
    if (isIcon(b)) return ico(b);
    if (isPcx(b)) return pcx(b);
    return {};
}

} // namespace

PictureHeader ReadPictureHeader(const QByteArray& bytes, const QString& libraryType) {
    return readHeader(Bytes(bytes), libraryType);
}

QString PictureHeaderRefusal(const PictureHeader& h) {
    if (h.type.isEmpty()) return QStringLiteral("no picture type whose size is read before decoding");
    if (!h.problem.isEmpty()) return QStringLiteral("the %1 header cannot be read: %2").arg(h.type, h.problem);
    if (h.width <= 0 || h.height <= 0)
        return QStringLiteral("the %1 header gives a picture of %2 x %3 pixels").arg(ArgText(h.type), ArgText(h.width), ArgText(h.height));
    // Sides are at most 2^31 and depths 2^24 (see header()): the products
    // below fit in 64 bits. A buffer larger than the picture (a TIFF tile)
    // is what the decoder allocates: it is measured instead.
    const bool byBuffer = h.bufferWidth > 0 && h.bufferHeight > 0 && h.bufferWidth * h.bufferHeight > h.width * h.height;
    const qint64 measuredWidth = byBuffer ? h.bufferWidth : h.width;
    const qint64 measuredHeight = byBuffer ? h.bufferHeight : h.height;
    const qint64 pixels = measuredWidth * measuredHeight;
    const qint64 bits = std::max<qint64>(32, h.bitsPerPixel);
    const bool tooMany = pixels > kMaxPicturePixels;
    const qint64 bytes = tooMany ? 0 : (pixels * bits + 7) / 8;
    if (!tooMany && bytes <= kMaxPictureBytes) {
        if (!h.cutShort.isEmpty()) return QStringLiteral("the file is cut short: ") + h.cutShort;
        return h.inside;
    }
    constexpr qint64 kMegabyte = 1'000'000;
    // Decoders hold at least 32 bits a pixel: that is what a picture asks for.
    const double asked_MB = double(pixels) * double(bits) / 8 / double(kMegabyte);
    // Printed as a floating-point number: a damaged header's size exceeds
    // every integer type.
    const QString asks = QStringLiteral("%1 MB").arg(std::ceil(asked_MB), 0, 'f', 0);
    // The bits a pixel the figure is counted at, stated as counted.
    const QString depth = h.bitsPerPixel == bits
                              ? QStringLiteral("at %1 bits a pixel, %2").arg(ArgText(bits), ArgText(asks))
                              : QStringLiteral("of %1 bits, %2 at the %3 bits a pixel decoders hold").arg(ArgText(h.bitsPerPixel), ArgText(asks), ArgText(bits));
    return QStringLiteral("its %1 header asks for %2%3 x %4 pixels %5; pictures of at most %6 million pixels and %7 MB are "
                          "opened")
        .arg(ArgText(h.type), ArgText(byBuffer ? QStringLiteral("tiles of ") : QString()), ArgText(measuredWidth),
             ArgText(measuredHeight), ArgText(depth), ArgText(kMaxPicturePixels / kMegabyte), ArgText(kMaxPictureBytes / kMegabyte));
}

QString PictureFileRefusal(const QString& path, PictureHeader* header, const QString& libraryType) {
    if (header) *header = {};
    if (const QString why = platform::NotARegularFile(path); !why.isEmpty()) return QStringLiteral("%1: %2").arg(path, why);
    // Read in blocks, never mapped: a file another program shortens while
    // it is read is refused, not a fault (see platform/BlockFileReader.h).
    platform::BlockFileReader file(path);
    if (!file.isOpen()) return QStringLiteral("%1: %2").arg(path, file.problem());
    const PictureHeader read = readHeader(Bytes(file), libraryType);
    // A header read from a file that changed under it tells nothing.
    if (const QString why = file.finish(); !why.isEmpty()) return QStringLiteral("%1: %2").arg(path, why);
    if (header) *header = read;
    // The library spells some names in mixed case ("WebP").
    if (!libraryType.isEmpty() && read.type.compare(typeOfLibraryName(libraryType), Qt::CaseInsensitive) != 0) {
        // Only a header read here tells what the decoder will allocate.
        if (read.type.isEmpty())
            return QStringLiteral("%1: a picture of type %2, whose size is not read before decoding, is not opened").arg(path, libraryType);
        return QStringLiteral("%1: the image library takes it for a picture of type %2, its header is one of type %3")
            .arg(path, libraryType, read.type);
    }
    const QString refusal = PictureHeaderRefusal(read);
    return refusal.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(path, refusal);
}

} // namespace pictures
