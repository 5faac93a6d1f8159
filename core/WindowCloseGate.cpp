#include "core/WindowCloseGate.h"

#include "core/LoopGate.h"

#include <QApplication>
#include <QEvent>
#include <QMdiSubWindow>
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

namespace {

// Sees every deferred delete the toolkit hands out (a window closed with
// WA_DeleteOnClose, a deleteLater) before the window runs it.
class DeleteHeldUnderLoops : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::DeferredDelete) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !(widget->isWindow() || qobject_cast<QMdiSubWindow*>(widget))) return false;
        if (!NestedLoopRuns()) return false;
        // Asked again once the loop is over; the event itself goes.
        const QPointer<QWidget> later(widget);
        RunWhenFree(this, [later] {
            if (later) later->deleteLater();
        });
        return true;
    }
};

} // namespace

void KeepWindowsWhileLoopsRun() {
    WatchWindowLoops();
    static QPointer<DeleteHeldUnderLoops> filter;
    if (filter || !QCoreApplication::instance()) return;
    filter = new DeleteHeldUnderLoops(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}
