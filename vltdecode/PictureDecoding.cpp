#include "vltdecode/PictureDecoding.h"

#include "core/ArgText.h"

#include "platform/BlockFileReader.h"
#include "platform/OpenForReading.h"
#include "vltdecode/GifCodedData.h"
#include "vltdecode/ImageLibraryCalls.h"
#include "vltdecode/LibraryInput.h"
#include "vltdecode/BmpReader.h"
#include "vltdecode/TiffPlanes.h"

#include <FreeImage.h>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace pictures::decoding {

namespace {

// The loader's own bound on a picture's memory, in its units (2^20 bytes):
// 800 MB, the program's limit on a picture's decoded pixels.
constexpr int kImageAllocationLimit_MiB = 763;

Result failed(const QString& error) {
    Result r;
    r.error = error;
    return r;
}

// The picture whose JPEG decoder's word counts (NoteJpegDataEnded), and
// whether it came. One picture at a time is decoded.
struct JpegWatch {
    std::int64_t width = 0, height = 0;
    bool ended = false;
    QString libraryError;   // the first error a library reported (NoteLibraryError)
};

JpegWatch& jpegWatch() {
    static JpegWatch watch;
    return watch;
}

Result notEnoughMemory(const QString& name, int width, int height) {
    return failed(QStringLiteral("%1: not enough memory for a picture of %2 x %3 pixels").arg(ArgText(name), ArgText(width), ArgText(height)));
}

// Palette entries past the colours the file defines are black. The
// library's palette has an entry for every pixel value; pixels beyond the
// file's colours must not show whatever the entries held.
void blackenUndefinedColours(FIBITMAP* dib, qint64 definedColours) {
    if (definedColours <= 0 || FreeImage_GetBPP(dib) > 8) return;
    RGBQUAD* palette = FreeImage_GetPalette(dib);
    if (!palette) return;
    const qint64 entries = FreeImage_GetColorsUsed(dib);
    for (qint64 i = definedColours; i < entries; ++i) palette[i] = RGBQUAD{0, 0, 0, 0};
}

// A 16-bit sample as 8 bits, by its value: v / 257, the fraction dropped
// (65535 is 255, 1000 is 3), as ImageMagick reduces it. Stretching the
// picture's own range instead showed a uniform dark grey as white and a
// 12-bit ramp over all 256 tones.
constexpr BYTE eightBitsOf(WORD sample) { return BYTE(unsigned(sample) / 257); }

// 16-bit grey, RGB and RGBA as 32-bit colour, each sample by its value.
// Null for any other type, and when there is no memory.
Dib sixteenBitsTo32(FIBITMAP* dib) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    if (type != FIT_UINT16 && type != FIT_RGB16 && type != FIT_RGBA16) return nullptr;
    const unsigned width = FreeImage_GetWidth(dib), height = FreeImage_GetHeight(dib);
    Dib out(FreeImage_Allocate(int(width), int(height), 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    if (!out) return nullptr;
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* in = FreeImage_GetScanLine(dib, int(y));
        BYTE* to = FreeImage_GetScanLine(out.get(), int(y));
        for (unsigned x = 0; x < width; ++x, to += 4) {
            BYTE red, green, blue, alpha = 255;
            if (type == FIT_UINT16) {
                red = green = blue = eightBitsOf(reinterpret_cast<const WORD*>(in)[x]);
            } else if (type == FIT_RGB16) {
                const FIRGB16& p = reinterpret_cast<const FIRGB16*>(in)[x];
                red = eightBitsOf(p.red), green = eightBitsOf(p.green), blue = eightBitsOf(p.blue);
            } else {
                const FIRGBA16& p = reinterpret_cast<const FIRGBA16*>(in)[x];
                red = eightBitsOf(p.red), green = eightBitsOf(p.green), blue = eightBitsOf(p.blue);
                alpha = eightBitsOf(p.alpha);
            }
            to[FI_RGBA_RED] = red;
            to[FI_RGBA_GREEN] = green;
            to[FI_RGBA_BLUE] = blue;
            to[FI_RGBA_ALPHA] = alpha;
        }
    }
    return out;
}

// Signed and floating-point samples as 8 bits, by one rule, the one
// ImageMagick shows them by; never stretched to the picture's own range (an
// elevation grid with a nodata of -32768 or -9999 showed nearly white):
// - a signed sample is shifted by half its range and then taken by value
//   like an unsigned one: -32768 black, 0 mid-grey (127), 32767 white;
// - a floating-point sample shows 0 and below black, 1 and above white, and
//   in between v x 65535, rounded, / 257 (0.5 is 127); not-a-number black.
// Unsigned 32-bit samples go by value as 16-bit ones do: v / (2^32 - 1) x 255.
constexpr BYTE eightBitsOfSigned16(std::int16_t v) { return eightBitsOf(WORD(int(v) + 32768)); }
constexpr BYTE eightBitsOf32(std::uint32_t v) { return BYTE(v / 16843009u); }
constexpr BYTE eightBitsOfSigned32(std::int32_t v) { return eightBitsOf32(std::uint32_t(std::int64_t(v) + 2147483648LL)); }
BYTE eightBitsOfLight(double v) {
    if (!(v > 0)) return 0;   // and not-a-number
    if (v >= 1) return 255;
    return eightBitsOf(WORD(v * 65535 + 0.5));
}

// A grey picture of signed, 32-bit or floating-point samples, or a colour
// one of floating-point channels, as 32-bit colour by the rule above. Null
// for any other type, and when there is no memory.
Dib gridTo32(FIBITMAP* dib) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    if (type != FIT_INT16 && type != FIT_UINT32 && type != FIT_INT32 && type != FIT_FLOAT && type != FIT_DOUBLE &&
        type != FIT_RGBF && type != FIT_RGBAF)
        return nullptr;
    const unsigned width = FreeImage_GetWidth(dib), height = FreeImage_GetHeight(dib);
    Dib out(FreeImage_Allocate(int(width), int(height), 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    if (!out) return nullptr;
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* in = FreeImage_GetScanLine(dib, int(y));
        BYTE* to = FreeImage_GetScanLine(out.get(), int(y));
        for (unsigned x = 0; x < width; ++x, to += 4) {
            BYTE red = 0, green = 0, blue = 0, alpha = 255;
            switch (type) {
            case FIT_INT16: red = eightBitsOfSigned16(reinterpret_cast<const std::int16_t*>(in)[x]); break;
            case FIT_UINT32: red = eightBitsOf32(reinterpret_cast<const std::uint32_t*>(in)[x]); break;
            case FIT_INT32: red = eightBitsOfSigned32(reinterpret_cast<const std::int32_t*>(in)[x]); break;
            case FIT_FLOAT: red = eightBitsOfLight(reinterpret_cast<const float*>(in)[x]); break;
            case FIT_DOUBLE: red = eightBitsOfLight(reinterpret_cast<const double*>(in)[x]); break;
            case FIT_RGBF: {
                const FIRGBF& p = reinterpret_cast<const FIRGBF*>(in)[x];
                red = eightBitsOfLight(p.red), green = eightBitsOfLight(p.green), blue = eightBitsOfLight(p.blue);
                break;
            }
            default: {
                const FIRGBAF& p = reinterpret_cast<const FIRGBAF*>(in)[x];
                red = eightBitsOfLight(p.red), green = eightBitsOfLight(p.green), blue = eightBitsOfLight(p.blue);
                alpha = eightBitsOfLight(p.alpha);
                break;
            }
            }
            if (type != FIT_RGBF && type != FIT_RGBAF) green = blue = red;
            to[FI_RGBA_RED] = red;
            to[FI_RGBA_GREEN] = green;
            to[FI_RGBA_BLUE] = blue;
            to[FI_RGBA_ALPHA] = alpha;
        }
    }
    return out;
}

// A 32-bit colour copy of any image the library holds: colour, grey,
// palette, 16-bit channels (by value), signed, 32-bit and floating-point
// samples (by the rule above) and other grids (complex numbers: their
// magnitude scaled to its range) alike. Each step's input is let go as soon
// as the next exists, so that the largest picture fits the decoder's memory.
Dib to32Bits(Dib dib) {
    if (Dib reduced = sixteenBitsTo32(dib.get())) return reduced;
    if (Dib reduced = gridTo32(dib.get())) return reduced;
    Dib converted(FreeImage_ConvertTo32Bits(dib.get()));
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib.get());
    if (!converted && type != FIT_BITMAP) {
        Dib standard(FreeImage_ConvertToStandardType(dib.get(), TRUE));
        dib.reset();
        if (standard) converted.reset(FreeImage_ConvertTo32Bits(standard.get()));
    }
    return converted;
}

// The library decodes a block-coded DDS picture (DXT1 to DXT5, blocks of
// 4 x 4 pixels) as if its rows of blocks held only whole blocks: where the
// width or height is no multiple of 4, every row after the first comes from
// the wrong place. Such a picture is refused; "" for any other.
QString ddsRefusal(const Request& q) {
    QFile file;
    if (!platform::OpenForReading(QFile::decodeName(q.payload), file).isEmpty()) return {};
    const QByteArray head = file.read(88);
    if (head.size() < 88 || !head.startsWith("DDS ") || head.mid(84, 3) != "DXT") return {};
    const auto le32 = [&head](int at) {
        return quint32(quint8(head[at])) | quint32(quint8(head[at + 1])) << 8 | quint32(quint8(head[at + 2])) << 16 |
               quint32(quint8(head[at + 3])) << 24;
    };
    const quint32 height = le32(12), width = le32(16);
    if (width % 4 == 0 && height % 4 == 0) return {};
    return QStringLiteral("%1: a block-coded DDS picture of %2 x %3 pixels; the image library decodes only those whose "
                          "width and height are multiples of 4")
        .arg(ArgText(q.name), ArgText(width), ArgText(height));
}

// The library's reading of an open file.
unsigned DLL_CALLCONV readFile(void* buffer, unsigned size, unsigned count, fi_handle file) {
    return unsigned(std::fread(buffer, size, count, static_cast<std::FILE*>(file)));
}
unsigned DLL_CALLCONV writeNothing(void*, unsigned, unsigned, fi_handle) { return 0; }
int DLL_CALLCONV seekFile(fi_handle file, long offset, int origin) { return std::fseek(static_cast<std::FILE*>(file), offset, origin); }
long DLL_CALLCONV tellFile(fi_handle file) { return std::ftell(static_cast<std::FILE*>(file)); }

FIBITMAP* loadFromFile(FREE_IMAGE_FORMAT format, std::FILE* file) {
    FreeImageIO io{readFile, writeNothing, seekFile, tellFile};
    return FreeImage_LoadFromHandle(format, &io, static_cast<fi_handle>(file), 0);
}

// The library reads a run-length coded Sun raster with a run left over from
// the last one it read: the run's byte and count live on between pictures,
// so a picture whose data ends inside a run colours the first pixels of the
// next one, and the same file opened twice shows different pixels. A
// one-row picture of 256 plain bytes, read first, uses up whatever run is
// left (a count is at most 255) and leaves none of its own.
void forgetLeftOverRasterRun() {
    QByteArray ras("\x59\xA6\x6A\x95", 4);
    auto be32 = [&ras](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8) ras.append(char((v >> shift) & 0xFF));
    };
    constexpr quint32 kWidth = 256;
    for (const quint32 v : {kWidth, 1u, 8u, kWidth, 2u, 0u, 0u}) be32(v);   // 8 bits, byte-coded, no map
    ras.append(QByteArray(int(kWidth), '\0'));
    FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(ras.data()), DWORD(ras.size()));
    if (!memory) return;
    if (FIBITMAP* dib = FreeImage_LoadFromMemory(FIF_RAS, memory, 0)) FreeImage_Unload(dib);
    FreeImage_CloseMemory(memory);
}

// A Sun raster the library reads wrong or refuses, in the form it reads
// right (see LibraryInput.h); nothing for any other file.
LibraryInput mendedInput(const Request& q, FREE_IMAGE_FORMAT format) {
    LibraryInput input;
    if (format != FIF_RAS) return input;
    platform::BlockFileReader file(QFile::decodeName(q.payload));
    if (!file.isOpen()) return input;
    const PictureBytes bytes(file);
    const bool made = SunRasterForLibrary(bytes, input);
    // A file that failed while it was read is the library's to refuse.
    if (!made || !file.intact()) return LibraryInput();
    return input;
}

FIBITMAP* loadFromBytes(FREE_IMAGE_FORMAT format, QByteArray& bytes) {
    FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(bytes.data()), DWORD(bytes.size()));
    if (!memory) return nullptr;
    FIBITMAP* dib = FreeImage_LoadFromMemory(format, memory, 0);
    FreeImage_CloseMemory(memory);
    return dib;
}

// The colours of the pixel values put in the library's palette.
void setPalette(FIBITMAP* dib, const QList<QRgb>& colours) {
    RGBQUAD* palette = FreeImage_GetPalette(dib);
    if (!palette || FreeImage_GetBPP(dib) > 8) return;
    const qint64 entries = std::min<qint64>(FreeImage_GetColorsUsed(dib), colours.size());
    for (qint64 i = 0; i < entries; ++i) {
        const QRgb c = colours[qsizetype(i)];
        palette[i] = RGBQUAD{BYTE(qBlue(c)), BYTE(qGreen(c)), BYTE(qRed(c)), 0};
    }
}

Result decodeWithLibrary(const Request& q, const PixelSink& sink) {
    ListenToImageLibrary();
    const auto format = static_cast<FREE_IMAGE_FORMAT>(q.libraryFormat);
    if (format == FIF_RAS) forgetLeftOverRasterRun();
    if (format == FIF_DDS)
        if (const QString refused = ddsRefusal(q); !refused.isEmpty()) return failed(refused);
    Dib dib;
    LibraryInput mended = mendedInput(q, format);
    const bool givenMended = !mended.bytes.isEmpty();
    if (givenMended) {
        dib.reset(loadFromBytes(format, mended.bytes));
        // Its memory goes before the picture is converted.
        mended.bytes = QByteArray();
        if (dib && !mended.palette.isEmpty()) setPalette(dib.get(), mended.palette);
    }
    if (format == FIF_TIFF) {
        QString why;
        if (std::FILE* strips = BandTilesAsStrips(q.payload, &why)) {
            dib.reset(loadFromFile(format, strips));
            std::fclose(strips);
        } else if (!why.isEmpty()) {
            return failed(QStringLiteral("%1: a TIFF of band-interleaved tiles: %2").arg(q.name, why));
        }
    }
    if (!dib && !givenMended) dib.reset(FreeImage_Load(format, q.payload.constData(), 0));
    if (!dib && format == FIF_TIFF)
        if (const QString why = TiffSampleTypeNotRead(q.payload); !why.isEmpty()) return failed(QStringLiteral("%1: %2").arg(q.name, why));
    if (!dib) return failed(WithImageLibraryReason(QStringLiteral("%1: the image library cannot read it").arg(q.name)));
    // A PFM's rows run bottom-up, as the library's own do; the library
    // reads them as if they ran top-down, which turns the picture over.
    if (format == FIF_PFM) FreeImage_FlipVertical(dib.get());
    blackenUndefinedColours(dib.get(), q.paletteColours);
    const Dib dib32 = to32Bits(std::move(dib));
    const unsigned width = dib32 ? FreeImage_GetWidth(dib32.get()) : 0;
    const unsigned height = dib32 ? FreeImage_GetHeight(dib32.get()) : 0;
    if (width == 0 || height == 0 || width > unsigned(INT_MAX) || height > unsigned(INT_MAX))
        return failed(WithImageLibraryReason(QStringLiteral("%1: the image library cannot convert it to colour pixels").arg(q.name)));
    QRgb* out = sink(int(width), int(height));
    if (!out) return notEnoughMemory(q.name, int(width), int(height));
    // The library's rows run bottom-up; its 32-bit pixels are blue, green,
    // red, alpha in memory.
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* in = FreeImage_GetScanLine(dib32.get(), int(height - 1 - y));
        QRgb* row = out + std::size_t(y) * width;
        for (unsigned x = 0; x < width; ++x) {
            const BYTE* p = in + 4 * x;
            row[x] = qRgb(p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]);
        }
    }
    Result r;
    r.ok = true;
    r.width = int(width);
    r.height = int(height);
    return r;
}

// A palette picture's colour table holds the colours its file defines. A
// pixel value beyond them was looked up past the table's end when the
// picture was painted: such values show black.
void completeColourTable(QImage& image) {
    if (image.format() != QImage::Format_Indexed8 && image.format() != QImage::Format_Mono &&
        image.format() != QImage::Format_MonoLSB)
        return;
    const int entries = image.format() == QImage::Format_Indexed8 ? 256 : 2;
    QList<QRgb> table = image.colorTable();
    if (table.size() >= entries) return;
    while (table.size() < entries) table.append(qRgb(0, 0, 0));
    image.setColorTable(table);
}

void setLoaderLimit() {
    static const bool once = [] {
        QImageReader::setAllocationLimit(kImageAllocationLimit_MiB);
        return true;
    }();
    (void)once;
}

Result copied(const QImage& image, bool alpha, const QString& name, const PixelSink& sink) {
    const QImage converted = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (converted.isNull()) return notEnoughMemory(name, image.width(), image.height());
    QRgb* out = sink(converted.width(), converted.height());
    if (!out) return notEnoughMemory(name, converted.width(), converted.height());
    for (int y = 0; y < converted.height(); ++y)
        std::memcpy(out + std::size_t(y) * std::size_t(converted.width()), converted.constScanLine(y),
                    4 * std::size_t(converted.width()));
    Result r;
    r.ok = true;
    r.width = converted.width();
    r.height = converted.height();
    r.alpha = alpha;
    return r;
}

// `own`: the bytes to decode instead of the request's file (a GIF's first
// picture alone); null for the request's own.
Result decodeWithLoader(const Request& q, const PixelSink& sink, const QByteArray* own = nullptr) {
    setLoaderLimit();
    QBuffer bytes;
    QImageReader reader;
    if (own || q.road == Road::LoaderBytes) {
        bytes.setData(own ? *own : q.payload);
        bytes.open(QIODevice::ReadOnly);
        reader.setDevice(&bytes);
    } else {
        reader.setFileName(QFile::decodeName(q.payload));
    }
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);   // the geo-reference belongs to the pixels as stored
    QImage read = reader.read();
    if (read.isNull()) return failed(QStringLiteral("%1: %2").arg(q.name, reader.errorString()));
    if (q.road != Road::Loader) return copied(read, q.road == Road::Icon, q.name, sink);
    completeColourTable(read);
    QRgb* out = sink(read.width(), read.height());
    if (!out) return notEnoughMemory(q.name, read.width(), read.height());
    QImage shown(reinterpret_cast<uchar*>(out), read.width(), read.height(), 4 * qsizetype(read.width()),
                 QImage::Format_RGB32);
    shown.fill(QColor::fromRgb(q.background));
    QPainter painter(&shown);
    painter.drawImage(0, 0, read);
    painter.end();
    Result r;
    r.ok = true;
    r.width = read.width();
    r.height = read.height();
    return r;
}

// A GIF is read one way on every road: its first picture alone (see
// GifFirstPictureAlone), by the platform's loader. The picture windows show
// its transparent parts over their background; a unit's icon keeps them,
// and a GIF pasted from the clipboard has them as the loader gives them, as
// when the loader read the whole file; the image library's road (merging, map images, tiles) takes the
// colour values there, as the library did. Bytes that are no GIF go the
// road's own way; a GIF that holds no whole picture descriptor is refused.
bool isGifRoad(const Request& q) {
    return q.road == Road::Loader || q.road == Road::LoaderBytes || q.road == Road::Icon ||
           (q.road == Road::Library && q.libraryFormat == FIF_GIF);
}

std::optional<Result> decodeGif(const Request& q, const PixelSink& sink) {
    QString problem;
    bool gif = false;
    const bool keepTransparency = q.road != Road::Library;
    QByteArray alone;
    if (q.road == Road::LoaderBytes) {
        const PictureBytes bytes(q.payload);
        gif = bytes.startsWith(0, "GIF87a", 6) || bytes.startsWith(0, "GIF89a", 6);
        alone = GifFirstPictureAlone(bytes, keepTransparency);
    } else {
        alone = GifFileFirstPictureAlone(QFile::decodeName(q.payload), keepTransparency, &problem, &gif);
    }
    if (!problem.isEmpty()) return failed(QStringLiteral("%1: %2").arg(q.name, problem));
    if (!gif) return std::nullopt;
    // One refusal on every road, rather than each decoder's own.
    if (alone.isEmpty()) return failed(QStringLiteral("%1: the GIF holds no whole picture").arg(q.name));
    if (q.road != Road::Library) return decodeWithLoader(q, sink, &alone);
    Request own = q;
    own.road = Road::LoaderBytes;
    return decodeWithLoader(own, sink, &alone);
}

// A BMP is read by our own reader on every road (see BmpReader.h): a file
// named by any road whose content is a BMP, and BMP bytes (the
// clipboard's). Nothing for bytes or a file of another type. Its alpha
// mask counts for a unit's icon only; every other road shows the colour
// values, as the pixel road always did.
std::optional<Result> decodeBmp(const Request& q, const PixelSink& sink) {
    BmpPicture decoded;
    if (q.road == Road::LoaderBytes) {
        if (!IsBmp(q.payload)) return std::nullopt;
        decoded = DecodeBmp(q.payload);
    } else {
        platform::BlockFileReader file(QFile::decodeName(q.payload));
        const PictureBytes bytes(file);
        if (!file.isOpen() || !IsBmp(bytes)) {
            if (q.road == Road::Bmp) return failed(QStringLiteral("%1: not a BMP").arg(q.name));
            return std::nullopt;
        }
        decoded = DecodeBmp(bytes);
        if (const QString why = file.finish(); !why.isEmpty()) decoded.problem = why;
    }
    if (!decoded.problem.isEmpty()) return failed(QStringLiteral("%1: %2").arg(q.name, decoded.problem));
    const bool alpha = q.road == Road::Icon && decoded.alpha;
    return copied(decoded.image, alpha, q.name, sink);
}

} // namespace

bool NoteJpegDataEnded(std::int64_t width, std::int64_t height) {
    JpegWatch& watch = jpegWatch();
    if (width < watch.width || height < watch.height) return false;
    watch.ended = true;
    return true;
}

void NoteLibraryError(const QString& words) {
    JpegWatch& watch = jpegWatch();
    if (watch.libraryError.isEmpty()) watch.libraryError = words;
}

Result Decode(const Request& request, const PixelSink& sink) {
    jpegWatch() = JpegWatch{request.width, request.height, false, QString()};
    // A GIF's decoders fill what its coded data does not reach and say
    // nothing: its data is walked first, before they allocate the picture.
    const QString gifShortfall = request.road == Road::LoaderBytes
                                     ? GifCodedDataShortfall(PictureBytes(request.payload))
                                     : GifFileCodedDataShortfall(QFile::decodeName(request.payload));
    if (!gifShortfall.isEmpty()) return failed(QStringLiteral("%1: %2").arg(request.name, gifShortfall));
    Result r;
    if (std::optional<Result> bmp = decodeBmp(request, sink)) return *bmp;
    if (isGifRoad(request))
        if (std::optional<Result> gif = decodeGif(request, sink)) return *gif;
    switch (request.road) {
    case Road::Library: r = decodeWithLibrary(request, sink); break;
    case Road::Loader:
    case Road::LoaderBytes:
    case Road::Icon: r = decodeWithLoader(request, sink); break;
    default: return failed(QStringLiteral("%1: no such way of decoding").arg(request.name));
    }
    // Whatever the library gave: the rows it could not decode are black.
    if (!jpegWatch().libraryError.isEmpty())
        return failed(QStringLiteral("%1: the image library could not decode it: %2").arg(request.name, jpegWatch().libraryError));
    // Whatever the decoder made of it: the rest would be grey.
    if (jpegWatch().ended)
        return failed(QStringLiteral("%1: the file is cut short: its coded data ends before its picture is filled").arg(request.name));
    return r;
}

} // namespace pictures::decoding
