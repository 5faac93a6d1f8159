#include "vltdecode/TiffPlanes.h"

#include "core/ArgText.h"

#include <tiffio.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace pictures::decoding {

namespace {

struct TiffCloser {
    void operator()(TIFF* tiff) const {
        if (tiff) TIFFClose(tiff);
    }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

// A striped copy this large is written as a BigTIFF (a classic TIFF's
// offsets stop at 4 GB).
constexpr std::uint64_t kClassicTiffBytes = 3'500'000'000ULL;
// Far above any strip of a picture the size limits admit.
constexpr std::uint64_t kLargestStrip = std::uint64_t(1) << 40;

// Copies `bits` bits (1 to 64) from bit `from` of `in` to bit `to` of
// `out`, both counted from the highest bit of their first byte, as TIFF
// packs samples narrower than a byte.
void copyBits(const std::uint8_t* in, std::uint64_t from, std::uint8_t* out, std::uint64_t to, unsigned bits) {
    if (from % 8 == 0 && to % 8 == 0 && bits % 8 == 0) {
        std::memcpy(out + to / 8, in + from / 8, bits / 8);
        return;
    }
    for (unsigned k = 0; k < bits; ++k, ++from, ++to) {
        const bool set = (in[from / 8] >> (7 - from % 8)) & 1;
        const std::uint8_t mask = std::uint8_t(0x80u >> (to % 8));
        if (set) out[to / 8] |= mask;
        else out[to / 8] &= std::uint8_t(~mask);
    }
}

// The tags that make the picture what it is, from `in` to `out`.
bool copyPictureTags(TIFF* in, TIFF* out, std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                     std::uint16_t samples, std::uint32_t rowsPerStrip) {
    bool ok = TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(out, TIFFTAG_IMAGELENGTH, height) &&
              TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, bits) && TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, samples) &&
              TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
              TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    std::uint16_t format = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(in, TIFFTAG_SAMPLEFORMAT, &format);
    ok = ok && TIFFSetField(out, TIFFTAG_SAMPLEFORMAT, format);
    std::uint16_t value = 0;
    if (TIFFGetField(in, TIFFTAG_PHOTOMETRIC, &value)) ok = ok && TIFFSetField(out, TIFFTAG_PHOTOMETRIC, value);
    if (TIFFGetField(in, TIFFTAG_ORIENTATION, &value)) ok = ok && TIFFSetField(out, TIFFTAG_ORIENTATION, value);
    if (TIFFGetField(in, TIFFTAG_INKSET, &value)) ok = ok && TIFFSetField(out, TIFFTAG_INKSET, value);
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    if (TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0)
        ok = ok && TIFFSetField(out, TIFFTAG_EXTRASAMPLES, extraCount, extra);
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (TIFFGetField(in, TIFFTAG_COLORMAP, &red, &green, &blue))
        ok = ok && TIFFSetField(out, TIFFTAG_COLORMAP, red, green, blue);
    float resolution = 0;
    if (TIFFGetField(in, TIFFTAG_XRESOLUTION, &resolution)) ok = ok && TIFFSetField(out, TIFFTAG_XRESOLUTION, resolution);
    if (TIFFGetField(in, TIFFTAG_YRESOLUTION, &resolution)) ok = ok && TIFFSetField(out, TIFFTAG_YRESOLUTION, resolution);
    if (TIFFGetField(in, TIFFTAG_RESOLUTIONUNIT, &value)) ok = ok && TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, value);
    return ok;
}

// libtiff's words while a file is only looked at go nowhere: what it says
// of a file the image library reads itself, it says again there, once.
struct QuietTiff {
    TIFFErrorHandler error = TIFFSetErrorHandler(nullptr);
    TIFFErrorHandler warning = TIFFSetWarningHandler(nullptr);
    ~QuietTiff() {
        TIFFSetErrorHandler(error);
        TIFFSetWarningHandler(warning);
    }
};

} // namespace

QString TiffSampleTypeNotRead(const QByteArray& path) {
    const QuietTiff quiet;
    const Tiff in(TIFFOpen(path.constData(), "rm"));
    if (!in) return {};
    std::uint16_t format = SAMPLEFORMAT_UINT, samples = 1, bits = 1;
    TIFFGetFieldDefaulted(in.get(), TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(in.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(in.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    // Signed grey (one sample, or two) is read; signed colour is not.
    if (format != SAMPLEFORMAT_INT || samples < 3) return {};
    return QStringLiteral("its samples are signed %1-bit integers in %2 channels, a sample type the image library does not read")
        .arg(ArgText(bits), ArgText(samples));
}

std::FILE* BandTilesAsStrips(const QByteArray& path, QString* why) {
    // The look at every TIFF is silent: what libtiff says of a file the
    // image library reads itself, it says again there, once.
    struct Quiet {
        TIFFErrorHandler error = TIFFSetErrorHandler(nullptr);
        TIFFErrorHandler warning = TIFFSetWarningHandler(nullptr);
        bool quiet = true;
        void end() {
            if (!quiet) return;
            quiet = false;
            TIFFSetErrorHandler(error);
            TIFFSetWarningHandler(warning);
        }
        ~Quiet() { end(); }
    } quiet;
    // "m": read, never mapped.
    const Tiff in(TIFFOpen(path.constData(), "rm"));
    if (!in || !TIFFIsTiled(in.get())) return nullptr;
    std::uint16_t planar = PLANARCONFIG_CONTIG, samples = 1, bits = 1, photometric = 0;
    TIFFGetFieldDefaulted(in.get(), TIFFTAG_PLANARCONFIG, &planar);
    if (planar != PLANARCONFIG_SEPARATE) return nullptr;
    TIFFGetFieldDefaulted(in.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(in.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    // Subsampled colour planes have tiles of other sizes: the library's to refuse.
    if (TIFFGetField(in.get(), TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_YCBCR) return nullptr;
    std::uint32_t width = 0, height = 0, tileWidth = 0, tileHeight = 0;
    TIFFGetField(in.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(in.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(in.get(), TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(in.get(), TIFFTAG_TILELENGTH, &tileHeight);
    if (width == 0 || height == 0 || tileWidth == 0 || tileHeight == 0 || samples == 0 || bits == 0 || bits > 64)
        return nullptr;
    // A file of band-interleaved tiles: what libtiff says while its tiles
    // are decoded is heard as for any other.
    quiet.end();

    const tmsize_t tileBytes = TIFFTileSize(in.get());
    const tmsize_t tileRowBytes = TIFFTileRowSize(in.get());
    const std::uint64_t rowBits = std::uint64_t(width) * samples * bits;
    const std::uint64_t rowBytes = (rowBits + 7) / 8;
    const std::uint32_t rowsPerStrip = std::min(tileHeight, height);
    if (tileBytes <= 0 || tileRowBytes <= 0) return nullptr;
    // The header's checks bound the picture and its tile; a strip is rows
    // of the picture, and this bound only keeps the sums below in range.
    if (rowBytes > kLargestStrip / rowsPerStrip) {
        *why = QStringLiteral("its rows are too long");
        return nullptr;
    }
    // One tile of one plane at a time, its samples put in their places.
    std::vector<std::uint8_t> tile;
    std::vector<std::uint8_t> strip;
    try {
        tile.resize(std::size_t(tileBytes));
        strip.resize(std::size_t(rowBytes * rowsPerStrip));
    } catch (const std::bad_alloc&) {
        *why = QStringLiteral("not enough memory for its tiles");
        return nullptr;
    }

    const int memory = ::memfd_create("vltdecode-tiff-strips", MFD_CLOEXEC);
    if (memory < 0) {
        *why = QStringLiteral("no memory file for its strips: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    const int written = ::dup(memory);
    const bool big = rowBytes * height > kClassicTiffBytes;
    Tiff out(written < 0 ? nullptr : TIFFFdOpen(written, "strips", big ? "w8" : "w"));
    if (!out) {
        if (written >= 0) ::close(written);
        ::close(memory);
        *why = QStringLiteral("its strips cannot be written");
        return nullptr;
    }
    if (!copyPictureTags(in.get(), out.get(), width, height, bits, samples, rowsPerStrip)) {
        ::close(memory);
        *why = QStringLiteral("its tags cannot be copied");
        return nullptr;
    }
    for (std::uint32_t top = 0; top < height; top += tileHeight) {
        const std::uint32_t rows = std::min(tileHeight, height - top);
        std::fill(strip.begin(), strip.end(), std::uint8_t(0));
        for (std::uint32_t left = 0; left < width; left += tileWidth) {
            const std::uint32_t columns = std::min(tileWidth, width - left);
            for (std::uint16_t s = 0; s < samples; ++s) {
                if (TIFFReadTile(in.get(), tile.data(), left, top, 0, s) < 0) {
                    ::close(memory);
                    *why = QStringLiteral("its tile at %1, %2 of sample %3 cannot be decoded")
                               .arg(ArgText(left), ArgText(top), ArgText(s + 1));
                    return nullptr;
                }
                for (std::uint32_t r = 0; r < rows; ++r) {
                    const std::uint8_t* from = tile.data() + std::size_t(r) * std::size_t(tileRowBytes);
                    std::uint8_t* to = strip.data() + std::size_t(r) * rowBytes;
                    for (std::uint32_t c = 0; c < columns; ++c)
                        copyBits(from, std::uint64_t(c) * bits, to, (std::uint64_t(left + c) * samples + s) * bits, bits);
                }
            }
        }
        if (TIFFWriteEncodedStrip(out.get(), top / tileHeight, strip.data(), tmsize_t(rowBytes * rows)) < 0) {
            ::close(memory);
            *why = QStringLiteral("its strips cannot be written");
            return nullptr;
        }
    }
    out.reset();   // writes the directory
    if (::lseek(memory, 0, SEEK_SET) != 0) {
        ::close(memory);
        *why = QStringLiteral("its strips cannot be read back");
        return nullptr;
    }
    std::FILE* copy = ::fdopen(memory, "rb");
    if (!copy) {
        ::close(memory);
        *why = QStringLiteral("its strips cannot be read back");
    }
    return copy;
}

} // namespace pictures::decoding
