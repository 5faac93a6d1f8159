#include "core/DialogOwnerKeys.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {

// How long after a dialog closes the keyboard's first landing counts as the
// manager's answer to the close, not as the user's own click: the manager
// answers at once, a hand takes longer.
constexpr qint64 kFallbackWindow_ms = 500;

// The dialog's note of the window that had the keyboard as it was shown.
constexpr const char* kKeysBefore = "vltKeysBefore";

// True when `window` owns `owned` through one or more owners.
bool ownsThroughOwners(const QWidget* window, const QWidget* owned) {
    for (const QWidget* p = owned->parentWidget(); p; p = p->parentWidget())
        if (p->window() == window) return true;
    return false;
}

class DialogOwnerKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow()) return false;
        switch (type) {
        case QEvent::Show:
            // The window the user was in as the dialog came: a command's
            // key typed in the radio link window opens the networks window
            // over the main window, and the keys belong back in the link
            // window all the same.
            if (qobject_cast<QDialog*>(widget) && !event->spontaneous()) {
                QWidget* before = QApplication::activeWindow();
                if (before && before != widget) widget->setProperty(kKeysBefore, QVariant::fromValue(QPointer<QWidget>(before)));
            }
            break;
        case QEvent::Hide:
            // Only a dialog that had the keyboard (or whose closing took it
            // from every window already): one closed behind another window
            // leaves the keyboard where it is.
            if (qobject_cast<QDialog*>(widget) && widget->parentWidget() &&
                (!QApplication::activeWindow() || QApplication::activeWindow() == widget)) {
                const QPointer<QWidget> before = widget->property(kKeysBefore).value<QPointer<QWidget>>();
                m_owner = before && before->isVisible() && !qobject_cast<QDialog*>(before.data())
                              ? before.data()
                              : widget->parentWidget()->window();
                m_closed.start();
            }
            break;
        case QEvent::WindowActivate:
            if (widget != m_owner && !qobject_cast<QDialog*>(widget) && landedBelowOwner(widget)) {
                QWidget* owner = m_owner;
                m_owner = nullptr;
                owner->activateWindow();
            } else if (widget->isVisible() && !qobject_cast<QDialog*>(widget)) {
                m_owner = nullptr;
            }
            break;
        default: break;
        }
        return false;
    }

private:
    // The keyboard went, just after the close, to a window under the
    // dialog's window instead of to it.
    bool landedBelowOwner(const QWidget* activated) const {
        return m_owner && m_owner->isVisible() && !m_owner->isMinimized() && m_closed.isValid() &&
               m_closed.elapsed() < kFallbackWindow_ms && ownsThroughOwners(activated, m_owner);
    }

    QPointer<QWidget> m_owner;   // the window whose dialog closed last
    QElapsedTimer m_closed;
};

} // namespace

void GiveKeysBackToDialogOwners() {
    static QPointer<DialogOwnerKeys> filter;
    if (filter || !QCoreApplication::instance()) return;
    filter = new DialogOwnerKeys(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}
