#pragma once
// The width a window needs for its whole caption in the title bar: the
// caption in a bold title font, with room for the window icon and the close,
// minimise and maximise buttons that the window manager puts beside it. A
// small dialog grows to this width so that its caption is not cut.
#include <QFont>
#include <QFontMetrics>
#include <QWidget>

inline constexpr int kTitleBarButtonsRoom_px = 110;

inline int CaptionWidthNeeded(const QWidget* window) {
    QFont title = window->font();
    title.setBold(true);
    return QFontMetrics(title).horizontalAdvance(window->windowTitle()) + kTitleBarButtonsRoom_px;
}
