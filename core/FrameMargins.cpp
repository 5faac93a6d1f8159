#include "core/FrameMargins.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

// How often and how long to look for the frame after the window is shown.
constexpr int kFramePoll_ms = 50;
constexpr int kFramePolls = 40;

// The shift that brings `frame` inside `area` (towards its top-left corner
// when the frame is larger than the area).
QPoint ShiftInto(const QRect& frame, const QRect& area) {
    int dx = 0, dy = 0;
    if (frame.right() > area.right()) dx = area.right() - frame.right();
    if (frame.left() + dx < area.left()) dx = area.left() - frame.left();
    if (frame.bottom() > area.bottom()) dy = area.bottom() - frame.bottom();
    if (frame.top() + dy < area.top()) dy = area.top() - frame.top();
    return {dx, dy};
}

void PollForFrame(QPointer<QWidget> window, QPoint frame_corner, int polls_left) {
    if (!window || !window->isVisible()) return;
    if (FrameMarginsOf(window).isNull()) {
        if (polls_left > 0)
            QTimer::singleShot(kFramePoll_ms, window, [window, frame_corner, polls_left] {
                PollForFrame(window, frame_corner, polls_left - 1);
            });
        return;
    }
    const QScreen* screen = window->screen();
    if (!screen) return;
    QRect wanted(frame_corner, window->frameGeometry().size());
    wanted.translate(ShiftInto(wanted, screen->availableGeometry()));
    const QPoint shift = wanted.topLeft() - window->frameGeometry().topLeft();
    // The client area is moved, not the frame's corner: every manager places
    // a client where it is asked to.
    if (!shift.isNull()) window->setGeometry(window->geometry().translated(shift));
}

// Waits for the window's next showing, then for its frame.
class FirstShowWatcher : public QObject {
public:
    FirstShowWatcher(QWidget* window, QPoint frame_corner) : QObject(window), m_frameCorner(frame_corner) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            QWidget* window = static_cast<QWidget*>(watched);
            window->removeEventFilter(this);
            // Some platforms frame the window as it shows: placed at once.
            PollForFrame(window, m_frameCorner, kFramePolls);
            deleteLater();
        }
        return false;
    }

private:
    QPoint m_frameCorner;
};

} // namespace

void PlaceFrameCornerOnceFramed(QWidget* window, QPoint frame_corner) {
    if (!window) return;
    if (window->isVisible()) {
        PollForFrame(window, frame_corner, kFramePolls);
        return;
    }
    new FirstShowWatcher(window, frame_corner);
}
