#include "vltdecode/RunLengthBmp.h"

#include "core/ArgText.h"

#include "vltdecode/PictureBytes.h"
#include "vltdecode/PictureHeader.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Layout: "BITMAPFILEHEADER" and "BITMAPINFOHEADER" of the Windows bitmap
// format, and its two run-length codings. Pixels come as byte pairs: a count
// above 0 repeats the colour byte (RLE8) or alternates its two nibbles,
// high first (RLE4); a count of 0 is an escape: 0 end of row, 1 end of
// bitmap, 2 a delta (two more bytes: right, up), 3..255 that many pixels
// given one by one (a byte or a nibble each), padded to a 16-bit word. Rows
// are stored bottom-up.

namespace pictures {
namespace {

constexpr qint64 kFileHeader = 14;
constexpr std::uint32_t kInfoHeader = 40;   // the smallest header with a compression field
constexpr std::uint32_t kBiRle8 = 1, kBiRle4 = 2;
constexpr qint64 kProbeBytes = kFileHeader + 20;   // up to the compression field
// The largest picture any reader opens: a few bytes of deltas can announce
// any size, and the picture is allocated before the first pixel is read.
constexpr qint64 kMaxPixels = kMaxPicturePixels;
constexpr QRgb kBeyondPalette = 0xFF000000;   // black

using Bytes = PictureBytes;

// Follows the coding from `at` to its end-of-bitmap mark or the end of the
// data, handing every run to `draw(x, y, count, pixel)`: `count` pixels from
// (x, y), counted from the bottom-left, the k-th of index pixel(k). What
// falls outside the picture is for `draw` to drop. True when the mark was
// reached.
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

bool isRunLengthBmp(const Bytes& b) {
    if (!b.startsWith(0, "BM", 2) || !b.has(0, kProbeBytes)) return false;
    if (b.le32(kFileHeader) < kInfoHeader) return false;
    const std::uint32_t compression = b.le32(30);
    return compression == kBiRle8 || compression == kBiRle4;
}

RunLengthBmpPicture decodeRunLengthBmp(const Bytes& b) {
    RunLengthBmpPicture out;
    if (!isRunLengthBmp(b)) {
        out.problem = QStringLiteral("not a run-length coded BMP");
        return out;
    }
    const std::uint32_t headerSize = b.le32(kFileHeader);
    if (!b.has(kFileHeader, kInfoHeader)) {
        out.problem = QStringLiteral("the headers end after %1 bytes").arg(b.size());
        return out;
    }
    const qint64 pixelOffset = b.le32(10);
    const qint64 width = std::int32_t(b.le32(18));
    const qint64 height = std::int32_t(b.le32(22));
    const std::uint32_t bits = b.le16(28);
    const bool fourBits = b.le32(30) == kBiRle4;
    const std::uint32_t coloursUsed = b.le32(46);
    if (bits != (fourBits ? 4u : 8u)) {
        out.problem = QStringLiteral("a run-length coding for %1 bits per pixel announced with %2 bits")
                          .arg(ArgText(fourBits ? 4 : 8), ArgText(bits));
        return out;
    }
    if (height < 0) {
        out.problem = QStringLiteral("run-length coded rows stored top-down, which the format does not allow");
        return out;
    }
    if (width <= 0 || height == 0 || width * height > kMaxPixels) {
        out.problem = QStringLiteral("a picture of %1 x %2 pixels (1 to %3 pixels are read)")
                          .arg(ArgText(width), ArgText(height), ArgText(kMaxPixels));
        return out;
    }

    // The colour table follows the headers: 4 bytes a colour (blue, green,
    // red, unused); 0 colours used means all that the bits can index.
    const std::uint32_t tableSize = 1u << bits;
    const std::uint32_t colours = coloursUsed == 0 || coloursUsed > tableSize ? tableSize : coloursUsed;
    const qint64 tableAt = kFileHeader + headerSize;
    if (!b.has(tableAt, 4 * qint64(colours))) {
        out.problem = QStringLiteral("the colour table of %1 colours ends after %2 bytes")
                          .arg(ArgText(colours), ArgText(std::max<qint64>(0, b.size() - tableAt)));
        return out;
    }
    std::vector<QRgb> palette(colours);
    for (std::uint32_t i = 0; i < colours; ++i) {
        const qint64 at = tableAt + 4 * qint64(i);
        palette[i] = qRgb(b.u8(at + 2), b.u8(at + 1), b.u8(at));
    }
    if (!b.has(pixelOffset, 0)) {
        out.problem = QStringLiteral("the pixel data would start after the end of the file");
        return out;
    }

    // Whether the file holds its picture is found before the picture is
    // allocated: a few bytes can announce 100 million pixels and end at
    // once, and filling that picture only to refuse it took seconds.
    // Data that ends before its end-of-bitmap mark is a file cut short,
    // unless it set every pixel: some writers leave the mark out, and
    // nothing is missing then. The coding only moves forward (runs and
    // absolute runs to the right, end of row and delta up), so no pixel is
    // set twice: every pixel is set when as many were set as the picture
    // has.
    qint64 set = 0;
    const bool endMark = followCoding(b, pixelOffset, fourBits, [&](qint64 x, qint64 y, qint64 count, auto&&) {
        set += insidePicture(x, y, count, width, height);
    });
    if (!endMark && set < width * height) {
        out.problem = QStringLiteral("the file is cut short: the run-length coded rows end before their "
                                     "end-of-bitmap mark");
        return out;
    }

    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull()) {
        out.problem = QStringLiteral("not enough memory for a picture of %1 x %2 pixels").arg(ArgText(width), ArgText(height));
        return out;
    }
    // Every pixel the coding skips is colour index 0.
    image.fill(palette[0]);
    // Beyond the top row nothing more is drawn.
    followCoding(b, pixelOffset, fourBits, [&](qint64 x, qint64 y, qint64 count, auto&& pixel) {
        const qint64 inside = insidePicture(x, y, count, width, height);
        if (inside <= 0) return;
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(int(height - 1 - y))) + x;
        for (qint64 k = 0; k < inside; ++k) {
            const std::uint32_t index = pixel(std::uint32_t(k));
            row[k] = index < palette.size() ? palette[index] : kBeyondPalette;
        }
    });
    out.image = image;
    return out;
}

} // namespace

bool IsRunLengthBmp(const QByteArray& bytes) { return isRunLengthBmp(Bytes(bytes)); }

RunLengthBmpPicture DecodeRunLengthBmp(const QByteArray& bytes) { return decodeRunLengthBmp(Bytes(bytes)); }

bool IsRunLengthBmpFile(const QString& path) {
    platform::BlockFileReader file(path);
    return file.isOpen() && isRunLengthBmp(Bytes(file));
}

RunLengthRead ReadRunLengthBmpFile(const QString& path, QImage& image, QString* error) {
    // Read in blocks, never mapped: a file another program shortens while
    // it is read is refused, not a fault (see platform/BlockFileReader.h).
    platform::BlockFileReader file(path);
    const Bytes b(file);
    if (!file.isOpen() || !isRunLengthBmp(b)) return RunLengthRead::NotRunLength;
    RunLengthBmpPicture decoded = decodeRunLengthBmp(b);
    // What the file's failure left of the walk is no picture, whatever it says.
    if (const QString why = file.finish(); !why.isEmpty()) decoded.problem = why;
    if (!decoded.problem.isEmpty()) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, decoded.problem);
        return RunLengthRead::Refused;
    }
    image = decoded.image;
    return RunLengthRead::Read;
}

} // namespace pictures
