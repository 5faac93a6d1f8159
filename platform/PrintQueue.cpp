/*
 * Lists the queues of the CUPS print server, hands a file to one of them and follows the job until
 * it is printed, fails or a time limit runs out. SubmitPrintFile() records in its result the
 * server it used; FollowPrintJob() starts a JobFollower, whose worker thread asks that server
 * through ReadPrintJobState() again and again, and the outcome comes back through the event loop
 * of the thread that started it. Listing and each job question open a connection of their own,
 * while submitting uses the CUPS library's connection for the calling thread. Failures are worded
 * from CUPS's last error, the server's message and its state keywords.
 */
#include "platform/PrintQueue.h"

#include <cups/cups.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QThread>

#include <sys/socket.h>

#include <atomic>
#include <iterator>

namespace platform {

namespace {

// printer-state values (RFC 8011, 5.4.11).
constexpr int kPrinterStopped = 5;
// One question to the server: connecting and answering both stay within
// these, so a following thread notices a stop request soon.
constexpr int kConnect_ms = 3000;
// In seconds, unlike kConnect_ms: httpSetTimeout() takes seconds as a double, httpConnect2() takes
// milliseconds.
constexpr double kAnswer_s = 5.0;

// A null pointer and a text of blanks both come out empty, so callers need only isEmpty() to tell
// that the server said nothing.
QString cupsText(const char* text) { return text ? QString::fromUtf8(text).trimmed() : QString(); }

// The print system's last error, or `fallback` when it says nothing useful.
QString lastError(const QString& fallback) {
    // CUPS keeps the last error per thread and replaces it with each request, so this has to be
    // called on the thread whose request failed, before that thread asks anything else.
    const QString text = cupsText(cupsLastErrorString());
    return text.isEmpty() ? fallback : text;
}

// The queue's name without its instance.
QByteArray queueName(const QString& queue) {
    // "office/draft" gives "office"; a name without a slash stays whole. Printer URIs and the job
    // hand-over take the queue alone, since an instance is only a named set of options on the
    // user's side.
    const qsizetype slash = queue.indexOf(QLatin1Char('/'));
    return (slash < 0 ? queue : queue.left(slash)).toUtf8();
}

// A connection of its own to `server`; nullptr when it cannot be made.
struct HttpCloser {
    // unique_ptr never calls this for a null pointer, so a failed connection needs no check here.
    void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpCloser>;

Connection connectTo(const PrintServer& server) {
    // AF_UNSPEC allows IPv4 and IPv6 alike, and the 1 asks for a blocking connection. The
    // encryption is cast back from the plain int that CurrentPrintServer() stored.
    http_t* http = httpConnect2(server.host.constData(), server.port, nullptr, AF_UNSPEC,
                                http_encryption_t(server.encryption), 1, kConnect_ms, nullptr);
    // With no callback to ask for more time, a server that stays silent this long makes the
    // request fail instead of holding the thread.
    if (http) httpSetTimeout(http, kAnswer_s, nullptr, nullptr);
    return Connection(http);
}

// For responses only: cupsDoRequest() frees the request it is given, so a request held in an Ipp
// would be freed twice.
struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

QString textOf(ipp_t* response, const char* attribute) {
    // IPP_TAG_ZERO matches an attribute of whatever type, so a text sent with or without a
    // language tag is found. A missing attribute gives an empty text.
    ipp_attribute_t* a = ippFindAttribute(response, attribute, IPP_TAG_ZERO);
    return a ? cupsText(ippGetString(a, 0, nullptr)) : QString();
}

int integerOf(ipp_t* response, const char* attribute, int fallback) {
    // `fallback` stands for a missing attribute. Callers pass 0, which is neither a printer state
    // nor a job state in IPP (both begin at 3), so it matches no case they test.
    ipp_attribute_t* a = ippFindAttribute(response, attribute, IPP_TAG_ZERO);
    return a ? ippGetInteger(a, 0) : fallback;
}

// Every keyword of a "...-state-reasons" attribute but "none".
QStringList keywordsOf(ipp_t* response, const char* attribute) {
    QStringList words;
    // A missing attribute leaves `a` null; the loop condition tests it before asking for the
    // count, and the list stays empty.
    ipp_attribute_t* a = ippFindAttribute(response, attribute, IPP_TAG_KEYWORD);
    for (int i = 0; a && i < ippGetCount(a); ++i) {
        const QString word = cupsText(ippGetString(a, i, nullptr));
        if (!word.isEmpty() && word != QLatin1String("none")) words << word;
    }
    return words;
}

// The printer's state, its message and whether it takes jobs, asked on
// `http` (CUPS_HTTP_DEFAULT: the thread's own connection).
struct QueueState {
    // The defaults describe a queue with nothing known against it. Until `answered` is true the
    // other fields say nothing about the real queue, so readers test it first.
    bool answered = false;
    bool accepting = true;
    int state = 0;
    QString message;
    QStringList reasons;
};

QueueState queueState(http_t* http, const QByteArray& name) {
    QueueState q;
    char uri[HTTP_MAX_URI];
    // The host in the URI only names the printer within the request; which server is asked depends
    // on `http`. The coding flag percent-encodes characters of the queue name that a URI cannot
    // hold.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     name.constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"printer-state", "printer-state-message", "printer-state-reasons",
                                         "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)),
                  nullptr, wanted);
    // Takes over `request` and frees it whether or not an answer arrives.
    const Ipp response(cupsDoRequest(http, request, "/"));
    // Codes up to this one are successes, including those where the server ignored or substituted
    // an attribute. Anything above, or no response, returns the untouched defaults with `answered`
    // false.
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING) return q;
    q.answered = true;
    ipp_attribute_t* accepting = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    // A server that leaves the attribute out counts as accepting: only a plain "false" may turn a
    // job away.
    q.accepting = !accepting || ippGetBoolean(accepting, 0);
    q.state = integerOf(response.get(), "printer-state", 0);
    q.message = textOf(response.get(), "printer-state-message");
    q.reasons = keywordsOf(response.get(), "printer-state-reasons");
    return q;
}

// The print system's state keywords (RFC 8011, 5.3.8 job-state-reasons and
// 5.4.12 printer-state-reasons, and those CUPS adds) in words. A printer
// keyword may carry a severity ("media-jam-error"), dropped for the look-up.
QString keywordInWords(const QString& keyword) {
    // Built once, on first use, which C++ guards against several threads arriving together. Worker
    // threads and submitting callers read it afterwards without a lock, so it must stay const.
    static const QHash<QString, QString> words{
        {QStringLiteral("job-canceled-by-user"), QStringLiteral("cancelled by its owner")},
        {QStringLiteral("job-canceled-by-operator"), QStringLiteral("cancelled by an operator")},
        {QStringLiteral("job-canceled-at-device"), QStringLiteral("cancelled at the printer")},
        {QStringLiteral("aborted-by-system"), QStringLiteral("aborted by the print system")},
        {QStringLiteral("processing-to-stop-point"), QStringLiteral("stopped before it was finished")},
        {QStringLiteral("job-completed-with-errors"), QStringLiteral("ended with errors")},
        {QStringLiteral("job-completed-with-warnings"), QStringLiteral("ended with warnings")},
        {QStringLiteral("document-format-error"), QStringLiteral("the page's format could not be printed")},
        {QStringLiteral("unsupported-document-format"), QStringLiteral("the printer does not take the page's format")},
        {QStringLiteral("document-access-error"), QStringLiteral("the page could not be fetched")},
        {QStringLiteral("job-data-insufficient"), QStringLiteral("the job holds too little data")},
        {QStringLiteral("compression-error"), QStringLiteral("the page's compressed data is damaged")},
        {QStringLiteral("submission-interrupted"), QStringLiteral("the hand-over was interrupted")},
        {QStringLiteral("job-hold-until-specified"), QStringLiteral("held until a set time")},
        {QStringLiteral("job-incoming"), QStringLiteral("still arriving")},
        {QStringLiteral("job-queued"), QStringLiteral("waiting in the queue")},
        {QStringLiteral("job-printing"), QStringLiteral("printing")},
        {QStringLiteral("job-transforming"), QStringLiteral("being prepared for the printer")},
        {QStringLiteral("job-interpreting"), QStringLiteral("being prepared for the printer")},
        {QStringLiteral("queued-in-device"), QStringLiteral("waiting in the printer")},
        {QStringLiteral("resources-are-not-ready"), QStringLiteral("the printer is not ready")},
        {QStringLiteral("printer-stopped"), QStringLiteral("the queue is stopped")},
        {QStringLiteral("printer-stopped-partly"), QStringLiteral("the queue is partly stopped")},
        {QStringLiteral("service-off-line"), QStringLiteral("the printer is off line")},
        {QStringLiteral("cups-held-for-authentication"), QStringLiteral("held until the user signs in")},
        {QStringLiteral("job-password-wait"), QStringLiteral("waiting for a password")},
        {QStringLiteral("media-jam"), QStringLiteral("paper jam")},
        {QStringLiteral("media-empty"), QStringLiteral("out of paper")},
        {QStringLiteral("media-needed"), QStringLiteral("paper needed")},
        {QStringLiteral("toner-empty"), QStringLiteral("out of toner")},
        {QStringLiteral("toner-low"), QStringLiteral("toner low")},
        {QStringLiteral("marker-supply-empty"), QStringLiteral("out of ink or toner")},
        {QStringLiteral("marker-supply-low"), QStringLiteral("ink or toner low")},
        {QStringLiteral("cover-open"), QStringLiteral("a cover is open")},
        {QStringLiteral("door-open"), QStringLiteral("a door is open")},
        {QStringLiteral("offline"), QStringLiteral("the printer is off line")},
        {QStringLiteral("paused"), QStringLiteral("the queue is paused")},
        {QStringLiteral("shutdown"), QStringLiteral("the printer is shut down")},
        {QStringLiteral("connecting-to-device"), QStringLiteral("connecting to the printer")},
        {QStringLiteral("spool-area-full"), QStringLiteral("the print server's spool is full")},
        {QStringLiteral("cups-missing-filter"), QStringLiteral("a filter the page needs is missing")},
        {QStringLiteral("other"), QStringLiteral("another fault")},
    };
    QString bare = keyword;
    for (const char* severity : {"-error", "-warning", "-report"})
        if (bare.endsWith(QLatin1String(severity))) bare.chop(qsizetype(qstrlen(severity)));
    const auto found = words.constFind(bare);
    // An unlisted keyword still reads better with blanks between its words.
    return found != words.constEnd() ? *found : QString(bare).replace(QLatin1Char('-'), QLatin1Char(' '));
}

// "reason" or "reason (the print system's message; its keywords in words,
// each followed by the keyword itself)".
QString withDetails(const QString& reason, const QString& message, const QStringList& keywords = {}) {
    // Reason "job 12 was cancelled" with no message and the keyword "job-canceled-by-user" gives
    // "job 12 was cancelled: cancelled by its owner (job-canceled-by-user)". With neither message
    // nor keywords the reason comes back unchanged, without a colon.
    QStringList details;
    if (!message.isEmpty()) details << message;
    for (const QString& keyword : keywords) details << QStringLiteral("%1 (%2)").arg(keywordInWords(keyword), keyword);
    // Both texts go into one arg() call: in chained calls, a "%1" inside the server's message
    // would be taken for a place to fill.
    return details.isEmpty() ? reason : QStringLiteral("%1: %2").arg(reason, details.join(QStringLiteral("; ")));
}

// Why the queue cannot take a job now, "" when it can.
QString queueRefusal(const QueueState& q) {
    if (!q.answered) return QString();   // the hand-over will say what is wrong
    if (!q.accepting) return withDetails(QStringLiteral("the queue does not accept jobs"), q.message);
    // A stopped queue would keep the job without printing it, maybe for
    // days; the user is better told now.
    if (q.state == kPrinterStopped) return withDetails(QStringLiteral("the queue is stopped"), q.message);
    return QString();
}

// Follows one job on a thread of its own; the result goes back to the
// thread that made the follower.
class JobFollower : public QObject {
public:
    JobFollower(const PrintSubmission& job, const QString& queue, const PrintJobFollowing& following,
                std::function<void(const PrintJobEnd&)> done, QObject* owner)
        : QObject(owner), m_done(std::move(done)) {
        // The lambda holds copies of job, queue and following, because the caller's objects may be
        // gone while the thread still runs. It writes m_end without a lock; the owner's thread
        // reads that only after the thread has finished.
        m_thread.reset(QThread::create([this, job, queue, following] { m_end = follow(job, queue, following); }));
        // With `this` as context the lambda runs in the follower's own thread, through its event
        // loop, and not in the worker that emits the signal. Without a running event loop there,
        // the result is never delivered.
        connect(m_thread.get(), &QThread::finished, this, [this] {
            if (m_stop.load()) return;
            // Callback and result move to locals first: `done` may delete the owner and this
            // follower with it, and nothing after the call touches a member. deleteLater() only
            // schedules the deletion, so each follower reports once and then goes.
            const auto done = std::move(m_done);
            const PrintJobEnd end = m_end;
            deleteLater();
            if (done) done(end);
        });
        m_thread->start();
    }
    ~JobFollower() override {
        // Deleting the follower early ends the following without calling `done`; the job itself
        // stays with the print server.
        m_stop.store(true);
        m_thread->requestInterruption();
        // The worker uses this object's members, and a QThread must not be destroyed while
        // running. The wait can last as long as the question now being asked, which is why the
        // connection and answer limits are short.
        m_thread->wait();
    }

private:
    PrintJobEnd follow(const PrintSubmission& job, const QString& queue, const PrintJobFollowing& f) {
        QElapsedTimer clock;
        clock.start();
        PrintJobEnd end;
        int unknown = 0;
        // The state is asked before the time limit is checked, so even a limit of 0 gets one
        // answer, and a job that finishes during the last pause still counts as printed.
        while (!m_stop.load()) {
            const PrintJobState state = ReadPrintJobState(job.server, queue, job.jobId);
            switch (state.stage) {
            case PrintJobStage::Printed:
                end.outcome = PrintJobEnd::Outcome::Printed;
                return end;
            case PrintJobStage::NotPrinted:
                end.outcome = PrintJobEnd::Outcome::NotPrinted;
                end.reason = state.reason;
                return end;
            case PrintJobStage::Unknown:
                // Only unknown answers in a row count, since a Waiting answer sets the count back
                // to 0. With unknownAnswers at 3, two failures, one Waiting and two more failures
                // keep the following alive; a third failure after those ends it.
                if (++unknown >= f.unknownAnswers) {
                    end.outcome = PrintJobEnd::Outcome::NotPrinted;
                    end.reason = state.reason;
                    return end;
                }
                break;
            case PrintJobStage::Waiting:
                unknown = 0;
                break;
            }
            if (clock.elapsed() >= f.bound_ms) {
                end.outcome = PrintJobEnd::Outcome::StillQueued;
                end.reason = QStringLiteral("job %1 is still in the queue").arg(job.jobId);
                return end;
            }
            // Sleeps in slices of 50 ms so that a stop request is noticed quickly. The pause is
            // rounded up to whole slices: a poll_ms of 120 sleeps 150 ms.
            for (int slept = 0; slept < f.poll_ms && !m_stop.load(); slept += 50) QThread::msleep(50);
        }
        // Reached only after a stop request; the finished handler then returns early, so this
        // unfilled result is not reported.
        return end;
    }

    std::function<void(const PrintJobEnd&)> m_done;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    PrintJobEnd m_end;
};

} // namespace

PrintServer CurrentPrintServer() {
    // The host is copied into the QByteArray, so the result keeps naming this server if the CUPS
    // settings change later. CUPS keeps those settings per thread, and a follower's worker relies
    // on this copy to ask the server that holds the job.
    return PrintServer{QByteArray(cupsServer()), ippPort(), int(cupsEncryption())};
}

QString PrintServerName(const PrintServer& server) {
    const QString host = QString::fromUtf8(server.host);
    // A local socket has no port.
    return host.startsWith(QLatin1Char('/')) ? host : QStringLiteral("%1:%2").arg(host, QString::number(server.port));
}

QStringList PrintQueueNames(QString* defaultName, QString* problem) {
    // Both pointers are optional. They are cleared at once so that no text from an earlier call
    // survives; an empty list with an empty problem then means a server without printers.
    if (defaultName) defaultName->clear();
    if (problem) problem->clear();
    const PrintServer server = CurrentPrintServer();
    const Connection http = connectTo(server);
    if (!http) {
        if (problem)
            *problem = QStringLiteral("The print server %1 cannot be reached (%2)")
                           .arg(PrintServerName(server), lastError(QStringLiteral("no connection")));
        return {};
    }
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    // "Not found" is how CUPS answers when it has no printers at all, so that status is not
    // reported as a problem.
    if (count == 0 && problem && cupsLastError() > IPP_STATUS_OK_CONFLICTING && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        *problem = QStringLiteral("The print server %1 does not list its printers (%2)")
                       .arg(PrintServerName(server), lastError(QStringLiteral("no answer")));
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QString name = QString::fromUtf8(dests[i].name);
        // Gives the "queue/instance" form that SubmitPrintFile() and queueName() take apart again.
        if (dests[i].instance) name += QLatin1Char('/') + QString::fromUtf8(dests[i].instance);
        names << name;
        if (dests[i].is_default && defaultName) *defaultName = name;
    }
    cupsFreeDests(count, dests);
    return names;
}

PrintSubmission SubmitPrintFile(const QString& queue, const QString& path, const QString& title) {
    PrintSubmission out;
    // Recorded before the hand-over, so that the result names a server even when the job is
    // refused.
    out.server = CurrentPrintServer();
    const QByteArray name = queueName(queue);
    const qsizetype slash = queue.indexOf(QLatin1Char('/'));
    const QByteArray instance = slash < 0 ? QByteArray() : queue.mid(slash + 1).toUtf8();
    // A queue without an instance passes nullptr, not an empty text, which asks CUPS for the
    // queue's primary entry.
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) {
        out.failure = lastError(QStringLiteral("the print system knows no such queue"));
        return out;
    }
    // The destination only served to show that the queue exists, and it has to be freed here.
    cupsFreeDests(1, dest);
    // A queue that does not answer gives no refusal, so the hand-over is still tried and its error
    // tells what is wrong.
    out.failure = queueRefusal(queueState(CUPS_HTTP_DEFAULT, name));
    if (!out.failure.isEmpty()) return out;

    out.jobId = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), QFile::encodeName(path).constData(),
                               title.toUtf8().constData(), 0, nullptr);
    // CUPS numbers jobs from 1 and returns 0 when it could not create one.
    if (out.jobId == 0) {
        // The queue may have been switched off between the look and the
        // hand-over: its own reason says more than the refusal.
        const QString refused = lastError(QStringLiteral("the queue refused the job"));
        // `refused` has to be read before this request, which replaces the thread's last error.
        const QueueState q = queueState(CUPS_HTTP_DEFAULT, name);
        out.failure = q.message.isEmpty() ? refused : withDetails(refused, q.message);
    }
    return out;
}

PrintJobState ReadPrintJobState(const PrintServer& server, const QString& queue, int jobId) {
    PrintJobState out;
    const Connection http = connectTo(server);
    // Here and after a failed request, only the reason is filled and the stage keeps its initial
    // value.
    if (!http) {
        out.reason = QStringLiteral("the print server %1 cannot be reached").arg(PrintServerName(server));
        return out;
    }
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", server.port, "/jobs/%d",
                     jobId);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message",
                                         "job-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)),
                  nullptr, wanted);
    const Ipp response(cupsDoRequest(http.get(), request, "/"));
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING) {
        // The empty fallback matters: when CUPS has no error text, withDetails() leaves the
        // sentence without a colon and details.
        out.reason = withDetails(QStringLiteral("the print system no longer knows job %1").arg(jobId),
                                 lastError(QString()));
        return out;
    }
    QString message = textOf(response.get(), "job-printer-state-message");
    // The printer's message about the job comes first; the general job message is used only when
    // that one is empty.
    if (message.isEmpty()) message = textOf(response.get(), "job-state-message");
    const QStringList reasons = keywordsOf(response.get(), "job-state-reasons");
    // A response without "job-state" gives 0, which is no job state, and so ends in the default
    // case.
    switch (ipp_jstate_t(integerOf(response.get(), "job-state", 0))) {
    case IPP_JSTATE_COMPLETED:
        out.stage = PrintJobStage::Printed;
        break;
    case IPP_JSTATE_ABORTED:
        out.stage = PrintJobStage::NotPrinted;
        out.reason = withDetails(QStringLiteral("the print system aborted job %1").arg(jobId), message, reasons);
        break;
    case IPP_JSTATE_CANCELED:
        out.stage = PrintJobStage::NotPrinted;
        out.reason = withDetails(QStringLiteral("job %1 was cancelled").arg(jobId), message, reasons);
        break;
    // A stopped job counts as not printed, so a follower ends here instead of waiting for someone
    // to resume it.
    case IPP_JSTATE_STOPPED:
        out.stage = PrintJobStage::NotPrinted;
        out.reason = withDetails(QStringLiteral("job %1 was stopped").arg(jobId), message, reasons);
        break;
    case IPP_JSTATE_PENDING:
    case IPP_JSTATE_HELD:
    case IPP_JSTATE_PROCESSING: {
        out.stage = PrintJobStage::Waiting;
        // A queue that stopped on this job (its backend failed and the queue
        // stops on errors) keeps it without printing until someone restarts
        // the queue.
        const QueueState q = queueState(http.get(), queueName(queue));
        // The job's own state can still say pending or processing here, so only the queue reveals
        // the stop. If the queue does not answer, the job stays Waiting and the next question
        // tries again.
        if (q.answered && q.state == kPrinterStopped) {
            out.stage = PrintJobStage::NotPrinted;
            // The queue's message is preferred, with the job's as a stand-by; the keywords are the
            // printer's, since they explain the stop.
            out.reason = withDetails(QStringLiteral("the queue stopped; job %1 waits in it").arg(jobId),
                                     q.message.isEmpty() ? message : q.message, q.reasons);
        }
        break;
    }
    default:
        out.reason = QStringLiteral("the print system gives no state for job %1").arg(jobId);
        break;
    }
    return out;
}

QObject* FollowPrintJob(const PrintSubmission& job, const QString& queue, const PrintJobFollowing& following,
                        std::function<void(const PrintJobEnd&)> done, QObject* owner) {
    // The parent owns the follower, and Qt requires it to live in the calling thread. The follower
    // deletes itself after reporting, so a caller that keeps the returned pointer must not use it
    // after `done` has run.
    return new JobFollower(job, queue, following, std::move(done), owner ? owner : QCoreApplication::instance());
}

} // namespace platform
