#pragma once
// The program's side of waiting for its picture decoder. A picture may take
// the decoder a minute; the program waits in short slices, and once a wait
// has lasted a moment it runs as a long task (BeginTask with "Decoding
// valley.png..."), yielding to the window system at every slice, so that the
// window repaints and Stop ends the decoder. Inside a task already running
// (a merge that decodes its tiles) the wait yields within that task, and
// that task's Stop ends the decoder too; the task's progress figure and bar
// are hidden while the decoder works (how far it has come is not known) and
// shown again after it.
//
// A decoder that answers nothing and uses no processor time for the idle
// limit (30 s unless set) hangs: it is ended and named, as is one that
// takes longer than the time limit.
#include <QElapsedTimer>
#include <QString>

#include <sys/types.h>

namespace pictures {

// The processor time the process has used so far, in clock ticks; -1 when
// it cannot be read (the process is gone).
qint64 ProcessorTicks(pid_t pid);

class DecoderWait {
public:
    // `shownName` is what the status line names; the limits in seconds.
    DecoderWait(const QString& shownName, pid_t decoder, int timeLimit_s, double idleLimit_s);
    // Ends the task the wait began, "Completed." or "Stopped by user.".
    ~DecoderWait();
    DecoderWait(const DecoderWait&) = delete;
    DecoderWait& operator=(const DecoderWait&) = delete;

    // Waits until `socket` is ready for `events` (POLLIN, POLLOUT): "" when
    // it is; otherwise why not, in words for the refusal ("it took longer
    // than 300 seconds"). stopped() tells a Stop of the user's.
    QString until(int socket, short events);
    bool stopped() const { return m_stopped; }
    // The wait ran as a task of its own: its end left a word on the status line.
    bool ranOwnTask() const { return m_ownTask; }
    // The decode failed: a task of the wait's own ends with `why` on the
    // status line, not "Completed.".
    void failedWith(const QString& why) { m_failure = why; }

private:
    bool yieldToWindows();
    void show();
    bool idleTooLong();

    QString m_shownName;
    pid_t m_decoder;
    int m_timeLimit_s;
    double m_idleLimit_s;
    QElapsedTimer m_clock;
    qint64 m_lastTicks = -1;
    qint64 m_quietSince_ms = 0;
    bool m_mainThread = false;
    bool m_shown = false;
    bool m_ownTask = false;
    bool m_insideTask = false;
    QString m_statusBefore;
    int m_percentBefore = 0;   // the task's figure when the wait hid it; 0: none shown
    bool m_stopped = false;
    QString m_failure;
};

} // namespace pictures
