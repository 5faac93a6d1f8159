#pragma once
// One printer, "PDF", that writes a PDF file: the print window closes at
// once on a system without printers. The caller restores the printer
// service it replaced.
#include "pictures/PrintPage.h"

#include <QPrinter>

#include <memory>

inline void UsePdfPrinter(const QString& pdf_path) {
    pictures::PrinterService& service = pictures::printerService();
    service.printerNames = [] { return QStringList{QStringLiteral("PDF")}; };
    service.whyNoPrinters = [] { return QString(); };
    service.defaultPrinterName = [] { return QStringLiteral("PDF"); };
    service.openPrinter = [pdf_path](const QString&) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf_path);
        return printer;
    };
    pictures::SetCurrentPrinterName(QStringLiteral("PDF"));
}
