#pragma once
// Handing a finished print file to the system's print queue and hearing
// whether the queue took it.
//
// Qt prints to the system's printers through the same print system, but it
// drops the answer: a queue that rejects jobs, a stopped queue or a server
// that cannot be reached all looked like a printed page. The program
// therefore prints its page into a PDF file and hands that file over here,
// where each of those answers comes back as a reason.
#include <QString>

namespace platform {

// Sends the file at `path` to the print queue `queue` ("name" or
// "name/instance") as one job titled `title`. "" when the queue took the
// job; else why not, in the print system's words where it gives them: the
// queue does not accept jobs, it is stopped, it is unknown, the server
// cannot be reached, or the job was refused or aborted at once.
QString SubmitPrintFile(const QString& queue, const QString& path, const QString& title);

} // namespace platform
