#pragma once
// Handing a finished print file to the system's print queue, hearing whether
// the queue took it, and following the job until the queue is done with it.
//
// Qt prints to the system's printers through the same print system, but it
// drops the answer: a queue that rejects jobs, a stopped queue or a server
// that cannot be reached all looked like a printed page. The program
// therefore prints its page into a PDF file and hands that file over here,
// where each of those answers comes back as a reason.
//
// A job the queue took can still fail: a backend that cannot write, a
// filter that crashes, a printer that is switched off. The queue says so
// seconds later, so a taken job is followed (FollowPrintJob) until the print
// system reports it finished, one way or the other.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {

// Where the print system answers. The print library keeps its server per
// thread, so the server is read on the thread that submits and handed to
// whatever follows the job.
struct PrintServer {
    QByteArray host;   // a host name or the path of a local socket
    int port = 0;
    int encryption = 0;   // the print library's encryption setting
};
PrintServer CurrentPrintServer();
// "host:port", or the socket's path.
QString PrintServerName(const PrintServer& server);

// The queues the print system lists now, "name" or "name/instance", in its
// order; `defaultName` (when given) receives its default queue. Every call
// asks the server afresh over a connection of its own: a list once empty
// (the server was restarting) is never kept. Empty when the server cannot be
// reached; `problem` (when given) then says so, naming the server ("" when
// the server answered).
QStringList PrintQueueNames(QString* defaultName = nullptr, QString* problem = nullptr);

struct PrintSubmission {
    int jobId = 0;       // 0 when the queue did not take the job
    QString failure;     // why not, "" when it did
    PrintServer server;  // where to follow the job
};

// Sends the file at `path` to the print queue `queue` ("name" or
// "name/instance") as one job titled `title`. The failure is in the print
// system's words where it gives them: the queue does not accept jobs (with
// the reason it was given), it is stopped, it is unknown, the server cannot
// be reached, the job was refused.
PrintSubmission SubmitPrintFile(const QString& queue, const QString& path, const QString& title);

// Where a job stands.
enum class PrintJobStage {
    Waiting,      // pending, held or printing
    Printed,      // completed
    NotPrinted,   // aborted, cancelled, stopped, or stuck in a stopped queue
    Unknown,      // the server did not answer or no longer knows the job
};
struct PrintJobState {
    PrintJobStage stage = PrintJobStage::Unknown;
    QString reason;   // for NotPrinted and Unknown: why, with the print system's own words
};

// One question to the server about job `jobId` of `queue`. Blocks for at
// most a few seconds; any thread.
PrintJobState ReadPrintJobState(const PrintServer& server, const QString& queue, int jobId);

// How a followed job ended.
struct PrintJobEnd {
    enum class Outcome { Printed, NotPrinted, StillQueued } outcome = Outcome::StillQueued;
    QString reason;   // NotPrinted: why; StillQueued: where it stands
};

// Timing of the following. A page for a local queue is done in seconds; a
// printer that warms up or a queue with jobs ahead takes minutes, after
// which the job is left to the queue.
struct PrintJobFollowing {
    int poll_ms = 500;
    int bound_ms = 3 * 60 * 1000;
    // A job the server stopped knowing about is asked after a few more times
    // before it counts as lost (a server busy restarting).
    int unknownAnswers = 6;
};

// Follows the job in the background (a thread of its own asks the server,
// the calling thread never waits) and calls `done` on the calling thread
// once the job ended or the bound passed. The follower belongs to `owner`
// (the application when null): destroying it stops the following without
// calling `done`.
QObject* FollowPrintJob(const PrintSubmission& job, const QString& queue, const PrintJobFollowing& following,
                        std::function<void(const PrintJobEnd&)> done, QObject* owner = nullptr);

} // namespace platform
