#include "platform/PrintQueue.h"

#include <cups/cups.h>

#include <QByteArray>
#include <QFile>

namespace platform {

namespace {

// printer-state values (RFC 8011, 5.4.11).
constexpr const char* kPrinterStopped = "5";

QString cupsText(const char* text) { return text ? QString::fromLocal8Bit(text).trimmed() : QString(); }

// The print system's last error, or `fallback` when it says nothing useful.
QString lastError(const QString& fallback) {
    const QString text = cupsText(cupsLastErrorString());
    return text.isEmpty() ? fallback : text;
}

// "reason" or "reason (the queue's own message)".
QString withStateMessage(const QString& reason, const cups_dest_t* dest) {
    const QString message = cupsText(cupsGetOption("printer-state-message", dest->num_options, dest->options));
    return message.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, message);
}

// Why the queue cannot take a job now, "" when it can.
QString queueRefusal(const cups_dest_t* dest) {
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (accepting && qstrcmp(accepting, "false") == 0)
        return withStateMessage(QStringLiteral("the queue does not accept jobs"), dest);
    // A stopped queue would keep the job without printing it, maybe for
    // days; the user is better told now.
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    if (state && qstrcmp(state, kPrinterStopped) == 0)
        return withStateMessage(QStringLiteral("the queue is stopped"), dest);
    return QString();
}

// Whether the job ended at once without being printed (a filter or the
// backend failed on it before this call returned).
QString jobFailure(const QByteArray& queue, int jobId) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ALL);
    QString failure;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id != jobId) continue;
        if (jobs[i].state == IPP_JSTATE_ABORTED) failure = QStringLiteral("the print system aborted job %1").arg(jobId);
        if (jobs[i].state == IPP_JSTATE_CANCELED) failure = QStringLiteral("job %1 was cancelled").arg(jobId);
        if (jobs[i].state == IPP_JSTATE_STOPPED) failure = QStringLiteral("job %1 was stopped").arg(jobId);
    }
    cupsFreeJobs(count, jobs);
    return failure;
}

} // namespace

QString SubmitPrintFile(const QString& queue, const QString& path, const QString& title) {
    const qsizetype slash = queue.indexOf(QLatin1Char('/'));
    const QByteArray name = (slash < 0 ? queue : queue.left(slash)).toLocal8Bit();
    const QByteArray instance = slash < 0 ? QByteArray() : queue.mid(slash + 1).toLocal8Bit();
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) return lastError(QStringLiteral("the print system knows no such queue"));
    const QString refusal = queueRefusal(dest);
    cupsFreeDests(1, dest);
    if (!refusal.isEmpty()) return refusal;

    const int jobId = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), QFile::encodeName(path).constData(),
                                     title.toUtf8().constData(), 0, nullptr);
    if (jobId == 0) return lastError(QStringLiteral("the queue refused the job"));
    return jobFailure(name, jobId);
}

} // namespace platform
