#pragma once
// The drawing surface of the viewer: it keeps its picture between repaints
// and reports mouse presses; and the dotted cursor line drawn over it.
#include <QImage>
#include <QWidget>

#include <functional>

namespace pathviewer {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }
    // Any button: the column pressed, in pixels of the picture.
    std::function<void(int x)> onMousePress;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_image;
};

// A vertical dotted yellow line, one pixel wide.
class CursorLine : public QWidget {
    Q_OBJECT
public:
    explicit CursorLine(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

inline constexpr QRgb kCursorLineColor = qRgb(255, 255, 0);

} // namespace pathviewer
