// The report window offscreen: the net list and quality options, File into
// report.txt opened through the desktop, Print onto a PDF printer read back
// with pdftotext, and the messages of a report that cannot be written or
// printed.
#include "ReportFixture.h"

#include "core/ReadableText.h"
#include "core/TaskControl.h"
#include "link/frmReport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace linktest {
namespace {

// Receives the files the report hands to the desktop's text editor.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

class ReportWindow : public ReportTest {
protected:
    UrlCatcher catcher;
    void SetUp() override {
        ReportTest::SetUp();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        ReportTest::TearDown();
    }

    static QStringList shownText(const frmReport& w) {
        QStringList lines;
        for (const radiolink::ReportLine& line : w.shownReport().lines) lines << line.text();
        return lines;
    }
};

TEST_F(ReportWindow, ShowsTheNetOfTheLinkPairAndFollowsTheChoices) {
    link().linkPair.Net = 2;
    frmReport w;
    EXPECT_EQ(w.windowTitle(), "Performance report");
    ASSERT_EQ(w.Combo1->count(), 2);
    EXPECT_EQ(w.Combo1->itemText(0), "Alpha");
    EXPECT_EQ(w.Combo1->currentIndex(), 1);
    EXPECT_TRUE(w.Option1[1]->isChecked());
    EXPECT_TRUE(w.Command2->isDefault());
    EXPECT_TRUE(shownText(w).contains("Topology Star"));
    // The window leaves out the radio parameters of the printed report.
    EXPECT_FALSE(shownText(w).contains("Vertical polarization"));

    w.Combo1->setCurrentIndex(0);
    EXPECT_EQ(link().linkPair.Net, 1);
    EXPECT_TRUE(shownText(w).contains("Topology Voice"));
    QTest::mouseClick(w.Option1[0], Qt::LeftButton);
    EXPECT_EQ(w.quality(), radiolink::ReportQuality::DirectPaths);
    EXPECT_TRUE(shownText(w).contains(QString(27, ' ') + "Quality = 50 + signal margin in dB"));

    // The cells are drawn in their inks below the controls.
    w.resize(w.size());
    const QImage picture = w.grab().toImage();
    // On screen each ink takes the shade of its hue that reads on the
    // window, so the inks are found by their hue.
    bool green = false, red = false;
    for (int y = w.Frame1->height(); y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            green = green || (c.green() >= 60 && c.red() == 0 && c.blue() == 0);
            red = red || (c.red() >= 60 && c.green() == 0 && c.blue() == 0);
        }
    EXPECT_TRUE(green);
    EXPECT_TRUE(red);
}

TEST_F(ReportWindow, FileWritesReportTxtAndOpensIt) {
    platform::SetProgramFolder(dir.path());
    frmReport w;
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    const QString path = dir.filePath("report.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF\r\n"));
    EXPECT_TRUE(bytes.contains("General information\r\n"));
    EXPECT_TRUE(bytes.contains("Bravo"));
    ASSERT_EQ(catcher.urls.size(), 1u);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), path);
}

TEST_F(ReportWindow, UnwritableReportSaysSoAndOpensNothing) {
    const QString notAFolder = dir.filePath("program");
    testsupport::WriteFile(notAFolder, "");
    platform::SetProgramFolder(notAFolder);
    testsupport::MessageCapture messages;
    frmReport w;
    EXPECT_FALSE(w.writeFile());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains("report.txt")) << messages.messages()[0].text.toStdString();
    EXPECT_TRUE(catcher.urls.empty());
}

TEST_F(ReportWindow, FailingPrinterIsNamed) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString target = dir.filePath("missing/folder/report.pdf");
    printer.setOutputFileName(target);
    testsupport::MessageCapture messages;
    frmReport w;
    EXPECT_FALSE(w.printTo(printer));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(messages.messages()[0].text.contains(target)) << messages.messages()[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

// Tools > Network report: the link matrix of every net is computed, the
// window shows it, and the matrix is freed when the window closes.
TEST_F(ReportWindow, CommandComputesTheMatrixShowsTheWindowAndFreesTheMatrix) {
    // Neither net is shown on the maps (no visible bit): both are computed.
    link().linkMatrix.reset(0, 0);
    QStringList alpha, shown;
    bool taskEnded = false;
    // The computation lets window events through before the window shows:
    // look for the window until it is there.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* w = qobject_cast<frmReport*>(QApplication::activeModalWidget());
        if (!w) return;
        poll.stop();
        taskEnded = StopAsked();
        alpha = shownText(*w);
        w->Combo1->setCurrentIndex(1);
        shown = shownText(*w);
        w->reject();
    });
    poll.start(10);
    testsupport::MessageCapture messages;   // the pattern file yagi.ant is missing
    ShowNetworkReport(nullptr);
    EXPECT_TRUE(taskEnded);
    // Net Alpha on flat ground a few km across: North and South got a
    // quality (whatever its value), shown at column 34 of North's row.
    const qsizetype north = alpha.indexOf(QRegularExpression("North {22}01.*"));
    ASSERT_GE(north, 0) << alpha.join('\n').toStdString();
    EXPECT_TRUE(alpha[north].mid(33, 2).contains(QRegularExpression("^\\d\\d$"))) << alpha[north].toStdString();
    // North and Low of the star net: Low lies off the map, so their pair has
    // no profile and no entry; the rows are there, the cells blank.
    EXPECT_TRUE(shown.contains("Topology Star")) << shown.join('\n').toStdString();
    EXPECT_EQ(link().linkPair.Net, 2);
    EXPECT_EQ(link().linkMatrix.nets(), 0);
    EXPECT_EQ(link().linkMatrix.units(), 0);
}

// A word that pdftotext found on the first page, with its left edge and
// baseline box in points.
struct PdfWord {
    QString text;
    double x = 0;
    double y = 0;
};

QString runTool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << tool.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

std::vector<PdfWord> firstPageWords(const QString& pdf) {
    QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    html = html.left(html.indexOf(QStringLiteral("</page>")));
    std::vector<PdfWord> words;
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.push_back({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

TEST_F(ReportWindow, PrintedReportKeepsItsColumns) {
    REQUIRE_TOOL("pdftotext");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath("report.pdf");
    printer.setOutputFileName(pdf);
    frmReport w;
    ASSERT_TRUE(w.printTo(printer));

    // The text as laid out: the system whose line loss is too wide for its
    // column continues on the next line.
    const QStringList lines =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split('\n');
    SCOPED_TRACE(lines.join('\n').toStdString());
    const auto lineWith = [&lines](const QString& start) -> qsizetype {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].trimmed().startsWith(start)) return i;
        return -1;
    };
    const qsizetype dish = lineWith("Dish link");
    ASSERT_GT(dish, 0);
    EXPECT_EQ(lines[dish].simplified(), "Dish link 10.000W -12.5dB");
    EXPECT_EQ(lines[dish + 1].simplified(), "0.050dB/m -107.0dBm 2.0dBi yagi.ant");
    EXPECT_GT(lineWith("Report generated at "), 0);
    EXPECT_GE(lineWith("Net members:"), 0);

    // The columns, from where the words stand on the page: a word placed at
    // column c starts (c - 1) character widths from the left margin.
    const std::vector<PdfWord> words = firstPageWords(pdf);
    const auto find = [&words](const QString& text, double afterY = -1) -> const PdfWord* {
        for (const PdfWord& word : words)
            if (word.text == text && word.y > afterY) return &word;
        return nullptr;
    };
    // "Net members:" of net Alpha, the first on the page ("Net" alone also
    // begins "Net file" above it).
    const PdfWord* label = find("members:");
    ASSERT_TRUE(label);
    const PdfWord* members = nullptr;
    for (const PdfWord& word : words)
        if (word.text == "Net" && std::abs(word.y - label->y) < 0.5) members = &word;
    const PdfWord* hash = find("#");
    ASSERT_TRUE(members && hash);
    const double left = members->x;
    const double width = (hash->x - left) / (radiolink::kMatrixColumn - 1);
    ASSERT_GT(width, 0);
    const auto columnOf = [&](const PdfWord* word) { return word ? (word->x - left) / width + 1 : -1.0; };
    const auto row = [&](const QString& first, const QString& text) -> const PdfWord* {
        const PdfWord* start = find(first, members->y);
        if (!start) return nullptr;
        for (const PdfWord& word : words)
            if (word.text == text && std::abs(word.y - start->y) < 0.5 && word.x > start->x) return &word;
        return nullptr;
    };
    struct Placed {
        const char* row;
        const char* text;
        double column;
    };
    const Placed placed[] = {
        {"North", "01", 28}, {"North", "50", 34},      {"North", "00", 37},   {"North", "Command", 40},
        {"North", "Handheld", 54}, {"North", "2.0m", 74}, {"South", "50", 31}, {"South", "Subordinate", 40},
        {"Relay", "00", 31}, {"Relay", "Rebroadcast", 40},
    };
    for (const Placed& p : placed)
        EXPECT_NEAR(columnOf(row(p.row, p.text)), p.column, 0.05) << p.row << " " << p.text;
    EXPECT_NEAR(columnOf(find("01", members->y - 1)), 31, 0.05);
    EXPECT_NEAR(columnOf(find("Role:")), 40, 0.05);
    // The supplemental loss of the wide system at column 37 of its own line.
    EXPECT_NEAR(columnOf(find("0.050dB/m")), 37, 0.05);
}

} // namespace
} // namespace linktest

#include "frmReportTest.moc"
