#include "core/ToolWindowsKeptClear.h"

#include "core/FrameMargins.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <vector>

namespace {

constexpr char kOpenedByItselfProperty[] = "vltToolOpenedByItself";

// Where the window's shown buttons lie on the screen.
std::vector<QRect> ButtonsOnScreen(const QWidget* window) {
    std::vector<QRect> buttons;
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->window() == window) buttons.emplace_back(b->mapToGlobal(QPoint(0, 0)), b->size());
    return buttons;
}

bool CoversAny(const QRect& frame, const std::vector<QRect>& buttons) {
    for (const QRect& b : buttons)
        if (frame.intersects(b)) return true;
    return false;
}

// `frame` moved the least that brings it inside `area`.
QRect Inside(QRect frame, const QRect& area) {
    if (frame.right() > area.right()) frame.moveRight(area.right());
    if (frame.left() < area.left()) frame.moveLeft(area.left());
    if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
    if (frame.top() < area.top()) frame.moveTop(area.top());
    return frame;
}

} // namespace

void MarkToolOpenedByItself(QWidget* w) {
    if (w) w->setProperty(kOpenedByItselfProperty, true);
}

bool IsToolWindow(const QWidget* w) {
    return w && w->isWindow() && w->property(kOpenedByItselfProperty).toBool();
}

bool MoveToolWindowClearOf(QWidget* tool, const QWidget* window) {
    if (!tool || !window || tool == window || !tool->isVisible() || !window->isVisible()) return false;
    if (tool->isAncestorOf(window) || window->isAncestorOf(tool)) return false;
    const std::vector<QRect> buttons = ButtonsOnScreen(window);
    // The frame the tool has, or is about to get while not yet framed.
    const QRect frame = tool->geometry().marginsAdded(KnownFrameMargins(tool));
    if (!CoversAny(frame, buttons)) return false;
    const QScreen* screen = tool->screen();
    if (!screen) return false;
    const QRect area = screen->availableGeometry();
    const QRect worked = OuterFrameOf(window);
    const QSize size = frame.size();
    // Beside the window first (right, left, above, below), where the tool
    // stays near where the user saw it; then the screen's corners.
    const QRect places[] = {
        QRect(QPoint(worked.right() + 1, frame.top()), size),
        QRect(QPoint(worked.left() - size.width(), frame.top()), size),
        QRect(QPoint(frame.left(), worked.top() - size.height()), size),
        QRect(QPoint(frame.left(), worked.bottom() + 1), size),
        QRect(QPoint(area.right() - size.width() + 1, area.top()), size),
        QRect(area.topLeft(), size),
        QRect(QPoint(area.left(), area.bottom() - size.height() + 1), size),
        QRect(QPoint(area.right() - size.width() + 1, area.bottom() - size.height() + 1), size),
    };
    const QRect* chosen = nullptr;
    // A place clear of the whole window, else one clear of its buttons.
    for (const QRect& place : places)
        if (!Inside(place, area).intersects(worked)) {
            chosen = &place;
            break;
        }
    QRect target;
    if (chosen) {
        target = Inside(*chosen, area);
    } else {
        for (const QRect& place : places)
            if (!CoversAny(Inside(place, area), buttons)) {
                target = Inside(place, area);
                break;
            }
    }
    if (target.isNull()) return false;
    // The frame's corner goes to the place, inside the frame the window
    // really has (QWidget::move before the frame is known would put the
    // client there and the title bar above the screen at its top edge).
    MoveFrameTo(tool, target.topLeft());
    return true;
}

void MoveToolWindowsClearOf(const QWidget* window) {
    if (!window || IsToolWindow(window)) return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsToolWindow(w)) MoveToolWindowClearOf(w, window);
}
