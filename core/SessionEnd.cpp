#include "core/SessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's ends: the handler writes, the event loop reads.
int g_signalPipe[2] = {-1, -1};

// Runs in the signal's context: only what is safe there.
void noteEndSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a byte that will be read: nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void AnswerSessionSaveRequests(std::function<bool(bool mayAsk)> save) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || !save) return;
    QObject::connect(app, &QGuiApplication::commitDataRequest, app, [save = std::move(save)](QSessionManager& manager) {
        // allowsInteraction both asks and, when granted, holds the session
        // until release: the manager waits for the user's answers.
        const bool mayAsk = manager.allowsInteraction();
        const bool cancel = save(mayAsk);
        if (mayAsk) {
            if (cancel) manager.cancel();
            manager.release();
        }
    });
}

void EndOnTerminationSignals(std::function<void(int signal)> end) {
    if (g_signalPipe[0] >= 0 || !QCoreApplication::instance() || !end) return;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_signalPipe[0] = g_signalPipe[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, end = std::move(end)] {
        unsigned char byte = 0;
        int signal = 0;
        // Every byte waiting is read; the first signal decides.
        while (::read(g_signalPipe[0], &byte, 1) == 1)
            if (signal == 0) signal = byte;
        if (signal == 0) return;
        // Heard once: the end runs its course, later signals are dropped.
        notifier->setEnabled(false);
        end(signal);
    });
    struct sigaction action = {};
    action.sa_handler = noteEndSignal;
    sigemptyset(&action.sa_mask);
    // A system call the signal broke goes on: the program's own loops and
    // file writes never see EINTR from it.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP}) {
        // A signal the program was started to ignore (SIGHUP under nohup)
        // stays ignored.
        struct sigaction before = {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}
