#include "pictures/RasterHelpers.h"

#include "core/UserMessages.h"
#include "pictures/BmpFile.h"
#include "pictures/BusyPointer.h"
#include "pictures/PictureBox.h"

#include <QPainter>
#include <cstdlib>

namespace pictures {

namespace {

constexpr std::uint32_t kRgbBits = 0x00FFFFFF;
constexpr std::uint32_t kOpaque = 0xFF000000;

// The raster operation on the colour bits of one pixel.
std::uint32_t combine(std::int32_t rop, std::uint32_t s, std::uint32_t d) {
    switch (rop) {
    case RasterOp::SrcPaint: return s | d;
    case RasterOp::SrcAnd: return s & d;
    case RasterOp::SrcInvert: return s ^ d;
    case RasterOp::SrcErase: return s & ~d;
    case RasterOp::NotSrcCopy: return ~s;
    case RasterOp::NotSrcErase: return ~(s | d);
    case RasterOp::MergePaint: return ~s | d;
    case RasterOp::DstInvert: return ~d;
    case RasterOp::Blackness: return 0;
    case RasterOp::Whiteness: return kRgbBits;
    default: return s;
    }
}

} // namespace

void StretchImage(const QImage& source, QImage& destination, int sx, int sy, int sw, int sh, int dx,
                  int dy, int dw, int dh, std::int32_t rop) {
    if (sw == 0 || sh == 0 || dw == 0 || dh == 0 || destination.isNull()) return;
    // A negative size on one side only mirrors the copy along that axis.
    const bool mirrorX = (sw < 0) != (dw < 0);
    const bool mirrorY = (sh < 0) != (dh < 0);
    // A rectangle with a negative size runs from its corner back by that
    // size: (4, 0, -4, 1) covers the pixels 0 to 3.
    auto span = [](int at, int size) { return size < 0 ? QRect(at + size, 0, -size, 1) : QRect(at, 0, size, 1); };
    const QRect fromX = span(sx, sw), fromY = span(sy, sh), toX = span(dx, dw), toY = span(dy, dh);
    const QRect from(fromX.left(), fromY.left(), fromX.width(), fromY.width());
    const QRect to(toX.left(), toY.left(), toX.width(), toY.width());
    if (destination.format() != QImage::Format_RGB32)
        destination = destination.convertToFormat(QImage::Format_RGB32);
    const QImage src = source.format() == QImage::Format_RGB32 ? source
                                                               : source.convertToFormat(QImage::Format_RGB32);
    const QRect target = to.intersected(destination.rect());
    for (int y = target.top(); y <= target.bottom(); ++y) {
        // Nearest source pixel for the centre of each target pixel.
        int ty = y - to.top();
        if (mirrorY) ty = to.height() - 1 - ty;
        const int syPix = from.top() + int((2 * std::int64_t(ty) + 1) * from.height() / (2 * std::int64_t(to.height())));
        auto* out = reinterpret_cast<QRgb*>(destination.scanLine(y));
        const QRgb* in = (syPix >= 0 && syPix < src.height())
                             ? reinterpret_cast<const QRgb*>(src.constScanLine(syPix))
                             : nullptr;
        for (int x = target.left(); x <= target.right(); ++x) {
            int tx = x - to.left();
            if (mirrorX) tx = to.width() - 1 - tx;
            const int sxPix = from.left() + int((2 * std::int64_t(tx) + 1) * from.width() / (2 * std::int64_t(to.width())));
            // Outside the source there is nothing to copy: the pixel stays.
            if (!in || sxPix < 0 || sxPix >= src.width()) continue;
            out[x] = kOpaque | (combine(rop, in[sxPix], out[x]) & kRgbBits);
        }
    }
}

void StretchPicture(const PictureBox* source, PictureBox* destination, int sx, int sy, int sw,
                    int sh, int dx, int dy, int dw, int dh, std::int32_t rop) {
    // Copy first: source and destination may be the same box.
    const QImage from = source->image().copy();
    StretchImage(from, destination->image(), sx, sy, sw, sh, dx, dy, dw, dh, rop);
    destination->update();
}

void StretchPicturePersistent(const PictureBox* source, PictureBox* destination, int sx, int sy,
                              int sw, int sh, int dx, int dy, int dw, int dh, std::int32_t rop) {
    const QImage from = source->persistentImage().copy();
    StretchImage(from, destination->image(), sx, sy, sw, sh, dx, dy, dw, dh, rop);
    destination->update();
}

void MakePicturePersistent(PictureBox* box) {
    BusyPointer busy;
    box->MakePersistent();
}

bool PictureToPixels(const PictureBox* box, PixelArray& pixels, bool bottomUp) {
    const QImage& image = box->image();
    if (image.isNull()) return false;
    const int width = image.width();
    const int height = image.height();
    pixels.redim(width, height);
    for (int row = 1; row <= height; ++row) {
        const int y = bottomUp ? height - row : row - 1;
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint32_t* out = pixels.row(row);
        for (int x = 0; x < width; ++x) out[x] = in[x] & kRgbBits;
    }
    return true;
}

void PixelsToPicture(PictureBox* box, const PixelArray& pixels, std::int32_t& rop) {
    if (rop == 0) rop = RasterOp::SrcCopy;
    const int width = pixels.width();
    const int height = pixels.height();
    if (width <= 0 || height <= 0) return;
    QImage image(width, height, QImage::Format_RGB32);
    for (int row = 1; row <= height; ++row) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(row - 1));
        const std::uint32_t* in = pixels.row(row);
        for (int x = 0; x < width; ++x) out[x] = kOpaque | (in[x] & kRgbBits);
    }
    StretchImage(image, box->image(), 0, 0, width, height, 0, 0, width, height, rop);
    box->update();
}

bool SavePictureAsBmp(const PictureBox* box, const QString& path) {
    BusyPointer busy;
    QString error;
    if (WriteBmp24(box->image(), path, &error)) return true;
    ShowMessage(error, MsgStyle::Critical);
    return false;
}

std::int32_t SwapRedBlue(std::int32_t colour) {
    const std::uint32_t c = static_cast<std::uint32_t>(colour);
    return static_cast<std::int32_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

} // namespace pictures
