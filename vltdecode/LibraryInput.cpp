#include "vltdecode/LibraryInput.h"

#include <algorithm>

namespace pictures::decoding {

namespace {

constexpr std::uint32_t kSunMagic = 0x59A66A95;
constexpr qint64 kSunHeader = 32;
// Sun raster types: stored (old and standard), byte runs, stored with red
// first.
constexpr std::uint32_t kSunOld = 0, kSunStandard = 1, kSunRuns = 2, kSunRgb = 3;
constexpr std::uint32_t kSunNoMap = 0, kSunEqualRgbMap = 1;
// Rows larger than this are no picture the decoder could hold.
constexpr qint64 kMostRowBytes = qint64(1) << 30;

void appendBe32(QByteArray& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.append(char((v >> shift) & 0xFF));
}

// The coded rows undone: 0x80, a count and a byte stand for count + 1 times
// that byte, 0x80 and 0 for a single 0x80, any other byte for itself. What
// the data does not reach stays 0 (a file cut short is refused before it is
// decoded).
void undoRuns(const PictureBytes& data, char* out, qint64 bytes) {
    qint64 done = 0, at = 0;
    while (done < bytes && data.has(at, 1)) {
        const std::uint8_t b = data.u8(at);
        if (b != 0x80) {
            out[done++] = char(b);
            ++at;
        } else if (data.has(at, 2) && data.u8(at + 1) == 0) {
            out[done++] = char(0x80);
            at += 2;
        } else if (data.has(at, 3)) {
            const qint64 count = std::min<qint64>(qint64(data.u8(at + 1)) + 1, bytes - done);
            std::fill(out + done, out + done + count, char(data.u8(at + 2)));
            done += count;
            at += 3;
        } else {
            break;
        }
    }
}

} // namespace

bool SunRasterForLibrary(const PictureBytes& file, LibraryInput& input) {
    if (!file.has(0, kSunHeader) || file.be32(0) != kSunMagic) return false;
    const qint64 width = file.be32(4), height = file.be32(8), depth = file.be32(12);
    const std::uint32_t type = file.be32(20), mapType = file.be32(24);
    const qint64 mapBytes = file.be32(28);
    if (width <= 0 || height <= 0 || (depth != 1 && depth != 8 && depth != 24 && depth != 32)) return false;
    if (type != kSunOld && type != kSunStandard && type != kSunRuns && type != kSunRgb) return false;
    if (mapType != kSunNoMap && mapType != kSunEqualRgbMap) return false;
    if (!file.has(kSunHeader, mapBytes)) return false;
    // Each row is padded to 16 bits. The library skips a byte after each row
    // of odd width, also where the row has none (32 bits a pixel): there it
    // is given one.
    const qint64 rowBytes = (width * depth + 15) / 16 * 2;
    const qint64 libraryRowBytes = rowBytes + (depth == 32 && width % 2 != 0 ? 1 : 0);
    if (rowBytes > kMostRowBytes || libraryRowBytes * height > kMostRowBytes) return false;
    // Rows the file cannot fill are not made: stored rows take a byte of
    // the file each, coded ones at most 256 for each 3-byte run. So the
    // rows made stay bounded by the file's size, not by the size its header
    // announces (42 bytes asked for a gigabyte of rows). Every road refuses
    // such a file as cut short before it gets here.
    const qint64 dataBytes = std::max<qint64>(0, file.size() - (kSunHeader + mapBytes));
    const qint64 mostRowBytes = type == kSunRuns ? dataBytes / 3 * 256 + dataBytes % 3 : dataBytes;
    if (rowBytes * height > mostRowBytes) return false;

    QByteArray rows(qsizetype(rowBytes * height), '\0');
    const PictureBytes data = file.part(kSunHeader + mapBytes, file.size());
    if (type == kSunRuns) {
        undoRuns(data, rows.data(), rows.size());
    } else {
        const QByteArray stored = data.copy(0, rows.size());
        std::copy(stored.cbegin(), stored.cend(), rows.begin());
    }

    LibraryInput made;
    made.bytes.reserve(qsizetype(kSunHeader + libraryRowBytes * height));
    appendBe32(made.bytes, kSunMagic);
    appendBe32(made.bytes, std::uint32_t(width));
    appendBe32(made.bytes, std::uint32_t(height));
    appendBe32(made.bytes, std::uint32_t(depth));
    appendBe32(made.bytes, std::uint32_t(libraryRowBytes * height));
    appendBe32(made.bytes, type == kSunRgb ? kSunRgb : kSunStandard);
    appendBe32(made.bytes, kSunNoMap);
    appendBe32(made.bytes, 0);
    if (libraryRowBytes == rowBytes) {
        made.bytes += rows;
    } else {
        for (qint64 y = 0; y < height; ++y) {
            made.bytes.append(rows.constData() + y * rowBytes, qsizetype(rowBytes));
            made.bytes.append('\0');
        }
    }
    rows.clear();

    // The colours of the pixel values: the map's red, green and blue tables,
    // entries it does not define black; without a map a 1-bit raster's 1 is
    // black and its 0 white, an 8-bit one is grey (the library's own).
    if (depth <= 8) {
        const qint64 values = qint64(1) << depth;
        const qint64 defined = mapType == kSunEqualRgbMap ? mapBytes / 3 : 0;
        const qint64 perChannel = mapBytes / 3;
        if (defined > 0) {
            for (qint64 i = 0; i < values; ++i) {
                if (i >= defined) {
                    made.palette << qRgb(0, 0, 0);
                    continue;
                }
                const qint64 at = kSunHeader + i;
                made.palette << qRgb(file.u8(at), file.u8(at + perChannel), file.u8(at + 2 * perChannel));
            }
        } else if (depth == 1) {
            made.palette << qRgb(255, 255, 255) << qRgb(0, 0, 0);
        }
    }
    input = std::move(made);
    return true;
}

} // namespace pictures::decoding
