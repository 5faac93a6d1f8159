#include "core/InFrontAfterRestore.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <vector>

namespace {

// How long after a restore the owner's activation (the window manager
// gives it the keyboard a moment after it is shown again) is answered by
// bringing the windows back in front.
constexpr int kRestoring_ms = 1500;

const QWidget* ownerOf(const QWidget* w) { return w->parentWidget() ? w->parentWidget()->window() : nullptr; }

class FrontKeeper : public QObject {
public:
    explicit FrontKeeper(QObject* parent) : QObject(parent) {
        m_restoring.setSingleShot(true);
        m_restoring.setInterval(kRestoring_ms);
        connect(&m_restoring, &QTimer::timeout, this, [this] { m_restored = nullptr; });
    }

    void add(QWidget* w) {
        forget(w);
        m_windows.emplace_back(w);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            // The window shown last is the one the user watches now.
            if (!event->spontaneous() && isKept(w)) add(w);
            break;
        case QEvent::WindowStateChange:
            if (w->isWindow() && (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) &&
                !w->isMinimized() && ownsAKeptWindow(w)) {
                m_restored = w;
                m_restoring.start();
                bringBack();
                QTimer::singleShot(0, this, [this] { bringBack(); });
            }
            break;
        case QEvent::WindowActivate:
            // The manager gave the restored owner the keyboard after it was
            // brought back: it goes to the window in front again.
            if (m_restored && w == m_restored) bringBack();
            break;
        default: break;
        }
        return false;
    }

private:
    bool isKept(const QWidget* w) const {
        return std::any_of(m_windows.cbegin(), m_windows.cend(), [w](const QPointer<QWidget>& p) { return p == w; });
    }

    bool ownsAKeptWindow(const QWidget* owner) const {
        return std::any_of(m_windows.cbegin(), m_windows.cend(),
                           [owner](const QPointer<QWidget>& p) { return p && p->isVisible() && ownerOf(p) == owner; });
    }

    void forget(const QWidget* w) {
        m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                                       [w](const QPointer<QWidget>& p) { return p.isNull() || p == w; }),
                        m_windows.end());
    }

    // Raises the shown windows of the restored owner, the last shown last,
    // and gives that one the keyboard.
    void bringBack() {
        if (!m_restored || m_restored->isMinimized()) return;
        QWidget* front = nullptr;
        for (const QPointer<QWidget>& p : m_windows) {
            if (!p || !p->isVisible() || p->isMinimized() || ownerOf(p) != m_restored) continue;
            p->raise();
            front = p;
        }
        if (front && QApplication::activeWindow() != front) front->activateWindow();
    }

    std::vector<QPointer<QWidget>> m_windows;   // the last shown last
    QPointer<QWidget> m_restored;                // the owner restored a moment ago
    QTimer m_restoring;
};

FrontKeeper* keeper() {
    static FrontKeeper* k = nullptr;
    if (!k && qApp) {
        k = new FrontKeeper(qApp);
        qApp->installEventFilter(k);
    }
    return k;
}

} // namespace

void KeepInFrontAfterRestore(QWidget* window) {
    if (!window) return;
    if (FrontKeeper* k = keeper()) k->add(window);
}
