#pragma once
// Drives modal dialogs in tests: the action runs on the dialog of type T as
// soon as it is the active modal window. A dialog of another type, or none
// within the time limit, fails the test and is closed so the test goes on.
// For a command that should open no window, or one of a known name,
// CloseEveryModal closes whatever comes up and keeps its name.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace testsupport {

// How long a test waits for a dialog it expects: only a fault takes this
// long, however loaded the machine (a dialog that comes after a deadline
// would wait unanswered for ever).
constexpr int kModalDeadline_ms = 60000;

template <class T>
void WhenModal(std::function<void(T*)> action, int timeout_ms = kModalDeadline_ms) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    const QDeadlineTimer deadline(timeout_ms);
    // After the deadline, the expected dialog is still closed if it comes
    // late, so that the failed test ends instead of hanging.
    const QDeadlineTimer lateDeadline(qint64(timeout_ms) + kModalDeadline_ms);
    auto failed = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, lateDeadline, failed, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (T* dialog = qobject_cast<T*>(modal)) {
            timer->stop();
            timer->deleteLater();
            if (*failed) static_cast<QDialog*>(dialog)->reject();
            else action(dialog);
        } else if (*failed) {
            if (lateDeadline.hasExpired()) {
                timer->stop();
                timer->deleteLater();
            }
        } else if (deadline.hasExpired()) {
            *failed = true;
            ADD_FAILURE() << "expected dialog " << T::staticMetaObject.className() << " did not appear";
            if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
        }
    });
    timer->start();
}

// While alive, closes every modal window that comes up (it looks every
// 20 ms, so a modal loop started meanwhile ends) and keeps the object names
// of those it closed.
class CloseEveryModal {
public:
    CloseEveryModal() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                m_opened << modal->objectName();
                modal->close();
            }
        });
        m_timer.start(20);
    }
    CloseEveryModal(const CloseEveryModal&) = delete;
    CloseEveryModal& operator=(const CloseEveryModal&) = delete;

    const QStringList& opened() const { return m_opened; }

private:
    QTimer m_timer;
    QStringList m_opened;
};

// Runs the action and closes whatever modal window it opens; the names of
// the windows it opened.
inline QStringList ModalWindowsOpenedBy(const std::function<void()>& action) {
    CloseEveryModal closer;
    action();
    return closer.opened();
}

} // namespace testsupport
