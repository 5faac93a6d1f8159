/*
 * Decodes one vector-quantised map frame into pixels: first header checks, then tables, then the
 * subframes. ReadCadrgFrame drives it and finds each part of the file from lengths held in the
 * parts before it. The caller's pixel array is left alone until headers, colour tables, mask and
 * codebook have all been accepted. The corners are parsed early, so a frame away from the wanted
 * box costs two small header reads. They also go into a single static box, handed out by
 * CadrgFrameBox, which the next frame with readable headers overwrites.
 */
#include "imagery/CadrgFrame.h"
#include "platform/OpenForReading.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <vector>

namespace imagery {

namespace {

// NITF file header and image subheader fields read, offsets from 0.
constexpr qint64 kFileHeaderBytes = 379;                 // up to the end of LI001
constexpr int kHlAt = 354, kHlWidth = 6;
constexpr int kNumiAt = 360, kNumiWidth = 3;
constexpr int kLishAt = 363, kLishWidth = 6;
constexpr int kLiAt = 369, kLiWidth = 10;
constexpr qint64 kSubheaderBytes = 433;                  // up to NICOM
constexpr int kIcordsAt = 371, kIgeoloAt = 372, kIgeoloWidth = 60, kNicomAt = 432;
constexpr int kCommentBytes = 80;
constexpr qint64 kCompressionRecordBytes = 25;           // IC .. NELUT
constexpr int kNlutsAt = 19, kNelutAt = 20, kNelutWidth = 5;
constexpr int kColourTables = 3;

// Image data.
constexpr int kOffsetWordBytes = 4;
constexpr std::uint32_t kShortCodebookOffset = 64;       // frames that say 64 keep it at 77
constexpr std::uint32_t kCodebookOffsetFor64 = 77;
constexpr int kMaskUnusedBytes = 7, kMaskRecordBytes = 4;
constexpr int kSubframes = kCadrgSubframesPerSide * kCadrgSubframesPerSide;
constexpr qint64 kMaskBytes = kMaskUnusedBytes + kSubframes * kMaskRecordBytes;   // 151
constexpr unsigned char kAbsentSubframe = 255;
constexpr int kCodes = 4096, kKernelSide = 4;
// Each of the 4096 kernels is 4 rows of 4 one-byte colour indexes, so the codebook has 4 x 4096 x
// 4 bytes.
constexpr qint64 kCodebookBytes = qint64(kKernelSide) * kCodes * kKernelSide;    // 65536
constexpr int kCodeRows = kCadrgSubframeSide_px / kKernelSide;                    // 64
constexpr int kCodeRowBytes = kCodeRows / 2 * 3;                                  // 32 pairs of 12-bit codes
constexpr qint64 kSubframeBytes = qint64(kCodeRows) * kCodeRowBytes;              // 6144
constexpr std::uint32_t kWhite = 0x00FFFFFF;

// The result is false in every case, so a caller can set the reason and leave in one return
// statement. A null problem is allowed.
bool fail(QString* problem, const QString& path, const QString& why) {
    if (problem) *problem = path + QLatin1String(": ") + why;
    return false;
}

// A decimal field; -1 when it is not all digits (blanks around allowed).
qint64 number(const QByteArray& field) {
    const QByteArray t = field.trimmed();
    // Twelve digits fit a qint64 easily, so the conversion below cannot overflow. Signs are
    // refused as well, which keeps -1 free to mean failure.
    if (t.isEmpty() || t.size() > 12) return -1;
    for (const char c : t)
        if (c < '0' || c > '9') return -1;
    return t.toLongLong();
}

// A short read counts as a failure, so callers can index up to size without further checks. After
// a failure, out may hold fewer bytes or stale ones.
bool readExactly(QFile& f, qint64 at, qint64 size, QByteArray& out) {
    if (!f.seek(at)) return false;
    out = f.read(size);
    return out.size() == size;
}

} // namespace

// The empty box starts inverted (latitude 90 to -90), so the first point sets both ends: latitude
// 10 gives min(90, 10) = 10 and max(-90, 10) = 10.
void GeoBox::include(float lat_deg, float lon_deg) {
    minLat_deg = std::min(minLat_deg, lat_deg);
    maxLat_deg = std::max(maxLat_deg, lat_deg);
    minLon_deg = std::min(minLon_deg, lon_deg);
    maxLon_deg = std::max(maxLon_deg, lon_deg);
}

// Reads from the device's current position, so the caller has to seek first. The bytes 01 02 give
// 1 * 256 + 2 = 258.
std::optional<std::int32_t> ReadBigEndianInt(int count, QIODevice& file) {
    if (count < 1 || count > 4) return std::nullopt;
    const QByteArray bytes = file.read(count);
    if (bytes.size() != count) return std::nullopt;
    // Summed in 64 bits so that four bytes of FF still fit and can be compared with 2^31 before
    // the value is narrowed.
    std::uint64_t value = 0;
    for (const char b : bytes) value = value * 256 + std::uint8_t(b);
    if (value >= (std::uint64_t(1) << 31)) return std::nullopt;
    return std::int32_t(value);
}

GeoBox CadrgCornerBox(const QByteArray& igeolo) {
    GeoBox box;
    const QByteArray t = igeolo.trimmed();
    if (t.size() != kIgeoloWidth) return box;
    for (int k = 0; k < 4; ++k) {
        const QByteArray c = t.mid(k * 15, 15);
        // Seconds are divided into minutes and minutes into degrees: "403000N0751500W" gives 40 +
        // (0/60 + 30)/60 = 40.5 and, with W negating it, -75.25.
        double lat = c.mid(0, 2).toDouble() + (c.mid(4, 2).toDouble() / 60.0 + c.mid(2, 2).toDouble()) / 60.0;
        if (c[6] == 'S') lat = -lat;
        double lon = c.mid(7, 3).toDouble() + (c.mid(12, 2).toDouble() / 60.0 + c.mid(10, 2).toDouble()) / 60.0;
        if (c[14] == 'W') lon = -lon;
        box.include(float(lat), float(lon));
    }
    return box;
}

// Hands out a reference to the static box itself, so a caller who needs these corners beyond the
// next ReadCadrgFrame has to copy them.
GeoBox& CadrgFrameBox() {
    static GeoBox last;
    return last;
}

bool ReadCadrgFrame(const QString& path, const GeoBox& box, PixelArray& frame, GeoBox* frameBox, QString* problem,
                    const std::function<bool()>& keepGoing) {
    if (problem) problem->clear();
    // Asked once before the file is opened, so a run already stopped does no file work.
    if (path.isEmpty() || (keepGoing && !keepGoing())) return false;
    QFile f;
    // An empty text means the file was opened; otherwise the text is the reason and goes into the
    // message.
    if (const QString refused = platform::OpenForReading(path, f); !refused.isEmpty())
        return fail(problem, path, QStringLiteral("cannot be opened (%1)").arg(refused));
    const qint64 fileSize = f.size();
    QByteArray header;
    if (!readExactly(f, 0, kFileHeaderBytes, header) || !header.startsWith("NITF"))
        return fail(problem, path, QStringLiteral("not a NITF file"));
    const qint64 hl = number(header.mid(kHlAt, kHlWidth));
    const qint64 numi = number(header.mid(kNumiAt, kNumiWidth));
    const qint64 lish = number(header.mid(kLishAt, kLishWidth));
    const qint64 li = number(header.mid(kLiAt, kLiWidth));
    // A field that is not a number arrives as -1 and is caught here and in the length test below.
    if (numi <= 0) return fail(problem, path, QStringLiteral("holds no image (NUMI)"));
    // Both headers must be at least as long as the parts read at fixed offsets, or those reads
    // would run into the next section.
    if (hl < kFileHeaderBytes || lish < kSubheaderBytes || li <= 0)
        return fail(problem, path, QStringLiteral("header lengths HL, LISH001 or LI001 are not valid"));
    const qint64 dataStart = hl + lish;
    if (dataStart > fileSize) return fail(problem, path, QStringLiteral("the image subheader runs past the file's end"));
    // Nothing past the image's own data nor the file's end is read.
    const qint64 dataEnd = std::min(dataStart + li, fileSize);

    QByteArray sub;
    if (!readExactly(f, hl, kSubheaderBytes, sub)) return fail(problem, path, QStringLiteral("image subheader cut short"));
    if (sub[kIcordsAt] != 'G') return fail(problem, path, QStringLiteral("corners are not geographic (ICORDS)"));
    const GeoBox corners = CadrgCornerBox(sub.mid(kIgeoloAt, kIgeoloWidth));
    // Set before the area and overlap tests, so that a frame turned down by them still reports its
    // corners.
    CadrgFrameBox() = corners;
    if (frameBox) *frameBox = corners;
    // Corners that enclose no area cannot place the frame.
    if (!(corners.maxLat_deg > corners.minLat_deg && corners.maxLon_deg > corners.minLon_deg)) return false;
    // Tested before any table is read, so frames outside the box are passed over cheaply.
    if (!(box.minLat_deg < corners.maxLat_deg && box.maxLat_deg > corners.minLat_deg &&
          box.minLon_deg < corners.maxLon_deg && box.maxLon_deg > corners.minLon_deg))
        return false;

    const qint64 nicom = number(sub.mid(kNicomAt, 1));
    if (nicom < 0) return fail(problem, path, QStringLiteral("comment count (NICOM) is not a number"));
    // The comments shift everything after them by 80 bytes each: with hl = 400 and two comments
    // the compression fields start at 400 + 433 + 160 = 993.
    const qint64 compressionAt = hl + kSubheaderBytes + nicom * kCommentBytes;
    QByteArray rec;
    if (compressionAt + kCompressionRecordBytes > dataStart || !readExactly(f, compressionAt, kCompressionRecordBytes, rec))
        return fail(problem, path, QStringLiteral("compression fields cut short"));
    const QByteArray ic = rec.left(2);
    if (ic != "C4" && ic != "M4") return fail(problem, path, QStringLiteral("compression %1 is not C4 or M4").arg(QString::fromLatin1(ic)));
    if (number(rec.mid(kNlutsAt, 1)) != kColourTables) return fail(problem, path, QStringLiteral("not three colour tables (NLUTS)"));
    const qint64 nelut = number(rec.mid(kNelutAt, kNelutWidth));
    const qint64 tablesAt = compressionAt + kCompressionRecordBytes;
    // Three tables of nelut bytes each must end before the image data starts. This also bounds the
    // size of the read below.
    if (nelut <= 0 || tablesAt + kColourTables * nelut > dataStart)
        return fail(problem, path, QStringLiteral("colour table size (NELUT) does not fit the image subheader"));
    QByteArray tables;
    if (!readExactly(f, tablesAt, kColourTables * nelut, tables)) return fail(problem, path, QStringLiteral("colour tables cut short"));
    // Entries past 255 can never be chosen by a one-byte index.
    std::array<std::uint32_t, 256> colour{};
    const int usable = int(std::min<qint64>(nelut, 256));
    for (int i = 0; i < usable; ++i)
        colour[std::size_t(i)] = (std::uint32_t(std::uint8_t(tables[i])) << 16) |
                                 (std::uint32_t(std::uint8_t(tables[nelut + i])) << 8) |
                                 std::uint32_t(std::uint8_t(tables[2 * nelut + i]));

    if (!f.seek(dataStart)) return fail(problem, path, QStringLiteral("image data cannot be reached"));
    // The end is tested first because ReadBigEndianInt knows only the device, not where the image
    // data stops.
    const std::optional<std::int32_t> word = dataStart + kOffsetWordBytes <= dataEnd ? ReadBigEndianInt(kOffsetWordBytes, f)
                                                                                     : std::nullopt;
    if (!word) return fail(problem, path, QStringLiteral("codebook offset cut short or too large"));
    // Only the low 16 bits of the word are used as the offset, counted from the start of the image
    // data.
    std::uint32_t offset = std::uint32_t(*word) & 0xFFFFu;
    if (offset == kShortCodebookOffset) offset = kCodebookOffsetFor64;
    std::array<bool, kSubframes> present;
    // C4 data has no mask to read, so all 36 subframes count as present unless an M4 mask says
    // otherwise.
    present.fill(true);
    if (ic.startsWith('M')) {
        QByteArray mask;
        if (dataStart + kOffsetWordBytes + kMaskBytes > dataEnd ||
            !readExactly(f, dataStart + kOffsetWordBytes, kMaskBytes, mask))
            return fail(problem, path, QStringLiteral("subframe mask cut short"));
        // Only the first byte of each 4-byte record is looked at; 255 there marks the subframe as
        // absent.
        for (int s = 0; s < kSubframes; ++s)
            present[std::size_t(s)] = std::uint8_t(mask[kMaskUnusedBytes + s * kMaskRecordBytes]) != kAbsentSubframe;
    }
    QByteArray codebook;
    const qint64 codebookAt = dataStart + offset;
    if (codebookAt + kCodebookBytes > dataEnd || !readExactly(f, codebookAt, kCodebookBytes, codebook))
        return fail(problem, path, QStringLiteral("codebook runs past the image data"));
    const auto* book = reinterpret_cast<const std::uint8_t*>(codebook.constData());

    // First change to the caller's array. From here on a stop leaves it partly decoded, with white
    // in the rest.
    frame.redim(kCadrgFrameSide_px, kCadrgFrameSide_px);
    // One fill from row 1 covers the whole frame, which relies on the rows lying next to each
    // other in memory.
    std::fill_n(frame.row(1), std::size_t(kCadrgFrameSide_px) * kCadrgFrameSide_px, kWhite);
    // Subframes follow the codebook directly, row by row from the frame's first.
    qint64 at = codebookAt + kCodebookBytes;
    QByteArray block;
    for (int R = 0; R < kCadrgSubframesPerSide; ++R) {
        for (int C = 0; C < kCadrgSubframesPerSide; ++C) {
            // An absent subframe takes no room in the file, so the read position must not move for
            // it.
            if (!present[std::size_t(R * kCadrgSubframesPerSide + C)]) continue;
            // A subframe cut off by the image's end stays white.
            if (at + kSubframeBytes > dataEnd || !readExactly(f, at, kSubframeBytes, block)) {
                at += kSubframeBytes;
                continue;
            }
            at += kSubframeBytes;
            const auto* b = reinterpret_cast<const std::uint8_t*>(block.constData());
            for (int M = 0; M < kCodeRows; ++M) {
                for (int m = 0; m < kCodeRows / 2; ++m) {
                    const std::uint8_t* p = b + M * kCodeRowBytes + m * 3;
                    // Three bytes hold two 12-bit codes: 12 34 56 (hex) gives 0x123 = 291 and
                    // 0x456 = 1110. Twelve bits cannot exceed 4095, so a code always falls inside
                    // the codebook.
                    const int codes[2] = {p[0] * 16 + p[1] / 16, (p[1] % 16) * 256 + p[2]};
                    for (int half = 0; half < 2; ++half) {
                        for (int r = 0; r < kKernelSide; ++r) {
                            // Rows count from 1 but columns within a row from 0, hence the + 1
                            // here and none below. R = 1, M = 2, r = 3 is row 256 + 8 + 3 + 1 =
                            // 268.
                            std::uint32_t* row = frame.row(R * kCadrgSubframeSide_px + M * kKernelSide + r + 1);
                            for (int c = 0; c < kKernelSide; ++c) {
                                // The codebook keeps the first row of all 4096 kernels, then all
                                // second rows, and so on. Code 291 at r = 2, c = 1 is byte 2 *
                                // 16384 + 291 * 4 + 1 = 33933.
                                const int index = book[r * kCodes * kKernelSide + codes[half] * kKernelSide + c];
                                // An index beyond the file's own table has no colour, so the pixel
                                // stays white.
                                if (index < nelut)
                                    row[C * kCadrgSubframeSide_px + m * 8 + half * 4 + c] = colour[std::size_t(index)];
                            }
                        }
                    }
                }
            }
            if (keepGoing && !keepGoing()) return false;
        }
    }
    return true;
}

} // namespace imagery
