// Printing a picture into PDF files: the page layout checked on the printed
// pages with poppler's pdfinfo and pdftoppm, and the print dialog as a user
// drives it (printer list, caption switches, failures).
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "pictures/PictureBox.h"
#include "pictures/PrintPage.h"
#include "pictures/frmPic.h"
#include "pictures/frmPrint.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>

using namespace pictures;

namespace {

// A printer writing a PDF file, without margins, so that the usable area is
// the whole page.
std::unique_ptr<QPrinter> pdfPrinter(const QString& path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setFullPage(true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    return printer;
}

QImage solid(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(220, 20, 20));
    return image;
}

// The printed page as a picture at 72 dots per inch (one pixel per point).
struct Page {
    QImage image;
    QString info;   // pdfinfo's report
};

Page render(const QString& pdf) {
    Page page;
    QByteArray info;
    EXPECT_EQ(testsupport::RunProgram(QStringLiteral("pdfinfo"), {pdf}, &info), 0);
    page.info = QString::fromUtf8(info);
    const QString base = pdf + QStringLiteral("-page");
    EXPECT_EQ(testsupport::RunProgram(QStringLiteral("pdftoppm"),
                                      {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                       QStringLiteral("-singlefile"), pdf, base}),
              0);
    page.image = QImage(base + QStringLiteral(".png"));
    // With VLT_SCREENSHOT_DIR set the printed pages stay there to be looked at.
    const QString keep = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        page.image.save(QDir(keep).filePath(QFileInfo(pdf).completeBaseName() + QStringLiteral(".png")));
    }
    return page;
}

bool isPictureRed(QRgb p) { return qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80; }
bool isInk(QRgb p) { return qGray(p) < 128 && !isPictureRed(p); }

// The extent of the red picture on the page: its last row and last column
// (counted from 1), measured through its left column and top row.
QSize pictureExtent(const QImage& page) {
    int rows = 0, columns = 0;
    for (int y = 0; y < page.height(); ++y)
        if (isPictureRed(page.pixel(2, y))) rows = y + 1;
    for (int x = 0; x < page.width(); ++x)
        if (isPictureRed(page.pixel(x, 2))) columns = x + 1;
    return {columns, rows};
}

// Rows with caption ink below `fromRow`.
std::pair<int, int> inkRows(const QImage& page, int fromRow) {
    int first = -1, last = -1;
    for (int y = fromRow; y < page.height(); ++y)
        for (int x = 0; x < page.width() / 2; ++x)
            if (isInk(page.pixel(x, y))) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

constexpr int kA4Width_pt = 595, kA4Height_pt = 842;

struct LayoutCase {
    const char* name;
    int w, h;
    bool line1, line2;
    bool landscape;
    int pictureWidth_pt, pictureHeight_pt;   // -1: depends on the caption height
};

TEST(PrintPage, LaysThePictureOutOnThePage) {
    REQUIRE_TOOL(QStringLiteral("pdfinfo"));
    REQUIRE_TOOL(QStringLiteral("pdftoppm"));
    QTemporaryDir dir;
    for (const LayoutCase c : {
             LayoutCase{"tall 1:2, no captions", 100, 200, false, false, false, 421, kA4Height_pt},
             {"square, no captions", 150, 150, false, false, true, kA4Width_pt, kA4Width_pt},
             {"very wide 4:1", 400, 100, false, false, true, kA4Height_pt, 210},
             {"tall 1:2, two captions", 100, 200, true, true, false, -1, -1},
         }) {
        const QString pdf = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_') + ".pdf");
        auto printer = pdfPrinter(pdf);
        const QString caption = CaptionText(c.line1, QStringLiteral("Line one"), c.line2, QStringLiteral("Line two"));
        const PrintOutcome out = PrintPicture(*printer, solid(c.w, c.h), double(c.w) / c.h, caption);
        printer.reset();
        EXPECT_TRUE(out.failure.isEmpty()) << c.name << ": " << qPrintable(out.failure);
        EXPECT_EQ(out.landscape, c.landscape) << c.name;
        const Page page = render(pdf);
        ASSERT_FALSE(page.image.isNull()) << c.name;
        const QSize pageSize = c.landscape ? QSize(kA4Height_pt, kA4Width_pt) : QSize(kA4Width_pt, kA4Height_pt);
        EXPECT_NEAR(page.image.width(), pageSize.width(), 1) << c.name;
        EXPECT_NEAR(page.image.height(), pageSize.height(), 1) << c.name;
        EXPECT_TRUE(page.info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << qPrintable(page.info);
        const QSize extent = pictureExtent(page.image);
        if (c.pictureHeight_pt > 0) {
            EXPECT_NEAR(extent.height(), c.pictureHeight_pt, 2) << c.name;
            EXPECT_NEAR(extent.width(), c.pictureWidth_pt, 2) << c.name;
            EXPECT_EQ(inkRows(page.image, extent.height() + 1).first, -1) << c.name;
        } else {
            // Shortened by the two caption lines, which start right under it.
            EXPECT_LE(extent.height(), kA4Height_pt - 20) << c.name;
            EXPECT_GT(extent.height(), kA4Height_pt - 80) << c.name;
            EXPECT_NEAR(extent.width(), extent.height() / 2.0, 2) << c.name;
            const auto [first, last] = inkRows(page.image, extent.height());
            EXPECT_GE(first, extent.height()) << c.name;
            EXPECT_LT(first, extent.height() + 12) << c.name;
            EXPECT_GT(last - first, 12) << c.name;   // two lines of text
            EXPECT_LE(last, kA4Height_pt) << c.name;
        }
    }
}

TEST(PrintPage, PlacementTable) {
    struct Row {
        double pageW, pageH, th, aspect, w, h, captionTop;
    };
    for (const Row r : {Row{600, 800, 0, 0.5, 400, 800, 800}, {600, 800, 40, 0.5, 380, 760, 760},
                        {800, 600, 0, 4, 800, 200, 200}, {800, 600, 30, 1, 570, 570, 570}}) {
        const PicturePlacement p = PlacePicture(QSizeF(r.pageW, r.pageH), r.th, r.aspect);
        EXPECT_DOUBLE_EQ(p.width, r.w);
        EXPECT_DOUBLE_EQ(p.height, r.h);
        EXPECT_DOUBLE_EQ(p.captionTop, r.captionTop);
    }
    EXPECT_EQ(CaptionText(false, "a", true, "b"), QStringLiteral("\r\nb"));
    EXPECT_EQ(CaptionText(true, "a", false, "b"), QStringLiteral("a"));
    EXPECT_EQ(CaptionText(true, "a", true, "b"), QStringLiteral("a\r\nb"));
}

// Test printers: each name writes <folder>/<name>.pdf; "Broken" cannot be
// opened.
class PrintDialog : public ::testing::Test {
protected:
    void SetUp() override {
        saved = printerService();
        PrinterService& s = printerService();
        s.printerNames = [this] { return names; };
        s.whyNoPrinters = [] { return QString(); };   // the test's own printers, no print server
        s.defaultPrinterName = [] { return QStringLiteral("PDF B"); };
        s.openPrinter = [this](const QString& name) -> std::unique_ptr<QPrinter> {
            if (name == QLatin1String("Broken")) return nullptr;
            return pdfPrinter(dir.filePath(name + QStringLiteral(".pdf")));
        };
        SetCurrentPrinterName(QStringLiteral("PDF B"));
        WriteSetting(QStringLiteral("PrintL1"), QStringLiteral("1"));
        WriteSetting(QStringLiteral("PrintL2"), QStringLiteral("1"));
        window.Picture1->setPictureSize(300, 100);
        window.Picture1->image().fill(qRgb(220, 20, 20));
        window.filename = QStringLiteral("/maps/alps/valley.bmp");
        window.Source = QStringLiteral("C:\\tiles:north sheet");
    }
    void TearDown() override { printerService() = saved; }

    PrinterService saved;
    QTemporaryDir dir;
    QStringList names{QStringLiteral("PDF A"), QStringLiteral("PDF B"), QStringLiteral("Broken")};
    frmPic window;
};

TEST_F(PrintDialog, LoadsPrintersCaptionsAndAPreview) {
    WriteSetting(QStringLiteral("PrintL2"), QStringLiteral("0"));
    frmPrint dialog(&window, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Printer selection"));
    ASSERT_EQ(dialog.Combo1->count(), 3);
    EXPECT_EQ(dialog.Combo1->currentText(), QStringLiteral("PDF B"));
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("valley.bmp"));
    EXPECT_EQ(dialog.Text2->text(), QStringLiteral("north sheet"));
    EXPECT_TRUE(dialog.Check1->isChecked());
    EXPECT_FALSE(dialog.Check2->isChecked());
    // A picture three times as wide as high: the preview takes the list's width.
    EXPECT_EQ(dialog.Picture1->width(), dialog.Combo1->width());
    EXPECT_EQ(dialog.Picture1->height(), int(std::lround((dialog.Combo1->width() - 2) / 3.0)) + 2);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage preview = dialog.Picture1->image();
    EXPECT_EQ(preview.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(preview.pixel(preview.width() / 2, preview.height() / 2), qRgb(220, 20, 20));
    dialog.reject();
}

TEST_F(PrintDialog, UntickingLineOneThenCancelStoresIt) {
    WriteSetting(QStringLiteral("PrintL1"), QStringLiteral("1"));
    frmPrint dialog(&window, nullptr);
    dialog.show();
    dialog.Check1->setChecked(false);
    QTest::mouseClick(dialog.Command2, Qt::LeftButton);
    EXPECT_EQ(ReadSetting(QStringLiteral("PrintL1"), QStringLiteral("x")), QStringLiteral("0"));
    EXPECT_EQ(ReadSetting(QStringLiteral("PrintL2"), QStringLiteral("x")), QStringLiteral("1"));
    // The close box stores too.
    frmPrint again(&window, nullptr);
    again.show();
    again.Check2->setChecked(false);
    again.close();
    EXPECT_EQ(ReadSetting(QStringLiteral("PrintL2"), QStringLiteral("x")), QStringLiteral("0"));
}

TEST_F(PrintDialog, PrintsOnTheChosenPrinterWhichStaysCurrent) {
    REQUIRE_TOOL(QStringLiteral("pdftoppm"));
    REQUIRE_TOOL(QStringLiteral("pdfinfo"));
    frmPrint dialog(&window, nullptr);
    dialog.show();
    dialog.Combo1->setCurrentIndex(0);
    dialog.Command1_Click();
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Done"));
    const Page page = render(dir.filePath(QStringLiteral("PDF A.pdf")));
    EXPECT_GT(page.image.width(), page.image.height());   // 3:1 prints across
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("PDF B.pdf"))));
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("PDF A"));
    frmPrint next(&window, nullptr);
    EXPECT_EQ(next.Combo1->currentText(), QStringLiteral("PDF A"));
}

TEST_F(PrintDialog, AFailingPrinterIsNamedAndNothingSaysDone) {
    testsupport::MessageCapture messages;
    frmPrint dialog(&window, nullptr);
    dialog.show();
    dialog.Combo1->setCurrentIndex(2);
    dialog.Command1_Click();
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Not printed."));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(QStringLiteral("Broken")));
}

// A close that comes while the dialog is being shown (Esc pressed while its
// preview is drawn, or any handler that runs meanwhile) ends its exec.
TEST_F(PrintDialog, ClosedAsItIsShownTheDialogStillReturns) {
    frmPrint dialog(&window, nullptr);
    QTimer closer;   // closes the dialog the first time events run while it stands
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!dialog.isVisible()) return;
        closer.stop();
        dialog.reject();
    });
    bool returned = false;
    QTimer watchdog;   // a hidden dialog whose loop runs on is shown and closed again
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (returned) return;
        ADD_FAILURE() << "the dialog was closed as it was shown and its exec did not return";
        dialog.show();
        dialog.reject();
    });
    closer.start();
    watchdog.start(10000);
    dialog.exec();
    returned = true;
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}

TEST_F(PrintDialog, WithoutPrintersTheUserIsTold) {
    names.clear();
    WriteSetting(QStringLiteral("PrintL1"), QStringLiteral("1"));
    testsupport::MessageCapture messages;
    frmPrint dialog(&window, nullptr);
    EXPECT_FALSE(dialog.hasPrinters());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("No printer found"));
    dialog.Check1->setChecked(false);
    dialog.exec();   // closes by itself
    EXPECT_EQ(ReadSetting(QStringLiteral("PrintL1"), QStringLiteral("x")), QStringLiteral("1"));
}

} // namespace
