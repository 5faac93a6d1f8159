/*
 * Keeps a picture and the image shown for it apart, and paints overlay items on top without ever
 * writing them into that image. Changing an overlay item only stores the value and asks the owner
 * widget for a repaint. Clearing, resizing and loading rebuild the shown image from the picture
 * laid over the back colour. The paint event then copies the exposed part of that image and lets
 * the items draw over it.
 */
#include "pictures/PictureBox.h"

#include <QPaintEvent>

void OverlayItem::changed() {
    // update() only schedules a paint, so several changes in a row cost one repaint. Without an
    // owner the values are stored and nothing is repainted.
    if (m_owner) m_owner->update();
}

void OverlayItem::setVisible(bool visible) {
    if (m_visible == visible) return;
    m_visible = visible;
    changed();
}

void OverlayItem::setBorderColor(const QColor& color) {
    m_color = color;
    changed();
}

void OverlayItem::setBorderWidth(int width) {
    m_width = width;
    changed();
}

void OverlayItem::setBorderStyle(Qt::PenStyle style) {
    m_style = style;
    changed();
}

void OverlayItem::setDrawMode(OverlayMode mode) {
    m_mode = mode;
    changed();
}

QPen OverlayItem::pen() const {
    QPen p(m_color, m_width, m_style);
    // Qt's default square cap would lengthen each end and dash by half the pen width.
    p.setCapStyle(Qt::FlatCap);
    return p;
}

void OverlayItem::applyMode(QPainter& painter) const {
    switch (m_mode) {
    case OverlayMode::CopyPen:
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    case OverlayMode::XorPen:
        // A white pen over grey 0x808080 gives 0x7F7F7F; a black pen, the default colour, changes
        // nothing in this mode.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case OverlayMode::MergePen:
        painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        break;
    case OverlayMode::MaskPen:
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        break;
    }
}

void OverlayLine::setEnds(double x1, double y1, double x2, double y2) {
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    changed();
}

void OverlayLine::paint(QPainter& painter) const {
    if (!Visible()) return;
    // The items share one painter, so the mode and pen set here must not reach the next item.
    painter.save();
    applyMode(painter);
    painter.setPen(pen());
    // Pixel centres, so a one-pixel line covers exactly the pixels it names.
    painter.drawLine(QPointF(m_x1 + 0.5, m_y1 + 0.5), QPointF(m_x2 + 0.5, m_y2 + 0.5));
    painter.restore();
}

void OverlayShape::setGeometry(double left, double top, double width, double height) {
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    changed();
}

void OverlayShape::paint(QPainter& painter) const {
    if (!Visible()) return;
    painter.save();
    applyMode(painter);
    painter.setPen(pen());
    painter.setBrush(Qt::NoBrush);
    // The outline is centred on the edges: left 5 and width 10 run from 5.5 to 14.5, covering
    // pixels 5 to 14 with a one-pixel pen. The clamp keeps widths below 1 from turning the
    // rectangle inside out.
    painter.drawRect(QRectF(m_left + 0.5, m_top + 0.5, std::max(0.0, m_width - 1),
                            std::max(0.0, m_height - 1)));
    painter.restore();
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // Printed text starts in the classic dialog font (8 points), fixed in
    // pixels so that text measured and text drawn agree on any screen;
    // DejaVu Sans stands in where that font is missing.
    constexpr int kDefaultDrawFont_px = 11;
    m_drawFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
    m_drawFont.setPixelSize(kDefaultDrawFont_px);
    // Qt then skips erasing the background, which relies on the image covering the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_image = composed(1, 1);
    resize(1, 1);
}

QImage PictureBox::composed(int width, int height) const {
    // The common case shares the picture's pixels instead of copying them.
    if (m_picture.width() == width && m_picture.height() == height &&
        m_picture.format() == QImage::Format_RGB32)
        return m_picture;
    // The picture is never scaled: a 100-pixel-wide one in a 120-pixel box leaves 20 columns of
    // back colour, and a larger one is cropped.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(m_backColor);
    if (!m_picture.isNull()) {
        QPainter painter(&image);
        painter.drawImage(0, 0, m_picture);
    }
    return image;
}

void PictureBox::setPictureSize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width != m_image.width() || height != m_image.height()) {
        // Newly uncovered parts show the persistent picture (or the back
        // colour); what was shown, drawings included, stays where it was.
        QImage image = composed(width, height).copy();
        QPainter painter(&image);
        painter.drawImage(0, 0, m_image);
        painter.end();
        m_image = image;
    }
    resize(width, height);
    update();
}

void PictureBox::setBackColor(const QColor& color) {
    m_backColor = color;
    Cls();
}

void PictureBox::setPicture(const QImage& picture) {
    // One common format lets composed() share the pixels when the sizes match too.
    m_picture = picture.format() == QImage::Format_RGB32 ? picture
                                                           : picture.convertToFormat(QImage::Format_RGB32);
    if (m_autoSize && !m_picture.isNull()) {
        m_image = m_picture;
        resize(m_picture.size());
        update();
    } else {
        Cls();
    }
}

void PictureBox::clearPicture() {
    m_picture = QImage();
    Cls();
}

QImage PictureBox::persistentImage() const { return composed(ScaleWidth(), ScaleHeight()); }

void PictureBox::draw(const std::function<void(QPainter&)>& paint) {
    {
        // Painting detaches m_image from pixels shared with m_picture, so drawings stay out of the
        // picture. The callback must not resize or clear the box while this painter is open.
        QPainter painter(&m_image);
        paint(painter);
    }
    update();
}

void PictureBox::Cls() {
    m_image = composed(std::max(1, m_image.width()), std::max(1, m_image.height()));
    update();
}

// Parts of a picture larger than the box are lost here, since the shown image replaces it.
void PictureBox::MakePersistent() { m_picture = m_image; }

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), m_image, area);
    painter.setClipRect(area);
    // The box does not own the items, so each must outlive its last paint.
    for (const OverlayItem* item : m_overlays) item->paint(painter);
}
