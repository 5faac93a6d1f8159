#include "link/frmReport.h"

#include "antenna/AntennaPattern.h"
#include "core/FormTranslation.h"
#include "core/ListItems.h"
#include "core/ReadableText.h"
#include "core/ScreenUnits.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "link/NetworkLinks.h"
#include "network/NetworkModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace radiolink;

namespace {

// Layout in twips: the window, the frame holding the controls, the controls.
struct TwipRect {
    int left, top, width, height;
};
constexpr int kWindowWidth = 7245;
constexpr int kWindowHeight = 4755;
constexpr TwipRect kFrame1{60, 0, 7095, 1092};
constexpr TwipRect kLabel1{180, 240, 1815, 195};
constexpr TwipRect kCombo1{180, 480, 2715, 315};
constexpr TwipRect kOption0{3000, 240, 2895, 315};
constexpr TwipRect kOption1{3000, 600, 2895, 315};
constexpr TwipRect kCommand1{5940, 240, 1032, 312};
constexpr TwipRect kCommand2{5940, 650, 1032, 312};

constexpr int kPrinterFontSize_pt = 12;
// The window's report font, a little smaller than the printer's so that a
// net of a dozen members fits the window's width.
constexpr int kWindowFontSize_pt = 9;

void place(QWidget* widget, const TwipRect& r, const QWidget* screen) {
    widget->setGeometry(TwipsToPixelsX(r.left, screen), TwipsToPixelsY(r.top, screen),
                        TwipsToPixelsX(r.width, screen), TwipsToPixelsY(r.height, screen));
}

// "Courier New" where it is installed, else the system's fixed-pitch font:
// the columns of the report need every character equally wide.
QFont fixedPitchFont(int size_pt) {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont font(QStringLiteral("Courier New"), size_pt);
    font.setFamilies({QStringLiteral("Courier New"), system.family(), QStringLiteral("monospace")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

// Draws the lines from `top`, one character width per column; calls
// `pageFull` when the next line would pass `bottom` (false stops).
template <class PageFull>
bool drawLines(QPainter& p, const std::vector<ReportLine>& lines, int top, int bottom, bool colour,
               PageFull pageFull, const QColor& screenBackground = QColor()) {
    // Fractional advances: on a printer of 1200 dpi a rounded column width
    // would fall behind the text of a long run by a character.
    const QFontMetricsF metrics(p.font(), p.device());
    const qreal columnWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    qreal y = top;
    for (const ReportLine& line : lines) {
        if (y + metrics.height() > bottom) {
            if (!pageFull()) return false;
            y = 0;
        }
        int column = 0;
        for (const ReportRun& run : line.runs) {
            // On the screen, each ink in the shade that reads on the window's
            // background (a dark palette's grey); on paper, as it is.
            const QColor ink = colour ? ReportInkColour(run.ink) : QColor(Qt::black);
            p.setPen(screenBackground.isValid() ? ReadableOn(ink, screenBackground) : ink);
            // Character by character would be exact on any font; one run at a
            // time is exact on a fixed-pitch font, which this always is.
            p.drawText(QPointF(column * columnWidth, y + metrics.ascent()), run.text);
            column += int(run.text.size());
        }
        y += metrics.height();
    }
    return true;
}

// The hourglass for the time of a report.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString printerName(const QPrinter& printer) {
    if (!printer.outputFileName().isEmpty()) return printer.outputFileName();
    return printer.printerName().isEmpty() ? QStringLiteral("(no printer)") : printer.printerName();
}

} // namespace

namespace {

// The lines of the report in the window's report font, sized to them.
class ReportView : public QWidget {
public:
    explicit ReportView(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("ReportView"));
        setFont(fixedPitchFont(kWindowFontSize_pt));
    }
    void setLines(const std::vector<ReportLine>* lines) {
        m_lines = lines;
        int columns = 0;
        for (const ReportLine& line : *lines) {
            int n = 0;
            for (const ReportRun& run : line.runs) n += int(run.text.size());
            columns = std::max(columns, n);
        }
        const QFontMetricsF metrics(font());
        resize(int(std::ceil(columns * metrics.horizontalAdvance(QLatin1Char('0')))) + 1,
               int(std::ceil(double(lines->size()) * metrics.height())) + 1);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_lines) return;
        QPainter p(this);
        p.setFont(font());
        drawLines(p, *m_lines, 0, height(), true, [] { return false; }, BackgroundBehind(this));
    }

private:
    const std::vector<ReportLine>* m_lines = nullptr;
};

} // namespace

QFont ReportPrinterFont() { return fixedPitchFont(kPrinterFontSize_pt); }

bool PrintNetworkReportLines(const NetworkReport& report, QPrinter& printer, QString* error) {
    QPainter p;
    if (!p.begin(&printer)) {
        if (error) *error = QStringLiteral("the printer %1 could not start the document").arg(printerName(printer));
        return false;
    }
    p.setFont(ReportPrinterFont());
    const int bottom = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    bool newPageFailed = false;
    drawLines(p, report.lines, 0, bottom, false, [&] {
        newPageFailed = !printer.newPage();
        return !newPageFailed;
    });
    // The document is ended in every case, so that a failing printer is not
    // left holding half a job.
    const bool ended = p.end();
    if (newPageFailed || !ended) {
        if (error) *error = QStringLiteral("the printer %1 could not print the document").arg(printerName(printer));
        return false;
    }
    return true;
}

frmReport::frmReport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("Performance report"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixelsX(kWindowWidth, this), TwipsToPixelsY(kWindowHeight, this));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    place(Frame1, kFrame1, this);
    Label1 = new QLabel(QStringLiteral("Net"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, kLabel1, this);
    // 195 twips is a pixel short of a line of the label's font here; the
    // label grows down into the gap above the box.
    Label1->resize(Label1->width(), std::max(Label1->height(), Label1->sizeHint().height()));
    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    place(Combo1, kCombo1, this);
    const QString optionCaptions[] = {QStringLiteral("Direct paths only (dB)"), QStringLiteral("With rebroadcast")};
    const TwipRect optionPlaces[] = {kOption0, kOption1};
    for (int i = 0; i < 2; ++i) {
        Option1[std::size_t(i)] = new QRadioButton(optionCaptions[i], Frame1);
        Option1[std::size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        place(Option1[std::size_t(i)], optionPlaces[i], this);
    }
    Command1 = new QPushButton(QStringLiteral("Print"), Frame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    place(Command1, kCommand1, this);
    Command2 = new QPushButton(QStringLiteral("File"), Frame1);
    Command2->setObjectName(QStringLiteral("Command2"));
    place(Command2, kCommand2, this);
    Command2->setDefault(true);
    // The report starts below the controls, level with the frame's left edge.
    reportArea = new QScrollArea(this);
    reportArea->setObjectName(QStringLiteral("reportArea"));
    reportArea->setFrameShape(QFrame::NoFrame);
    reportArea->setBackgroundRole(QPalette::Window);
    auto* view = new ReportView(reportArea);
    reportView = view;
    reportArea->setWidget(view);
    reportArea->setGeometry(Frame1->x(), Frame1->height(), width() - Frame1->x(), height() - Frame1->height());

    TranslateForm(this);
    Option1[1]->setChecked(true);
    m_quality = ReportQuality::WithRebroadcast;
    const network::NetworkState& s = network::state();
    for (int k = 1; k <= s.nets.count(); ++k) ListAddItem(Combo1, s.nets[k].name.trimmed());

    connect(Combo1, &QComboBox::currentIndexChanged, this, &frmReport::netChosen);
    for (int i = 0; i < 2; ++i)
        connect(Option1[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { qualityChosen(i); });
    connect(Command1, &QPushButton::clicked, this, [this] {
        QPrinter printer(QPrinter::HighResolution);
        printTo(printer);
    });
    connect(Command2, &QPushButton::clicked, this, [this] { writeFile(); });

    const int selection = std::max(0, state().linkPair.Net - 1);
    if (Combo1->currentIndex() == selection)
        netChosen(selection);
    else
        Combo1->setCurrentIndex(selection);
}

void frmReport::netChosen(int index) {
    state().linkPair.Net = std::int16_t(index + 1);
    showNet();
}

void frmReport::qualityChosen(int option) {
    m_quality = option == 0 ? ReportQuality::DirectPaths : ReportQuality::WithRebroadcast;
    showNet();
}

void frmReport::showNet() {
    WaitCursor wait;
    const std::int16_t net = state().linkPair.Net;
    m_shown = BuildNetworkReport({net, net, m_quality, ReportDestination::Window, {}});
    static_cast<ReportView*>(reportView)->setLines(&m_shown.lines);
}

NetworkReport frmReport::wholeReport(ReportDestination destination) const {
    const std::int16_t last = std::int16_t(network::state().nets.count());
    return BuildNetworkReport({1, last, m_quality, destination, {}});
}

bool frmReport::printTo(QPrinter& printer) {
    WaitCursor wait;
    const NetworkReport report = wholeReport(ReportDestination::Printer);
    if (!report.made) return true;
    QString error;
    if (!PrintNetworkReportLines(report, printer, &error)) {
        ShowMessage(QStringLiteral("The network report was not printed: %1.").arg(error));
        return false;
    }
    return true;
}

bool frmReport::writeFile() {
    WaitCursor wait;
    const NetworkReport report = wholeReport(ReportDestination::File);
    if (!report.made) return true;
    const QString path = NetworkReportFilePath();
    QString error;
    if (!WriteNetworkReportFile(report, path, &error)) {
        ShowMessage(QStringLiteral("The network report could not be written to report.txt.\n%1").arg(error));
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowMessage(QStringLiteral("No text editor could open the network report %1.").arg(path));
    return true;
}

void ShowNetworkReport(QWidget* owner) {
    ComputeNetworkLinks(1);
    // A stopped run ended the task already (TaskCode 0); a finished one is
    // ended here before the window shows, so that its commands work.
    const bool finished = TaskGoesOn();
    EndTask();
    ReportPropagationFailure();
    coverage::ReportAntennaPatternProblems();
    if (finished) {
        frmReport window(owner);
        window.exec();
    }
    state().linkMatrix.shrink();
}
