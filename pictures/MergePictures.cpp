#include "pictures/MergePictures.h"

#include "core/ComputationLibrary.h"
#include "core/TaskControl.h"
#include "pictures/PictureBox.h"
#include "vltdlx32/vltdlx32.h"

#include <QImage>

namespace pictures {

std::optional<std::int32_t> MergePicturesDll(PictureBox* destination, std::int32_t x0, std::int32_t y0,
                                             std::int32_t w, std::int32_t h, const PictureBox* source,
                                             const SourceQuad& q, std::int16_t mode, float contrast,
                                             float brightness, bool switchProgressOff) {
    if (!destination || !source) return std::nullopt;
    auto* merge = complib::Function<decltype(mergemultiply)>("mergemultiply");
    if (!merge) return std::nullopt;
    QImage& target = destination->image();
    if (target.format() != QImage::Format_RGB32) target = target.convertToFormat(QImage::Format_RGB32);
    // A shared copy: a box merged into itself then samples the picture as it
    // was, since writing into the destination detaches it from this copy.
    QImage from = source->image().convertToFormat(QImage::Format_RGB32);
    if (switchProgressOff) complib::Callback(0);
    const std::int32_t answer =
        merge(reinterpret_cast<std::uint32_t*>(target.bits()), target.width(), target.height(),
              std::int32_t(target.bytesPerLine()), reinterpret_cast<const std::uint32_t*>(from.constBits()),
              from.width(), from.height(), std::int32_t(from.bytesPerLine()), x0, y0, w, h, q.x1, q.y1, q.x2, q.y2,
              q.x3, q.y3, q.x4, q.y4, mode, contrast, brightness);
    if (switchProgressOff) complib::Callback(reinterpret_cast<std::intptr_t>(&ProgressCallback));
    destination->update();
    return answer;
}

} // namespace pictures
