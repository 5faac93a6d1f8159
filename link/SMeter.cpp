#include "link/SMeter.h"

#include "core/ReadableText.h"
#include "link/SUnitScale.h"
#include "pictures/PictureBox.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace radiolink {

void DrawSMeter(PictureBox* meter, QLabel* label, float reading) {
    const SMeterLook look = SMeterLookOf(reading);
    if (meter) {
        meter->setAutoRedraw(true);
        if (meter->ScaleWidth() <= 1 && meter->ScaleHeight() <= 1)
            meter->setPictureSize(int(kSMeterScaleWidth), int(kSMeterScaleHeight));
        meter->Cls();
        const double xScale = meter->ScaleWidth() / kSMeterScaleWidth;
        const double yScale = meter->ScaleHeight() / kSMeterScaleHeight;
        const auto px = [](double v) { return int(std::lround(v)); };
        meter->draw([&](QPainter& painter) {
            for (const SMeterSegment& seg : look.segments) {
                // Both corners belong to the box, as filled boxes of the
                // meter scale always have.
                const QRect box(QPoint(px(seg.left * xScale), px(seg.top * yScale)),
                                QPoint(px(seg.right * xScale), px(seg.bottom * yScale)));
                painter.fillRect(box, seg.colour);
            }
        });
    }
    if (label) {
        // The caption stands on the window, not on the meter: black is the
        // palette's text (white under a dark palette), red a red that reads.
        ShowTextInColour(label, look.captionColour == QColor(Qt::black) ? QColor() : look.captionColour);
        label->setText(look.caption);
    }
}

} // namespace radiolink
