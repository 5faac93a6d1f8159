#include "core/WindowCloseGate.h"

#include "core/LoopGate.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <utility>

void WatchWindowLoops() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    // A modal window up runs its own loop, or waits for an answer that the
    // code below it waits for; a popup (a menu, a list opened) likewise.
    SetLoopProbe([] {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
        return QApplication::activeModalWidget() || QApplication::activePopupWidget();
    });
}

bool WindowClosesWait() {
    WatchWindowLoops();
    return NestedLoopRuns();
}

QString WindowsBusyText() {
    return QStringLiteral("A dialog, a menu or a task is still running: finish it, then try again.");
}

bool CloseWindowWhenFree(QWidget* window, std::function<bool()> stillWanted) {
    WatchWindowLoops();
    if (!window) return false;
    const QPointer<QWidget> w(window);
    // A window the user has closed meanwhile, or that went some other way,
    // is left alone.
    auto wanted = [w, stillWanted = std::move(stillWanted)] {
        return w && w->isVisible() && (!stillWanted || stillWanted());
    };
    return CloseWhenFree(window, std::move(wanted), [w] {
        if (w) w->close();
    });
}

bool CloseWindowIfFree(QWidget* window) {
    WatchWindowLoops();
    if (!window) return true;
    if (LoopsRunningIn(window) > 0 || NestedLoopRuns()) return false;
    return window->close();
}
