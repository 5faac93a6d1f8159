#pragma once
// frmFull: one picture alone on the whole screen, without a frame, on dark
// grey. A picture larger than the screen pans with the arrow keys (10 pixels,
// 1 with Shift, Ctrl or Alt held) or by a drag, which moves it at the
// release; panning stops at the picture's edges. Any other key pressed
// without a modifier, or a double click, ends the view. The picture is a
// copy: panning and closing leave the picture window as it was.
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>

class PictureBox;

namespace pictures {

class frmFull : public QWidget {
    Q_OBJECT
public:
    // `image`: the copy shown; `owner`: the window that owns the view (it
    // closes with it).
    frmFull(const QImage& image, QWidget* owner);

    PictureBox* Picture1 = nullptr;   // the copied picture, placed in screen pixels
    QPointer<QWidget> Source;          // the picture window shown

    // Where the picture lies on the screen and whether it may pan.
    QPoint pictureOffset() const;
    bool horizontalPan() const { return m_panH; }
    bool verticalPan() const { return m_panV; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab are keys like any other here (Tab closes the view).
    bool focusNextPrevChild(bool) override { return false; }

private:
    void fillScreen(const QWidget* owner);
    void activate();
    void movePicture(int left, int top);

    QSize m_view;            // the screen's size in pixels at activation
    bool m_activated = false;
    bool m_panH = false, m_panV = false;
    QPoint m_press, m_last;  // drag points, in Picture1 pixels
};

// View > Full Screen: copies the picture window's picture into a new
// full-screen view and shows it without waiting for it to close. Nothing when
// `pictureWindow` is no picture window.
frmFull* ShowFullScreen(QWidget* pictureWindow);

} // namespace pictures
