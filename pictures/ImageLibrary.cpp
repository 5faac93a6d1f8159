#include "pictures/ImageLibrary.h"

#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureCompleteness.h"
#include "pictures/PictureHeader.h"
#include "pictures/PictureState.h"
#include "pictures/RunLengthBmp.h"
#include "pictures/SideFileText.h"
#include "platform/SafeFileWrite.h"

#include <FreeImage.h>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <memory>

namespace pictures {

namespace {

constexpr int kFileTypeProbeBytes = 16;
constexpr int kJpegQualityGood = JPEG_QUALITYGOOD;   // quality 75
constexpr int kPaletteColours = 256;
// Palette colours at least this bright in red, green and blue count as white.
constexpr int kWhiteLevel = 254;

struct DibDeleter {
    void operator()(FIBITMAP* dib) const {
        if (dib) FreeImage_Unload(dib);
    }
};
using Dib = std::unique_ptr<FIBITMAP, DibDeleter>;

// The library reports why a load or save failed through a callback.
QString& lastLibraryMessage() {
    static QString message;
    return message;
}

void takeLibraryMessage(FREE_IMAGE_FORMAT, const char* text) {
    lastLibraryMessage() = QString::fromLocal8Bit(text);
}

void listenToLibrary() {
    static const bool once = [] {
        FreeImage_SetOutputMessage(takeLibraryMessage);
        return true;
    }();
    (void)once;
    lastLibraryMessage().clear();
}

QString withLibraryReason(const QString& text) {
    const QString reason = lastLibraryMessage();
    return reason.isEmpty() ? text : text + QStringLiteral(" (") + reason + QLatin1Char(')');
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

QByteArray libraryPath(const QString& path) { return QFile::encodeName(path); }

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

// Loads a file the library knows by its content, after its header was
// read and its size found within the limits (the library allocates what
// the header announces before it reads a pixel) and the file found whole.
// `expected` (FIF_UNKNOWN: any) is the only type taken.
Dib loadDib(const QString& path, QString* error, FREE_IMAGE_FORMAT expected = FIF_UNKNOWN) {
    listenToLibrary();
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("%1: file not found").arg(path));
        return nullptr;
    }
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(libraryPath(path).constData(), kFileTypeProbeBytes);
    if (format == FIF_UNKNOWN || (expected != FIF_UNKNOWN && format != expected)) {
        setError(error, expected == FIF_UNKNOWN
                            ? QStringLiteral("%1: not a picture type the image library knows").arg(path)
                            : QStringLiteral("%1: not a %2 picture").arg(path, QLatin1String(FreeImage_GetFormatFromFIF(expected))));
        return nullptr;
    }
    PictureHeader header;
    if (const QString refused = PictureFileRefusal(path, &header, QLatin1String(FreeImage_GetFormatFromFIF(format)));
        !refused.isEmpty()) {
        setError(error, refused);
        return nullptr;
    }
    // The library decodes a cut file without a word (grey or stray rows).
    if (const QString cut = PictureFileCutShort(path); !cut.isEmpty()) {
        setError(error, cut);
        return nullptr;
    }
    Dib dib(FreeImage_Load(format, libraryPath(path).constData(), 0));
    if (!dib) setError(error, withLibraryReason(QStringLiteral("%1: the image library cannot read it").arg(path)));
    else blackenUndefinedColours(dib.get(), header.paletteColours);
    return dib;
}

// A colour copy of any image the library holds: colour, grey, palette,
// 16-bit channels and floating-point grids (scaled) alike. `convert` is the
// library's conversion to 24 or 32 bits.
Dib toColour(FIBITMAP* dib, FIBITMAP* (*convert)(FIBITMAP*)) {
    Dib converted(convert(dib));
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    if (!converted && type != FIT_BITMAP) {
        Dib standard(FreeImage_ConvertToStandardType(dib, TRUE));
        // Floating-point colour (Radiance HDR, PFM, OpenEXR) has no
        // standard type: its light is mapped into 8 bits a channel.
        if (!standard && (type == FIT_RGBF || type == FIT_RGBAF)) standard.reset(FreeImage_ToneMapping(dib, FITMO_DRAGO03, 0, 0));
        if (standard) converted.reset(convert(standard.get()));
    }
    return converted;
}

Dib to32Bits(FIBITMAP* dib) { return toColour(dib, FreeImage_ConvertTo32Bits); }
Dib to24Bits(FIBITMAP* dib) { return toColour(dib, FreeImage_ConvertTo24Bits); }

} // namespace

QString ImageLibraryMissingText() {
    return QStringLiteral("The image library (FreeImage) cannot be used: pictures cannot be read or written");
}

int ImageFileType(const QString& path) {
    if (!QFileInfo(path).isFile()) return ImageFormat::Unknown;
    return FreeImage_GetFileType(libraryPath(path).constData(), kFileTypeProbeBytes);
}

bool ReadImageWithLibrary(const QString& path, QImage& image, QString* error) {
    // Run-length BMPs are decoded by our own reader (see RunLengthBmp.h).
    switch (ReadRunLengthBmpFile(path, image, error)) {
    case RunLengthRead::Read: return true;
    case RunLengthRead::Refused: return false;
    case RunLengthRead::NotRunLength: break;
    }
    const Dib dib = loadDib(path, error);
    if (!dib) return false;
    const Dib dib32 = to32Bits(dib.get());
    const unsigned width = dib32 ? FreeImage_GetWidth(dib32.get()) : 0;
    const unsigned height = dib32 ? FreeImage_GetHeight(dib32.get()) : 0;
    if (width == 0 || height == 0) {
        setError(error, withLibraryReason(QStringLiteral("%1: the image library cannot convert it to colour pixels").arg(path)));
        return false;
    }
    QImage result(int(width), int(height), QImage::Format_RGB32);
    if (result.isNull()) {
        setError(error, QStringLiteral("%1: not enough memory for a picture of %2 x %3 pixels")
                            .arg(path)
                            .arg(width)
                            .arg(height));
        return false;
    }
    // The library's rows run bottom-up; its 32-bit pixels are blue, green,
    // red, alpha in memory, the layout of the picture's pixels.
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* in = FreeImage_GetScanLine(dib32.get(), int(height - 1 - y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(int(y)));
        for (unsigned x = 0; x < width; ++x) {
            const BYTE* p = in + 4 * x;
            out[x] = qRgb(p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]);
        }
    }
    image = result;
    return true;
}

QImage PictureRectangle(const QImage& image, int left, int top, int width, int height,
                        const QColor& outside) {
    if (width <= 0 || height <= 0) return image;
    QImage part(width, height, QImage::Format_RGB32);
    part.fill(outside);
    const QRect inside = QRect(left, top, width, height).intersected(image.rect());
    if (!inside.isEmpty()) {
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            std::memcpy(part.scanLine(y - top) + 4 * (inside.left() - left),
                        image.constScanLine(y) + 4 * inside.left(), 4 * std::size_t(inside.width()));
        }
    }
    return part;
}

bool LoadPictureFromFile(PictureBox* box, const QString& path, int left, int top, int width,
                         int height, bool keepVolatile, QString* error) {
    box->setAutoRedraw(true);
    QImage image;
    if (!ReadImageWithLibrary(path, image, error)) return false;
    image = PictureRectangle(image, left, top, width, height, box->BackColor());
    box->clearPicture();
    box->setPictureSize(image.width(), image.height());
    if (keepVolatile) {
        box->image() = image;
        box->update();
    } else {
        box->setPicture(image);
    }
    return true;
}

bool SaveFormatForPath(const QString& path, int& format, int& flags) {
    const QString ext = PictureExtension(path).toLower();
    flags = 0;
    if (ext == QLatin1String("gif")) format = ImageFormat::Gif;
    else if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) {
        format = ImageFormat::Jpeg;
        flags = kJpegQualityGood;
    } else if (ext == QLatin1String("tif") || ext == QLatin1String("tiff")) format = ImageFormat::Tiff;
    else if (ext == QLatin1String("png")) format = ImageFormat::Png;
    else return false;
    return true;
}

namespace {

Dib dibFromImage(const QImage& image) {
    QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull()) return nullptr;
    return Dib(FreeImage_ConvertFromRawBits(bgr.bits(), bgr.width(), bgr.height(),
                                            int(bgr.bytesPerLine()), 24, FI_RGBA_RED_MASK,
                                            FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE));
}

// 256 colours and a transparency table: white entries fully transparent when
// the option says so, every other entry with the chosen opacity.
Dib toPalette(FIBITMAP* dib24) {
    const PictureState& s = state();
    if (s.PngOptimizePalette) SetStatusText(QStringLiteral("Optimization of color pallette..."));
    Dib palette(FreeImage_ColorQuantizeEx(dib24, s.PngOptimizePalette ? FIQ_NNQUANT : FIQ_WUQUANT,
                                          kPaletteColours, 0, nullptr));
    if (!palette) return nullptr;
    const RGBQUAD* colours = FreeImage_GetPalette(palette.get());
    BYTE alpha[kPaletteColours];
    for (int i = 0; i < kPaletteColours; ++i) {
        const bool white = colours && colours[i].rgbRed >= kWhiteLevel &&
                           colours[i].rgbGreen >= kWhiteLevel && colours[i].rgbBlue >= kWhiteLevel;
        alpha[i] = (s.PngWhiteTransparent && white) ? 0 : s.PngOpacity;
    }
    FreeImage_SetTransparencyTable(palette.get(), alpha, kPaletteColours);
    return palette;
}

struct MemoryDeleter {
    void operator()(FIMEMORY* memory) const {
        if (memory) FreeImage_CloseMemory(memory);
    }
};
using LibraryMemory = std::unique_ptr<FIMEMORY, MemoryDeleter>;

// The library encodes into memory and the safe writer puts the bytes on
// disk: writing to a file itself, the library does not check its writes,
// and a picture cut short by a full disk was renamed over a good one as if
// saved.
bool saveDib(FIBITMAP* dib, int format, int flags, const QString& path, QString* error) {
    listenToLibrary();
    const LibraryMemory memory(FreeImage_OpenMemory());
    BYTE* data = nullptr;
    DWORD size = 0;
    if (!memory || !FreeImage_SaveToMemory(static_cast<FREE_IMAGE_FORMAT>(format), dib, memory.get(), flags) ||
        !FreeImage_AcquireMemory(memory.get(), &data, &size) || data == nullptr || size == 0) {
        setError(error, withLibraryReason(QStringLiteral("%1: the image library could not write it").arg(path)));
        return false;
    }
    return platform::WriteFileSafely(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), error);
}

} // namespace

bool SaveImageWithLibrary(const QImage& image, const QString& path, QString* error) {
    int format = ImageFormat::Unknown;
    int flags = 0;
    if (!SaveFormatForPath(path, format, flags)) {
        setError(error, QStringLiteral("%1: the image library does not write this type of picture").arg(path));
        return false;
    }
    Dib dib24 = dibFromImage(image);
    if (!dib24) {
        setError(error, QStringLiteral("%1: there is no picture to write").arg(path));
        return false;
    }
    if (format == ImageFormat::Gif || format == ImageFormat::Png) {
        // When quantising fails the 24-bit image is offered as it is.
        if (Dib palette = toPalette(dib24.get())) dib24 = std::move(palette);
    }
    return saveDib(dib24.get(), format, flags, path, error);
}

bool SavePictureToFile(PictureBox* box, const QString& path, bool quiet, QString* error) {
    int format = ImageFormat::Unknown;
    int flags = 0;
    if (!SaveFormatForPath(path, format, flags)) {
        setError(error, QStringLiteral("%1: the image library does not write this type of picture").arg(path));
        return false;
    }
    return SaveImageWithLibrary(quiet ? box->image() : box->persistentImage(), path, error);
}

bool ConvertTiffToJpeg(const QString& tiffPath, const QString& jpegPath, QString* error) {
    const Dib tiff = loadDib(tiffPath, error, FIF_TIFF);
    if (!tiff) return false;
    // The JPEG writer takes 8 or 24 bits only; tiles come in other depths too.
    const Dib dib24 = to24Bits(tiff.get());
    if (!dib24) {
        setError(error, withLibraryReason(QStringLiteral("%1: the image library cannot convert it to colour pixels").arg(tiffPath)));
        return false;
    }
    return saveDib(dib24.get(), FIF_JPEG, kJpegQualityGood, jpegPath, error);
}

bool LoadImageToPixels(const QString& path, PixelArray& pixels, QString* error) {
    QString problem;
    if (LoadImageToPixelsQuietly(path, pixels, &problem)) return true;
    setError(error, problem);
    ShowMessage(problem, MsgStyle::Critical);
    return false;
}

bool LoadImageToPixelsQuietly(const QString& path, PixelArray& pixels, QString* error) {
    QImage runLength;
    switch (ReadRunLengthBmpFile(path, runLength, error)) {
    case RunLengthRead::Read:
        pixels.redim(runLength.width(), runLength.height());
        for (int row = 1; row <= runLength.height(); ++row) {
            const auto* in = reinterpret_cast<const QRgb*>(runLength.constScanLine(row - 1));
            std::uint32_t* out = pixels.row(row);
            for (int x = 0; x < runLength.width(); ++x) out[x] = std::uint32_t(in[x]) & 0x00FFFFFFu;
        }
        return true;
    case RunLengthRead::Refused: return false;
    case RunLengthRead::NotRunLength: break;
    }
    QString problem;
    const Dib dib = loadDib(path, &problem);
    Dib dib24 = dib ? to24Bits(dib.get()) : nullptr;
    const int width = dib24 ? int(FreeImage_GetWidth(dib24.get())) : 0;
    const int height = dib24 ? int(FreeImage_GetHeight(dib24.get())) : 0;
    if (dib && (width <= 0 || height <= 0))
        problem = withLibraryReason(QStringLiteral("%1: the image library cannot convert it to colour pixels").arg(path));
    if (!problem.isEmpty()) {
        setError(error, problem);
        return false;
    }
    pixels.redim(width, height);
    for (int row = 1; row <= height; ++row) {
        const BYTE* in = FreeImage_GetScanLine(dib24.get(), height - row);   // bottom-up rows
        std::uint32_t* out = pixels.row(row);
        for (int x = 0; x < width; ++x) {
            const BYTE* p = in + 3 * x;
            out[x] = std::uint32_t(p[FI_RGBA_BLUE]) | std::uint32_t(p[FI_RGBA_GREEN]) << 8 |
                     std::uint32_t(p[FI_RGBA_RED]) << 16;
        }
    }
    return true;
}

} // namespace pictures
