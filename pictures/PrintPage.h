#pragma once
// Printing one picture on one page: the picture at the full usable height of
// the page, the orientation following its shape, and up to two caption lines
// right under it at the left edge.
#include "platform/PrintQueue.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;

namespace pictures {

// Where the picture lands on a page of pageSize (device units, the usable
// area) when its captions take captionHeight below it: full usable height,
// width by the aspect ratio `aspect` (width / height). A picture too wide for
// the page is brought to the page width instead, its height reduced in
// proportion, so that none of it falls off the page.
struct PicturePlacement {
    double width = 0, height = 0;   // of the picture, from the page's top-left corner
    double captionTop = 0;          // where the first caption line starts
};
PicturePlacement PlacePicture(const QSizeF& pageSize, double captionHeight, double aspect);

// The caption text as printed: line 1 when it is switched on, then line 2
// after a line break when it is switched on (line 2 alone prints below an
// empty first line).
QString CaptionText(bool line1On, const QString& line1, bool line2On, const QString& line2);

// What a printing did: landscape or portrait, where the picture went, and
// what failed ("" when the page was printed).
struct PrintOutcome {
    bool landscape = false;
    PicturePlacement placement;
    QString failure;
};

// Prints `image` (shown at the proportions `aspect`) with `caption` under it
// on one page of `printer`: portrait unless the picture is relatively wider
// than the portrait page can take at full height, then landscape.
PrintOutcome PrintPicture(QPrinter& printer, const QImage& image, double aspect, const QString& caption);

// What handing a printed page on said: a failure now, or a job the queue
// took, to be followed until the queue is done with it.
struct PrintHandOver {
    QString failure;   // "" when nothing failed (yet)
    // Set when the queue took a job it has still to print: starts following
    // it in the background and calls `done` on the window thread once it
    // ended (or was left to the queue). Empty: the page is done.
    std::function<void(std::function<void(const platform::PrintJobEnd&)> done)> follow;
};

// The printers of the system, how one is opened for printing, and how a
// finished page reaches it. Tests put printers of their own here (PDF files).
//
// The system's printers print into a PDF file first, which finishJob then
// hands to the print queue: only that way does the program learn whether
// the queue took the job (Qt's own printing to a queue drops the answer),
// and which job to follow.
struct PrinterService {
    // In the order the system lists them, asked afresh on every call.
    std::function<QStringList()> printerNames;
    // Asked when the list is empty: why ("The print server localhost:631
    // cannot be reached (...)"), "" when the system has no printer.
    std::function<QString()> whyNoPrinters;
    std::function<QString()> defaultPrinterName;
    std::function<std::unique_ptr<QPrinter>(const QString& name)> openPrinter;   // nullptr: cannot
    // After the page was drawn on a printer from openPrinter (`printed`
    // false when drawing it failed): sends it on when it was printed, and
    // tidies up either way.
    // Empty: the printer itself was the page's destination.
    std::function<PrintHandOver(const QString& name, QPrinter& printer, bool printed)> finishJob;
    // How long and how often a job the queue took is followed.
    platform::PrintJobFollowing jobFollowing;
};
PrinterService& printerService();

// The printer current for the rest of the run: the system's default until
// the print dialog makes another one current.
QString CurrentPrinterName();
void SetCurrentPrinterName(const QString& name);

} // namespace pictures
