#include "pictures/PrintPage.h"

#include "platform/PrintQueue.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>

namespace pictures {
namespace {

// The height of the caption text on the printer: all its lines in the
// printer's font.
double captionHeightOn(QPrinter& printer, const QString& caption) {
    if (caption.isEmpty()) return 0;
    const QFontMetricsF metrics(QFont(), &printer);
    return metrics.lineSpacing() * double(caption.split(QStringLiteral("\r\n")).size());
}

QSizeF pageSizeOf(const QPrinter& printer) { return QSizeF(printer.width(), printer.height()); }

std::optional<QString>& currentPrinter() {
    static std::optional<QString> name;
    return name;
}

// The page files of the system's printers that are not handed over yet:
// finishSystemJob sends only these, never a file a test printer writes.
QSet<QString>& pendingPageFiles() {
    static QSet<QString> files;
    return files;
}

// A system printer drawing into a PDF file of its own, with the printer's
// page layout and resolution.
std::unique_ptr<QPrinter> openSystemPrinter(const QString& name) {
    // The page goes to the queue as a PDF file, so a queue Qt cannot describe
    // (it may read the print system's list at other times than the dialog)
    // still prints, on the locale's default paper; the hand-over says
    // whether the queue exists.
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    auto printer = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                 : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (info.isNull()) printer->setOutputFormat(QPrinter::PdfFormat);
    if (!printer->isValid()) return nullptr;
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/vlt-print-XXXXXX.pdf"));
    file.setAutoRemove(false);
    if (!file.open()) return nullptr;
    const QString path = file.fileName();
    file.close();
    // Switching to a PDF file keeps only what was set by hand: the page
    // layout and resolution the printer gave are set again.
    const QPageLayout layout = printer->pageLayout();
    const int resolution_dpi = printer->resolution();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageLayout(layout);
    printer->setResolution(resolution_dpi);
    pendingPageFiles().insert(path);
    return printer;
}

PrintHandOver finishSystemJob(const QString& name, QPrinter& printer, bool printed) {
    const QString path = printer.outputFileName();
    if (!pendingPageFiles().remove(path)) return {};
    PrintHandOver out;
    if (printed) {
        const platform::PrintSubmission job = platform::SubmitPrintFile(name, path, printer.docName());
        out.failure = job.failure;
        if (job.jobId > 0)
            out.follow = [job, name](std::function<void(const platform::PrintJobEnd&)> done) {
                platform::FollowPrintJob(job, name, printerService().jobFollowing, std::move(done));
            };
    }
    // The queue keeps its own copy of a job it took.
    QFile::remove(path);
    return out;
}

QStringList systemPrinterNames() { return platform::PrintQueueNames(); }

QString systemPrintServerProblem() {
    QString problem;
    platform::PrintQueueNames(nullptr, &problem);
    return problem;
}

QString systemDefaultPrinterName() {
    QString name;
    platform::PrintQueueNames(&name);
    return name;
}

} // namespace

PicturePlacement PlacePicture(const QSizeF& pageSize, double captionHeight, double aspect) {
    PicturePlacement p;
    p.height = pageSize.height() - captionHeight;
    p.width = p.height * aspect;
    if (p.width > pageSize.width() && aspect > 0) {
        p.width = pageSize.width();
        p.height = p.width / aspect;
    }
    p.captionTop = std::min(p.height, pageSize.height() - captionHeight);
    return p;
}

QString CaptionText(bool line1On, const QString& line1, bool line2On, const QString& line2) {
    QString text;
    if (line1On) text = line1;
    if (line2On) text += QStringLiteral("\r\n") + line2;
    return text;
}

PrintOutcome PrintPicture(QPrinter& printer, const QImage& image, double aspect, const QString& caption) {
    PrintOutcome out;
    printer.setPageOrientation(QPageLayout::Portrait);
    double th = captionHeightOn(printer, caption);
    const QSizeF portrait = pageSizeOf(printer);
    if (portrait.height() - th <= 0 || portrait.width() <= 0) {
        out.failure = QStringLiteral("the page has no room for the picture");
        return out;
    }
    const double pageRatio = portrait.width() / (portrait.height() - th);
    if (aspect > pageRatio) {
        printer.setPageOrientation(QPageLayout::Landscape);
        th = captionHeightOn(printer, caption);
        out.landscape = true;
    }
    const QSizeF page = pageSizeOf(printer);
    out.placement = PlacePicture(page, th, aspect);
    QPainter painter;
    if (!painter.begin(&printer)) {
        out.failure = QStringLiteral("the page could not be started");
        return out;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, out.placement.width, out.placement.height), image);
    if (!caption.isEmpty()) {
        painter.setFont(QFont(QFont(), &printer));
        const QFontMetricsF metrics(painter.font(), &printer);
        double y = out.placement.captionTop;
        for (const QString& line : caption.split(QStringLiteral("\r\n"))) {
            painter.drawText(QPointF(0, y + metrics.ascent()), line);
            y += metrics.lineSpacing();
        }
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        out.failure = QStringLiteral("the print job failed");
    return out;
}

PrinterService& printerService() {
    static PrinterService service{
        systemPrinterNames,
        systemPrintServerProblem,
        systemDefaultPrinterName,
        openSystemPrinter,
        finishSystemJob,
        platform::PrintJobFollowing{},
    };
    return service;
}

QString CurrentPrinterName() {
    if (!currentPrinter()) {
        const PrinterService& s = printerService();
        return s.defaultPrinterName ? s.defaultPrinterName() : QString();
    }
    return *currentPrinter();
}

void SetCurrentPrinterName(const QString& name) { currentPrinter() = name; }

} // namespace pictures
