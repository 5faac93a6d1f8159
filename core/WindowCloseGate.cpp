#include "core/WindowCloseGate.h"

#include "core/LoopGate.h"

#include <QPointer>
#include <QWidget>

#include <utility>

bool CloseWindowWhenFree(QWidget* window, std::function<bool()> stillWanted) {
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
    if (!window) return true;
    if (LoopsRunningIn(window) > 0) return false;
    return window->close();
}
