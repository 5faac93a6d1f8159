/*
 * Paints a stored image unscaled at the top left corner, so a pressed widget column is also an
 * image column, and draws a dotted line as a separate widget.
 */
#include "pathviewer/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace pathviewer {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Picture1"));
    // Qt no longer erases the background, so paintEvent must fill the area the image leaves
    // uncovered.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    painter.drawImage(0, 0, m_image);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (onMousePress) onMousePress(int(event->position().x()));
}

CursorLine::CursorLine(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Line1"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CursorLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Every other pixel: dotted on any background.
    for (int y = 0; y < height(); y += 2) painter.fillRect(0, y, 1, 1, QColor(kCursorLineColor));
}

} // namespace pathviewer
