#include "vltdecode/DecoderWait.h"

#include "core/TaskControl.h"
#include "platform/OpenForReading.h"

#include <QCoreApplication>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pictures {

namespace {

// The slice of one look at the decoder: the window system runs between two.
constexpr int kSlice_ms = 50;
// A wait shorter than this shows nothing: most pictures are decoded by then,
// and a task for each would flash the menus and the status line.
constexpr qint64 kShowAfter_ms = 250;

} // namespace

qint64 ProcessorTicks(pid_t pid) {
    // The line of a process is far below this; it ends in a zero for the C
    // string functions below.
    constexpr qint64 kMaxStatLine_bytes = 4096;
    QByteArray line;
    const QString statPath = QStringLiteral("/proc/%1/stat").arg(qint64(pid));
    if (!platform::ReadWholeFile(statPath, kMaxStatLine_bytes, line).isEmpty() || line.isEmpty()) return -1;
    const char* text = line.constData();
    // The name in parentheses may hold blanks and parentheses itself: the
    // fields are counted from the last ")". After it come the state (field
    // 3) and, as fields 14 and 15, the user and system time.
    const char* at = std::strrchr(text, ')');
    if (!at) return -1;
    ++at;
    qint64 ticks = 0;
    for (int field = 3; field <= 15; ++field) {
        while (*at == ' ') ++at;
        if (!*at) return -1;
        char* end = nullptr;
        const long long value = std::strtoll(at, &end, 10);
        if (field >= 14) {
            if (end == at) return -1;
            ticks += value;
        }
        at = end == at ? std::strchr(at, ' ') : end;
        if (!at) return -1;
    }
    return ticks;
}

DecoderWait::DecoderWait(const QString& shownName, pid_t decoder, int timeLimit_s, double idleLimit_s)
    : m_shownName(shownName), m_decoder(decoder), m_timeLimit_s(timeLimit_s), m_idleLimit_s(idleLimit_s) {
    m_clock.start();
    const QCoreApplication* app = QCoreApplication::instance();
    m_mainThread = app && QThread::currentThread() == app->thread();
}

DecoderWait::~DecoderWait() {
    if (m_ownTask) {
        EndTask(m_failure);
    } else if (m_insideTask) {
        // A task whose Stop ended the decoder may end without its own
        // EndTask (one at start-up does): the line says so meanwhile.
        SetStatusText(m_stopped ? TaskStoppedText() : m_statusBefore);
        TaskState& st = taskState();
        if (!m_stopped && m_percentBefore > 0 && TaskGoesOn() && !st.progressVisible) {
            st.progressVisible = true;
            st.percentLastDrawn = m_percentBefore;
            emit TaskNotifier::instance().progressChanged(m_percentBefore);
            emit TaskNotifier::instance().progressLabelChanged(QString::number(m_percentBefore) + QLatin1Char('%'));
        }
    }
}

void DecoderWait::show() {
    m_shown = true;
    const QString text = QStringLiteral("Decoding %1...").arg(m_shownName);
    if (StopAsked()) {
        BeginTask(Task::DecodePicture);
        // How far a decoder has come is not known: no bar and no figure
        // (the bar's hiding keeps its figure).
        SetProgress(0);
        emit TaskNotifier::instance().progressLabelChanged(QString());
        m_ownTask = true;
    } else if (TaskGoesOn()) {
        m_insideTask = true;
        TaskState& st = taskState();
        m_statusBefore = st.StatusText;
        // The task's figure says nothing of how far the decoder has come:
        // it would stand still for as long as the picture takes. Hidden
        // meanwhile, and shown again when the decode is over.
        m_percentBefore = st.progressVisible ? st.percentLastDrawn : 0;
        SetProgress(0);
        emit TaskNotifier::instance().progressLabelChanged(QString());
    } else {
        return;   // a window's own use of the task code: the wait stays quiet
    }
    SetStatusText(text);
}

// Lets the window system run once the wait lasts; false when the user
// stopped the task the wait runs in.
bool DecoderWait::yieldToWindows() {
    if (!m_mainThread) return true;
    if (!m_shown) {
        if (m_clock.elapsed() < kShowAfter_ms) return true;
        show();
    }
    if (!m_ownTask && !m_insideTask) return true;
    if (StopAsked()) return false;
    JobYield(false);
    return TaskGoesOn();
}

bool DecoderWait::idleTooLong() {
    const qint64 now = m_clock.elapsed();
    const qint64 ticks = ProcessorTicks(m_decoder);
    if (ticks != m_lastTicks) {
        m_lastTicks = ticks;
        m_quietSince_ms = now;
        return false;
    }
    return double(now - m_quietSince_ms) >= m_idleLimit_s * 1000;
}

QString DecoderWait::until(int socket, short events) {
    for (;;) {
        const qint64 left = qint64(m_timeLimit_s) * 1000 - m_clock.elapsed();
        if (left <= 0) return QStringLiteral("it took longer than %1 seconds").arg(m_timeLimit_s);
        pollfd p{socket, events, 0};
        const int n = ::poll(&p, 1, int(std::min<qint64>(left, kSlice_ms)));
        if (n > 0) {
            // An answer is a sign of life, whatever the processor time.
            m_quietSince_ms = m_clock.elapsed();
            return {};
        }
        if (n < 0 && errno != EINTR) return QStringLiteral("it cannot be reached");
        if (idleTooLong())
            return QStringLiteral("it answered nothing and used no processor time for %1 seconds").arg(m_idleLimit_s);
        if (!yieldToWindows()) {
            m_stopped = true;
            return TaskStoppedText();
        }
    }
}

} // namespace pictures
