// The flight frame reader on any bytes: it answers good only for a complete
// BMP of the frames' size, and then the picture has that size; any other
// answer is a reason, never a crash.
#include "fuzz/FuzzSupport.h"
#include "pictures/BmpFile.h"
#include "views/Observation.h"

#include <QImage>

namespace {

void writeSeeds(const QString& folder) {
    QImage frame(views::kFrameWidth_px, views::kFrameHeight_px, QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) frame.setPixel(x, y, qRgb(x, y, (x * y) & 0xFF));
    const QByteArray bmp = pictures::EncodeBmp24(frame);
    fuzz::WriteSeed(folder, QStringLiteral("flig0001.bmp"), bmp);
    fuzz::WriteSeed(folder, QStringLiteral("short.bmp"), bmp.left(200));
    QImage small(16, 9, QImage::Format_RGB32);
    small.fill(Qt::green);
    fuzz::WriteSeed(folder, QStringLiteral("small.bmp"), pictures::EncodeBmp24(small));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"flight_frame", writeSeeds, true});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QImage image;
    const QString problem = views::ReadFlightFrame(bytes, image);
    if (problem.isEmpty())
        fuzz::Check(image.size() == QSize(views::kFrameWidth_px, views::kFrameHeight_px),
                    "a frame of another size was taken");
    return 0;
}
