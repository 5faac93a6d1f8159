#pragma once
// The pictures of the 64 toolbar buttons and the program's window icon,
// drawn in code on a 16 x 16 grid so they stay sharp at any screen scale.
#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace mainwindow {

// The picture of button k (0..63) at the given device pixel ratio, for
// showing on `background`: on a dark one its outlines and darker colours
// are drawn lighter.
QPixmap ToolbarIconPixmap(int button, qreal devicePixelRatio = 1.0, const QColor& background = QColor());

// The small window icon of the main window (a mast sending waves).
QIcon ProgramIcon();

} // namespace mainwindow
