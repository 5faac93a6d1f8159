#pragma once
// Pictures made by the tests: a pattern of known pixels, written as a PPM and
// turned into other formats by ImageMagick, and comparisons with a tolerance
// for the lossy ones.
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <initializer_list>

namespace picturetest {

// Every pixel differs from its neighbours: red across, green down, blue both.
inline QRgb patternPixel(int x, int y) {
    return qRgb((37 * x + 11) % 256, (53 * y + 7) % 256, (200 + 17 * x + 29 * y) % 256);
}

inline QImage pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, patternPixel(x, y));
    return image;
}

// Large blocks of one colour survive JPEG compression nearly unchanged.
inline QImage blocks(int width, int height, int block) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, patternPixel(x / block, y / block));
    return image;
}

inline QByteArray ppmBytes(const QImage& image) {
    QByteArray bytes = QStringLiteral("P6\n%1 %2\n255\n").arg(image.width()).arg(image.height()).toLatin1();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            bytes += char(qRed(p));
            bytes += char(qGreen(p));
            bytes += char(qBlue(p));
        }
    return bytes;
}

// Text lines, each ended by CR LF, as the side files hold them.
inline QByteArray crlfLines(std::initializer_list<const char*> lines) {
    QByteArray bytes;
    for (const char* line : lines) bytes += QByteArray(line) + "\r\n";
    return bytes;
}

inline bool haveImageMagick() { return testsupport::ToolAvailable(QStringLiteral("convert")); }

// Writes `image` through ImageMagick: convert <ppm> [options] [writer:]<target>.
// The writer ("BMP3", "PNG8", ...) chooses one of ImageMagick's variants of a format.
inline bool convertWithImageMagick(const QImage& image, const QString& target,
                                   const QStringList& options = {}, const QString& writer = {}) {
    const QString ppm = target + QStringLiteral(".src.ppm");
    testsupport::WriteFile(ppm, ppmBytes(image));
    QStringList args{ppm};
    args << options << (writer.isEmpty() ? target : writer + QLatin1Char(':') + target);
    QByteArray output;
    const int rc = testsupport::RunProgram(QStringLiteral("convert"), args, &output);
    QFile::remove(ppm);
    if (rc != 0) qWarning("convert failed: %s", output.constData());
    return rc == 0;
}

// Largest difference of one colour component between two images of one size.
inline int maxComponentDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// The same at the centre pixel of every block only: lossy formats blur the
// edges between blocks.
inline int maxDifferenceAtBlockCentres(const QImage& a, const QImage& b, int block) {
    int worst = 0;
    for (int y = block / 2; y < a.height(); y += block)
        for (int x = block / 2; x < a.width(); x += block) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace picturetest
