#include "pictures/ImageLibrary.h"

#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "vltdecode/ImageLibraryCalls.h"
#include "pictures/PictureBox.h"
#include "vltdecode/PictureCompleteness.h"
#include "vltdecode/PictureDecoder.h"
#include "vltdecode/PictureHeader.h"
#include "pictures/PictureState.h"
#include "vltdecode/BmpReader.h"
#include "pictures/SideFileText.h"
#include "platform/FileKind.h"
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

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

QByteArray libraryPath(const QString& path) { return QFile::encodeName(path); }

// Decodes a file the library knows by its content, in the decoder program,
// after its header was read and its size found within the limits (the
// library allocates what the header announces before it reads a pixel) and
// the file found whole. `expected` (FIF_UNKNOWN: any) is the only type
// taken. A Format_RGB32 image of the header's size, or a null one with the
// reason in *error.
// `before`: the file as it was looked at before any check; the picture is
// the file's only when it is still that file after the decoder read it.
QImage decodeFile(const QString& path, QString* error, const FileStamp& before, FREE_IMAGE_FORMAT expected = FIF_UNKNOWN) {
    if (const QString why = platform::NotARegularFile(path); !why.isEmpty()) {
        setError(error, QStringLiteral("%1: %2").arg(path, why));
        return {};
    }
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(libraryPath(path).constData(), kFileTypeProbeBytes);
    if (format == FIF_UNKNOWN && expected == FIF_UNKNOWN) {
        // A kind the library turns away at its first look (a PCX of 2 or 4
        // bits in one plane) is named by its own header where it can be.
        PictureHeader header;
        const QString refused = PictureFileRefusal(path, &header, QString());
        setError(error, !header.type.isEmpty() && !refused.isEmpty()
                            ? refused
                            : QStringLiteral("%1: not a picture type the image library knows").arg(path));
        return {};
    }
    if (expected != FIF_UNKNOWN && format != expected) {
        setError(error, QStringLiteral("%1: not a %2 picture").arg(path, QLatin1String(FreeImage_GetFormatFromFIF(expected))));
        return {};
    }
    PictureHeader header;
    if (const QString refused = PictureFileRefusal(path, &header, QLatin1String(FreeImage_GetFormatFromFIF(format)));
        !refused.isEmpty()) {
        setError(error, refused);
        return {};
    }
    // The library decodes a cut file without a word (grey or stray rows).
    if (const QString cut = PictureFileCutShort(path); !cut.isEmpty()) {
        setError(error, cut);
        return {};
    }
    decoding::Request request;
    request.road = decoding::Road::Library;
    request.libraryFormat = format;
    request.paletteColours = header.paletteColours;
    request.name = path;
    request.payload = libraryPath(path);
    QImage image;
    if (!DecodePicture(request, &header, image, error, &before)) return {};
    return image;
}

} // namespace

BmpRead DecodeBmpFile(const QString& path, QImage& image, QString* error, const FileStamp& before) {
    if (!IsBmpFile(path)) return BmpRead::NotBmp;
    PictureHeader header;
    if (const QString refused = PictureFileRefusal(path, &header); !refused.isEmpty()) {
        setError(error, refused);
        return BmpRead::Refused;
    }
    if (const QString cut = PictureFileCutShort(path); !cut.isEmpty()) {
        setError(error, cut);
        return BmpRead::Refused;
    }
    decoding::Request request;
    request.road = decoding::Road::Bmp;
    request.name = path;
    request.payload = libraryPath(path);
    QImage decoded;
    if (!DecodePicture(request, &header, decoded, error, &before)) return BmpRead::Refused;
    image = decoded;
    return BmpRead::Read;
}

QString ImageLibraryMissingText() {
    return QStringLiteral("The image library (FreeImage) cannot be used: pictures cannot be read or written");
}

int ImageFileType(const QString& path) {
    if (!QFileInfo(path).isFile()) return ImageFormat::Unknown;
    return FreeImage_GetFileType(libraryPath(path).constData(), kFileTypeProbeBytes);
}

bool ReadImageWithLibrary(const QString& path, QImage& image, QString* error) {
    // A pipe is never opened: that would wait for a writer.
    if (const QString why = platform::NotARegularFile(path); !why.isEmpty()) {
        setError(error, QStringLiteral("%1: %2").arg(path, why));
        return false;
    }
    const FileStamp before = StampOf(path);
    // BMPs are decoded by our own reader (see BmpReader.h).
    switch (DecodeBmpFile(path, image, error, before)) {
    case BmpRead::Read: return true;
    case BmpRead::Refused: return false;
    case BmpRead::NotBmp: break;
    }
    QImage decoded = decodeFile(path, error, before);
    if (decoded.isNull()) return false;
    image = decoded;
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
    ListenToImageLibrary();
    const LibraryMemory memory(FreeImage_OpenMemory());
    BYTE* data = nullptr;
    DWORD size = 0;
    if (!memory || !FreeImage_SaveToMemory(static_cast<FREE_IMAGE_FORMAT>(format), dib, memory.get(), flags) ||
        !FreeImage_AcquireMemory(memory.get(), &data, &size) || data == nullptr || size == 0) {
        setError(error, WithImageLibraryReason(QStringLiteral("%1: the image library could not write it").arg(path)));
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
    // Decoded apart like every picture from outside; only the writing is done here.
    const QImage tiff = decodeFile(tiffPath, error, StampOf(tiffPath), FIF_TIFF);
    if (tiff.isNull()) return false;
    // The JPEG writer takes 8 or 24 bits only; tiles come in other depths too.
    const Dib dib24 = dibFromImage(tiff);
    if (!dib24) {
        setError(error, QStringLiteral("%1: not enough memory to convert it to colour pixels").arg(tiffPath));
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
    if (const QString why = platform::NotARegularFile(path); !why.isEmpty()) {
        setError(error, QStringLiteral("%1: %2").arg(path, why));
        return false;
    }
    const FileStamp before = StampOf(path);
    QImage bmp;
    switch (DecodeBmpFile(path, bmp, error, before)) {
    case BmpRead::Read:
        pixels.redim(bmp.width(), bmp.height());
        for (int row = 1; row <= bmp.height(); ++row) {
            const auto* in = reinterpret_cast<const QRgb*>(bmp.constScanLine(row - 1));
            std::uint32_t* out = pixels.row(row);
            for (int x = 0; x < bmp.width(); ++x) out[x] = std::uint32_t(in[x]) & 0x00FFFFFFu;
        }
        return true;
    case BmpRead::Refused: return false;
    case BmpRead::NotBmp: break;
    }
    QString problem;
    const QImage decoded = decodeFile(path, &problem, before);
    if (decoded.isNull()) {
        setError(error, problem);
        return false;
    }
    const int width = decoded.width(), height = decoded.height();
    pixels.redim(width, height);
    for (int row = 1; row <= height; ++row) {
        const auto* in = reinterpret_cast<const QRgb*>(decoded.constScanLine(row - 1));
        std::uint32_t* out = pixels.row(row);
        for (int x = 0; x < width; ++x) out[x] = std::uint32_t(in[x]) & 0x00FFFFFFu;
    }
    return true;
}

} // namespace pictures
