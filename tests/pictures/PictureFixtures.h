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
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>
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

// How alike two pictures of one size are in the order of their pixels'
// brightness: the rank correlation of their luminance, 1 for pictures whose
// brightness rises and falls together however it was mapped (a picture of
// floating-point light mapped into 8 bits), near 0 for a picture against
// the same picture upside down.
inline double brightnessRankCorrelation(const QImage& a, const QImage& b) {
    const auto ranks = [](const QImage& image) {
        std::vector<double> light;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                light.push_back(0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p));
            }
        std::vector<std::size_t> order(light.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) { return light[i] < light[j]; });
        // Equal values share the mean of their ranks.
        std::vector<double> rank(light.size());
        for (std::size_t k = 0; k < order.size();) {
            std::size_t end = k;
            while (end + 1 < order.size() && light[order[end + 1]] == light[order[k]]) ++end;
            for (std::size_t t = k; t <= end; ++t) rank[order[t]] = (double(k) + double(end)) / 2;
            k = end + 1;
        }
        return rank;
    };
    const std::vector<double> ra = ranks(a), rb = ranks(b);
    if (ra.size() != rb.size() || ra.empty()) return 0;
    const double n = double(ra.size());
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < ra.size(); ++i) ma += ra[i], mb += rb[i];
    ma /= n;
    mb /= n;
    double sab = 0, saa = 0, sbb = 0;
    for (std::size_t i = 0; i < ra.size(); ++i) {
        sab += (ra[i] - ma) * (rb[i] - mb);
        saa += (ra[i] - ma) * (ra[i] - ma);
        sbb += (rb[i] - mb) * (rb[i] - mb);
    }
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

// The picture a file holds as ImageMagick reads it, turned the way its file
// says (a TGA's rows may run either way): the reference for types a writer
// stores with loss (a palette of 256 colours, JPEG's blocks, 1-bit, grey).
inline QImage readWithImageMagick(const QString& file) {
    const QString ppm = file + QStringLiteral(".read.ppm");
    QByteArray output;
    const int rc = testsupport::RunProgram(QStringLiteral("convert"),
                                           {file + QStringLiteral("[0]"), QStringLiteral("-auto-orient"),
                                            QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("PPM:") + ppm},
                                           &output);
    if (rc != 0) qWarning("convert failed: %s", output.constData());
    QImage image(ppm);
    QFile::remove(ppm);
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace picturetest
