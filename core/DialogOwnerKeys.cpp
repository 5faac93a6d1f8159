#include "core/DialogOwnerKeys.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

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
    explicit DialogOwnerKeys(QObject* parent) : QObject(parent) {
        m_giveUp.setSingleShot(true);
        m_giveUp.setInterval(int(kFallbackWindow_ms));
        connect(&m_giveUp, &QTimer::timeout, this, [this] { endHolding(m_keysFrom); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!watched->isWidgetType()) return false;
        if (m_keysFor && holdsKey(static_cast<QWidget*>(watched), event)) return true;
        if (type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress) {
            // The user's own choice of a window after the close stands.
            if (event->spontaneous()) {
                m_owner = nullptr;
                if (m_keysFor) endHolding(m_keysFrom);
            }
            return false;
        }
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate) return false;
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
            // A window that opens after the close (a message the dialog's
            // answer brought) is the one to work in now.
            if (m_owner && widget != m_owner && !event->spontaneous()) m_shownSinceClose.insert(widget);
            break;
        case QEvent::Hide:
            // Only a dialog that had the keyboard (or whose closing took it
            // from every window already): one closed behind another window
            // leaves the keyboard where it is.
            if (qobject_cast<QDialog*>(widget) && widget->parentWidget() &&
                (!QApplication::activeWindow() || QApplication::activeWindow() == widget)) {
                const QPointer<QWidget> before = widget->property(kKeysBefore).value<QPointer<QWidget>>();
                m_owner = before && before != widget && before->isVisible() && !before->isMinimized()
                              ? before.data()
                              : widget->parentWidget()->window();
                m_closedDialog = widget;
                m_shownSinceClose.clear();
                m_closed.start();
            }
            break;
        case QEvent::WindowActivate:
            if (m_keysFor && widget == m_keysFor) {
                // The keys held meanwhile follow, once the window has given
                // its focus widget the focus back.
                QMetaObject::invokeMethod(
                    this, [this, owner = m_keysFor] { if (m_keysFor == owner) endHolding(owner); }, Qt::QueuedConnection);
            }
            if (widget == m_owner || widget == m_closedDialog) {
                if (widget == m_owner) m_owner = nullptr;
            } else if (tookTheOwnersKeys(widget)) {
                QWidget* owner = m_owner;
                m_owner = nullptr;
                // The manager's answer to the request comes later: keys
                // typed in between, meant for the owner, are held for it.
                m_keysFor = owner;
                m_keysFrom = widget;
                m_giveUp.start();
                owner->raise();
                owner->activateWindow();
            } else if (widget->isVisible()) {
                m_owner = nullptr;
            }
            break;
        default: break;
        }
        return false;
    }

private:
    // A key typed in the window the manager chose while the owner's keys
    // are on their way back: held, and no shortcut of that window runs on
    // it (Escape would close the flight's window).
    bool holdsKey(const QWidget* receiver, QEvent* event) {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
        if (receiver->window() != m_keysFrom) return false;
        if (type == QEvent::ShortcutOverride) {
            event->accept();   // the key comes as a key press, to be held
            return true;
        }
        m_heldKeys.emplace_back(static_cast<QKeyEvent*>(event->clone()));
        return true;
    }

    // Stops holding keys and gives those held to `window`'s focus widget:
    // the owner once it has the keyboard again, the window they were typed
    // in when it never comes back (nothing typed is lost).
    void endHolding(QWidget* window) {
        m_giveUp.stop();
        m_keysFor = nullptr;
        m_keysFrom = nullptr;
        std::vector<std::unique_ptr<QKeyEvent>> held;
        held.swap(m_heldKeys);
        if (!window) return;
        const QPointer<QWidget> target = window->focusWidget() ? window->focusWidget() : window;
        for (const std::unique_ptr<QKeyEvent>& key : held) {
            if (!target) return;
            QCoreApplication::sendEvent(target, key.get());
        }
    }

    // The keyboard went, just after the close, to another window of the
    // program than the one it came from: the manager's choice, not the
    // user's.
    bool tookTheOwnersKeys(const QWidget* activated) const {
        if (!m_owner || !m_owner->isVisible() || m_owner->isMinimized() || !m_closed.isValid() ||
            m_closed.elapsed() >= kFallbackWindow_ms)
            return false;
        if (m_shownSinceClose.contains(activated)) return false;
        // A modal dialog still running keeps the keys from every window it
        // blocks; the owner gets them only when it is that dialog or stands
        // above it.
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != m_owner && !ownsThroughOwners(modal, m_owner)) return false;
        return true;
    }

    QPointer<QWidget> m_owner;          // the window whose dialog closed last
    QPointer<QWidget> m_closedDialog;   // that dialog
    QSet<const QWidget*> m_shownSinceClose;
    QElapsedTimer m_closed;

    QPointer<QWidget> m_keysFor;    // the owner whose keyboard is on its way back
    QPointer<QWidget> m_keysFrom;   // the window the manager chose instead
    std::vector<std::unique_ptr<QKeyEvent>> m_heldKeys;
    QTimer m_giveUp;                // the owner's keyboard never came back
};

} // namespace

void GiveKeysBackToDialogOwners() {
    static QPointer<DialogOwnerKeys> filter;
    if (filter || !QCoreApplication::instance()) return;
    filter = new DialogOwnerKeys(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}
