#include "pictures/frmPrint.h"

#include "core/FormTranslation.h"
#include "core/ListItems.h"
#include "core/PathText.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/TextBoxHelpers.h"
#include "core/UserMessages.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/PrintPage.h"
#include "pictures/RasterHelpers.h"
#include "pictures/frmPic.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace pictures {
namespace {

// The dialog's fixed layout, in pixels.
constexpr int kDialogWidth = 330, kDialogHeight = 300;
constexpr int kMargin = 10;
constexpr int kComboTop = 10, kComboHeight = 24;
constexpr int kPreviewDesignHeight = 145;   // a tall picture keeps this height
constexpr int kCheck1Top = 190, kLineStep = 28;
constexpr int kButtonTop = 262, kButtonWidth = 90, kButtonHeight = 26;

const QString kPrintL1 = QStringLiteral("PrintL1");
const QString kPrintL2 = QStringLiteral("PrintL2");
const QString kTicked = QStringLiteral("1");

// The part of a source text after its last "\", "/" or ":".
QString lastPartOf(const QString& text) {
    const qsizetype cut = std::max({text.lastIndexOf(QLatin1Char('\\')), text.lastIndexOf(QLatin1Char('/')),
                                    text.lastIndexOf(QLatin1Char(':'))});
    return text.mid(cut + 1);
}

QString tickValue(const QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

void letPaintsRun() { LetWindowsCatchUp(); }

} // namespace

frmPrint::frmPrint(frmPic* picture, QWidget* owner) : QDialog(owner), m_picture(picture) {
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Printer selection"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kDialogWidth, kDialogHeight);
    setModal(true);

    const int innerWidth = kDialogWidth - 2 * kMargin;
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(kMargin, kComboTop, innerWidth, kComboHeight);
    Picture1 = new PictureBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setBackColor(Qt::white);
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(kMargin, kCheck1Top, 20, 22);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    MarkTextBox(Text1);
    Text1->setGeometry(kMargin + 24, kCheck1Top, innerWidth - 24, 22);
    Check2 = new QCheckBox(this);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setGeometry(kMargin, kCheck1Top + kLineStep, 20, 22);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    MarkTextBox(Text2);   // the second caption line
    Text2->setGeometry(kMargin + 24, kCheck1Top + kLineStep, innerWidth - 24, 22);
    Command1 = new QPushButton(QStringLiteral("Print"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command1->setGeometry(kDialogWidth / 2 - kButtonWidth - 8, kButtonTop, kButtonWidth, kButtonHeight);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(kDialogWidth / 2 + 8, kButtonTop, kButtonWidth, kButtonHeight);
    connect(Command1, &QPushButton::clicked, this, &frmPrint::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    TranslateForm(this);
    const PrinterService& service = printerService();
    const QStringList names = service.printerNames ? service.printerNames() : QStringList();
    for (const QString& name : names) ListAddItem(Combo1, name);
    m_hasPrinters = !names.isEmpty();
    if (!m_hasPrinters) {
        // A server that cannot be reached is not a system without printers.
        const QString why = service.whyNoPrinters ? service.whyNoPrinters() : QString();
        ShowMessage(why.isEmpty() ? QStringLiteral("No printer found") : why + QStringLiteral(": no printer can be chosen"),
                    MsgStyle::Exclamation);
        return;
    }
    const QString current = CurrentPrinterName();
    for (int i = 0; i < Combo1->count(); ++i)
        if (ListGetItem(Combo1, i) == current) Combo1->setCurrentIndex(i);

    if (m_picture && m_picture->Picture1) {
        const PictureBox* box = m_picture->Picture1;
        if (box->ScaleWidth() > 0 && box->ScaleHeight() > 0)
            m_aspect = double(box->ScaleWidth()) / double(box->ScaleHeight());
        Text1->setText(FileNameOf(m_picture->filename));
        Text2->setText(lastPartOf(m_picture->Source));
    }
    Check1->setChecked(ReadSetting(kPrintL1, kTicked) == kTicked);
    Check2->setChecked(ReadSetting(kPrintL2, kTicked) == kTicked);
    sizePreview();
}

void frmPrint::sizePreview() {
    const int comboWidth = Combo1->width();
    const int width = int(std::lround(std::min<double>(comboWidth, (kPreviewDesignHeight - 2) * m_aspect + 2)));
    const int height = int(std::lround((width - 2) / m_aspect)) + 2;
    const int left = Combo1->x() + (comboWidth - width) / 2;
    const int y0 = Combo1->y() + Combo1->height();
    const int top = y0 + (Check1->y() - y0 - height) / 2;
    Picture1->setPictureSize(width, height);
    Picture1->move(left, top);
}

void frmPrint::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_hasPrinters) {
        // Closing from inside the show would leave a modal loop running.
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
        return;
    }
    // Drawn once the dialog's own loop runs: the preview lets paints run,
    // and a close that came in then, before exec had a loop to end, would
    // leave exec waiting on a hidden dialog.
    if (!m_previewDrawn)
        QMetaObject::invokeMethod(
            this, [this] { if (isVisible() && !m_previewDrawn) drawPreview(); }, Qt::QueuedConnection);
}

void frmPrint::drawPreview() {
    m_previewDrawn = true;
    Picture1->draw([](QPainter& p) { p.drawText(QPointF(4, 16), QStringLiteral("Loading picture...")); });
    letPaintsRun();
    if (!isVisible()) return;   // closed meanwhile
    const int w = Picture1->ScaleWidth(), h = Picture1->ScaleHeight();
    QImage framed(w, h, QImage::Format_RGB32);
    framed.fill(Qt::black);   // the 1-pixel border
    Picture1->setPicture(framed);
    if (m_picture && m_picture->Picture1) {
        const PictureBox* source = m_picture->Picture1;
        StretchPicture(source, Picture1, 0, 0, source->ScaleWidth(), source->ScaleHeight(), 1, 1, w - 2, h - 2,
                       RasterOp::SrcCopy);
    }
    Picture1->MakePersistent();
    Picture1->update();
}

void frmPrint::Command1_Click() {
    if (!m_hasPrinters) {
        reject();
        return;
    }
    const QString chosen = ListGetItem(Combo1, Combo1->currentIndex());
    const PrinterService& service = printerService();
    if (service.printerNames && service.printerNames().contains(chosen)) SetCurrentPrinterName(chosen);
    const QString printerName = CurrentPrinterName();
    hide();
    letPaintsRun();
    SetStatusText(QStringLiteral("Printing..."));
    letPaintsRun();
    const QString caption = CaptionText(Check1->isChecked(), Text1->text(), Check2->isChecked(), Text2->text());
    QString failure;
    std::unique_ptr<QPrinter> printer = service.openPrinter ? service.openPrinter(printerName) : nullptr;
    if (!printer) {
        failure = QStringLiteral("the printer cannot be opened");
    } else if (!m_picture || !m_picture->Picture1) {
        failure = QStringLiteral("the picture window has closed");
    } else {
        const PictureBox* box = m_picture->Picture1;
        const QImage image = box->image().copy(0, 0, box->ScaleWidth(), box->ScaleHeight());
        printer->setDocName(FileNameOf(m_picture->filename).isEmpty() ? windowTitle()
                                                                       : FileNameOf(m_picture->filename));
        failure = PrintPicture(*printer, image, m_aspect, caption).failure;
    }
    // The page goes to the print queue, which answers whether it took it.
    PrintHandOver handOver;
    if (printer && service.finishJob) handOver = service.finishJob(printerName, *printer, failure.isEmpty());
    if (failure.isEmpty()) failure = handOver.failure;
    printer.reset();
    letPaintsRun();
    if (!failure.isEmpty()) {
        ReportPrintEnd(printerName, {platform::PrintJobEnd::Outcome::NotPrinted, failure});
    } else if (handOver.follow) {
        // The queue took the job; "Printing..." stays until it is done with
        // it, whatever the windows write meanwhile (the picture window
        // activated as the dialog closes writes its own text).
        HoldStatusText(QStringLiteral("Printing..."));
        handOver.follow([printerName](const platform::PrintJobEnd& end) {
            ReleaseStatusText();
            ReportPrintEnd(printerName, end);
        });
    } else {
        SetStatusText(QStringLiteral("Done"));
    }
    accept();
}

void ReportPrintEnd(const QString& printerName, const platform::PrintJobEnd& end) {
    switch (end.outcome) {
    case platform::PrintJobEnd::Outcome::Printed:
        SetStatusText(QStringLiteral("Done"));
        break;
    case platform::PrintJobEnd::Outcome::NotPrinted:
        SetStatusText(QStringLiteral("Not printed."));
        ShowMessage(QStringLiteral("Printer %1: %2.").arg(printerName, end.reason), MsgStyle::Exclamation);
        break;
    case platform::PrintJobEnd::Outcome::StillQueued:
        // Left to the queue: it may still print, so nothing says "Done".
        SetStatusText(QStringLiteral("Printer %1: %2.").arg(printerName, end.reason));
        break;
    }
}

void frmPrint::done(int result) {
    // Every close stores the caption switches, except the one that closes for
    // want of a printer: the boxes were never filled from the settings then.
    if (m_hasPrinters && !m_settingsWritten) {
        m_settingsWritten = true;
        WriteSetting(kPrintL1, tickValue(Check1));
        WriteSetting(kPrintL2, tickValue(Check2));
    }
    QDialog::done(result);
}

void ShowPrintDialog(QWidget* active, QWidget* owner) {
    frmPic* picture = AsPictureWindow(active);
    if (!picture) return;
    state().CurrentPicture = picture;
    frmPrint dialog(picture, owner);
    dialog.exec();
}

} // namespace pictures
