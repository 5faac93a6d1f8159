// Every window and dialog of both programs opened at its own size, in the
// states a user meets it in, on a screen of 1024 x 768: each visible
// control's text fits its control at the control's font, and the window fits
// the screen. One table of windows and states; a failure names the window,
// the control and the text that is cut.
//
// The main program's windows open in the started program over a small map
// of two hills with a network of three units and a map picture, so windows
// that draw on a picture or read the network find them.
#include "tests/app/SyntheticWorld.h"
#include "tests/app/TextFit.h"

#include "antenna/frmAntenna.h"
#include "coordinates/frmCoor.h"
#include "coordinates/frmDMS.h"
#include "core/frmAbout.h"
#include "core/frmConversion.h"
#include "core/frmSplash.h"
#include "coverage/frmBestSites.h"
#include "coverage/frmCombine.h"
#include "coverage/frmCoverage.h"
#include "coverage/frmFox.h"
#include "coverage/frmFresnel.h"
#include "coverage/frmInterference.h"
#include "coverage/frmRoute.h"
#include "coverage/RouteCoverage.h"
#include "internet/InternetOptions.h"
#include "internet/frmPreferences.h"
#include "link/frmData.h"
#include "link/frmExport.h"
#include "link/frmLink.h"
#include "link/frmReport.h"
#include "link/frmSunit.h"
#include "live/AprsStations.h"
#include "live/frmAPRS.h"
#include "live/frmDebug.h"
#include "live/frmGPS.h"
#include "mainwindow/frmMenu.h"
#include "mainwindow/frmSaveNet.h"
#include "network/frmCSV.h"
#include "network/frmIcon.h"
#include "network/frmManager.h"
#include "network/frmNet.h"
#include "network/frmNewNet.h"
#include "network/frmUnit.h"
#include "network/frmUnitEx.h"
#include "network/frmUnitTag.h"
#include "pathviewer/frmPath.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PrintPage.h"
#include "overlays/frmCircle.h"
#include "overlays/frmCity.h"
#include "pictures/frmColors.h"
#include "overlays/frmContour.h"
#include "pictures/frmCustom.h"
#include "overlays/frmDrawGrid.h"
#include "overlays/frmFlood.h"
#include "pictures/frmFull.h"
#include "pictures/frmGrid.h"
#include "imagery/frmMerge.h"
#include "overlays/frmObject.h"
#include "pictures/frmPng.h"
#include "pictures/frmPrint.h"
#include "pictures/frmRotate.h"
#include "overlays/frmShadow.h"
#include "overlays/frmStrat.h"
#include "terrain/frmMapPro.h"
#include "views/frm3Dpic.h"
#include "views/frmAnimate.h"
#include "views/frmHaat.h"
#include "views/frmHorizon.h"
#include "views/frmObs.h"
#include "views/frmVisual.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryFile>

#include <functional>
#include <map>

namespace {

using namespace syntheticworld;

// The smallest screen the program is meant for.
constexpr int kScreenWidth_px = 1024;
constexpr int kScreenHeight_px = 768;

class WindowTextFit;
// Opens the window in its state and returns it shown; nullptr fails the row.
using Opener = std::function<QWidget*(WindowTextFit&)>;

struct WindowCase {
    const char* name;
    Opener open;
};
void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

// The offscreen platform's one screen is 800 x 600 unless told otherwise,
// and a window bounds its first size by the screen's: the windows are tried
// on the smallest screen meant instead. The platform reads its screens from
// a file named after its own name ("offscreen:configfile=..."), so the name
// is set here, before the test entry makes the application.
QTemporaryFile& ScreenFile() {
    static QTemporaryFile file(QDir::tempPath() + QStringLiteral("/vlt-screen-XXXXXX.json"));
    return file;
}
const bool kSmallestScreen = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen") return false;
    QTemporaryFile& file = ScreenFile();
    if (!file.open()) return false;
    const QJsonObject screen{{QStringLiteral("name"), QStringLiteral("Smallest")},
                             {QStringLiteral("x"), 0},
                             {QStringLiteral("y"), 0},
                             {QStringLiteral("width"), kScreenWidth_px},
                             {QStringLiteral("height"), kScreenHeight_px},
                             {QStringLiteral("logicalDpi"), 96},
                             {QStringLiteral("logicalBaseDpi"), 96},
                             {QStringLiteral("dpr"), 1}};
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"), QJsonArray{screen}}}).toJson());
    file.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file.fileName()));
    return true;
}();

class WindowTextFit : public SyntheticWorld, public ::testing::WithParamInterface<WindowCase> {
public:
    using SyntheticWorld::main;
    using SyntheticWorld::work;

    void SetUp() override {
        SyntheticWorld::SetUp();
        startWorld();
        if (HasFatalFailure()) return;
        picture = newMapPicture();
        ASSERT_NE(picture, nullptr);
        pictures::state().CurrentPicture = picture;
    }
    void TearDown() override {
        pictures::printerService() = savedPrinters;
        for (const QPointer<QWidget>& w : opened)
            if (w) delete w.data();
        opened.clear();
        live::AprsStationTable().clear();
        coverage::routeState() = coverage::RouteState{};
        programrun::flushDeletes();
        SyntheticWorld::TearDown();
    }

    // Shows `w` at its own size, lets its layout settle and keeps it to
    // delete at the end.
    template <class W>
    W* show(W* w) {
        opened.push_back(w);
        w->show();
        QApplication::processEvents();
        return w;
    }

    // A track of `records` points across the map picture, from corner to corner.
    QString writeTrack(int records) const {
        QByteArray text = "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\n"
                          "Reserved 3\r\n0,2,255,drive,0,0,2,8421376\r\n" +
                          QByteArray::number(records) + "\r\n";
        const QImage& image = picture->Picture1->image();
        const float x0 = 10, y0 = float(image.height() - 10), x1 = float(image.width() - 10), y1 = 10;
        for (int i = 0; i < records; ++i) {
            const float f = float(i) / float(records - 1);
            float lon = 0, lat = 0;
            PictureToGeo(*picture, x0 + (x1 - x0) * f, y0 + (y1 - y0) * f, lon, lat);
            text += QByteArray::number(lat, 'f', 6) + "," + QByteArray::number(lon, 'f', 6) + "," +
                    (i == 0 ? "1" : "0") + ",1312.0,40000.0,,\r\n";
        }
        const QString path = work.filePath(QStringLiteral("drive.plt"));
        testsupport::WriteFile(path, text);
        return path;
    }

    // A radio path file of the main program's export for the viewer.
    QString writeRadioPath() const {
        QByteArray out = "Velatra for Linux\r\nStart\r\nRepeater A\r\n20.000\r\nMobile\r\n2.000\r\n0.300000\r\n1.333\r\n";
        for (int i = 0; i <= 40; ++i)
            out += QByteArray::number(i * 0.5, 'f', 3) + "\t" + QByteArray::number(300 + 5 * i, 'f', 1) +
                   "\t 2 \t 15 \t080.0\r\n";
        const QString path = work.filePath(QStringLiteral("path.txt"));
        testsupport::WriteFile(path, out);
        return path;
    }

    // One printer that writes a PDF file into the work folder (the print
    // dialog closes at once on a system without printers).
    void usePdfPrinter() {
        pictures::PrinterService& s = pictures::printerService();
        s.printerNames = [] { return QStringList{QStringLiteral("PDF")}; };
        s.defaultPrinterName = [] { return QStringLiteral("PDF"); };
        s.openPrinter = [this](const QString&) {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(work.filePath(QStringLiteral("page.pdf")));
            return printer;
        };
        pictures::SetCurrentPrinterName(QStringLiteral("PDF"));
    }

    frmPic* picture = nullptr;
    pictures::PrinterService savedPrinters = pictures::printerService();
    std::vector<QPointer<QWidget>> opened;
};

// ---------------------------------------------------------------- windows

QWidget* RouteWithResults(WindowTextFit& t) {
    auto* d = t.show(new coverage::frmRoute(t.main));
    d->Text1->setText(t.writeTrack(40));
    d->Text2->setText(QStringLiteral("200"));
    d->ProcessJob(QString());
    EXPECT_TRUE(d->resultsShown()) << "the route window shows no results";
    QApplication::processEvents();
    return d;
}

// The azimuth and elevation boxes a directional antenna pattern shows.
void ShowDirectionalBoxes(std::initializer_list<QWidget*> boxes) {
    for (QWidget* w : boxes) w->show();
    QApplication::processEvents();
}

QWidget* PolarCoverageDirectional(WindowTextFit& t) {
    auto* d = t.show(new frmCoverage(t.main));
    ShowDirectionalBoxes({d->LabelAzimuth, d->Text4, d->LabelElevation, d->Text9});
    return d;
}

QWidget* RouteDirectional(WindowTextFit& t) {
    auto* d = t.show(new coverage::frmRoute(t.main));
    ShowDirectionalBoxes({d->LabelAzimuth, d->Text4, d->LabelElevation, d->Text3});
    return d;
}

// A station whose text has no spaces (a long raw packet) chosen in the list.
QWidget* AprsWithLongStation(WindowTextFit& t) {
    live::AprsStation station;
    station.call = QStringLiteral("N0CALL-9");
    station.text = QStringLiteral("N0CALL-9>APRS,WIDE1-1,WIDE2-1,qAR,RELAY:") + QString(400, u'x');
    live::AprsStationTable().push_back(station);
    auto* d = t.show(new live::frmAPRS(t.main));
    d->update();
    if (d->List1->count() > 0) {
        d->List1->setCurrentRow(0);
        emit d->List1->itemClicked(d->List1->item(0));
    }
    QApplication::processEvents();
    return d;
}

QWidget* DataOptionsAfterLandCover(WindowTextFit& t) {
    auto* d = t.show(new radiolink::frmData(t.main));
    d->Command5[1]->click();   // Land cover
    QApplication::processEvents();
    d->Command5[0]->click();   // back to Elevation data
    QApplication::processEvents();
    return d;
}

QWidget* DataOptionsLandCover(WindowTextFit& t) {
    auto* d = t.show(new radiolink::frmData(t.main));
    d->Command5[1]->click();
    QApplication::processEvents();
    return d;
}

Opener InternetOptionsPage(int page) {
    return [page](WindowTextFit& t) -> QWidget* {
        auto* d = t.show(new internet::frmPreferences(t.main));
        d->List1->setCurrentRow(page);   // as a click in the list of pages
        QApplication::processEvents();
        return d;
    };
}

QWidget* PathViewer(WindowTextFit& t, bool loaded) {
    auto* w = t.show(new frmPath);
    if (loaded) w->LoadRadioPathFile(t.writeRadioPath());
    QApplication::processEvents();
    return w;
}

mainwindow::ToolbarFlags& toolbarFlags() {
    static mainwindow::ToolbarFlags flags{};
    return flags;
}

const WindowCase kWindows[] = {
    {"MainWindow", [](WindowTextFit& t) -> QWidget* { return t.main; }},
    {"MapPicture", [](WindowTextFit& t) -> QWidget* { return t.picture; }},
    // core
    {"About", [](WindowTextFit& t) -> QWidget* { return t.show(new frmAbout(t.main)); }},
    {"Conversion", [](WindowTextFit& t) -> QWidget* { return t.show(new frmConversion(t.main)); }},
    {"Splash", [](WindowTextFit& t) -> QWidget* { return t.show(new frmSplash); }},
    // coordinates
    {"Coordinates", [](WindowTextFit& t) -> QWidget* { return t.show(new frmCoor(t.main)); }},
    {"DegreesMinutesSeconds",
     [](WindowTextFit& t) -> QWidget* {
         static float lon = 7.5f, lat = 45.5f;
         return t.show(new frmDMS(lon, lat, t.main));
     }},
    // internet
    {"InternetProxy", InternetOptionsPage(internet::OptionsPage::Proxy)},
    {"InternetWebUpdate", InternetOptionsPage(internet::OptionsPage::WebUpdate)},
    {"InternetSrtm", InternetOptionsPage(internet::OptionsPage::Srtm)},
    {"InternetLandCover", InternetOptionsPage(internet::OptionsPage::LandCover)},
    {"InternetImagery1", InternetOptionsPage(internet::OptionsPage::FirstImagery + 0)},
    {"InternetImagery2", InternetOptionsPage(internet::OptionsPage::FirstImagery + 1)},
    {"InternetImagery3", InternetOptionsPage(internet::OptionsPage::FirstImagery + 2)},
    {"InternetImagery4", InternetOptionsPage(internet::OptionsPage::FirstImagery + 3)},
    {"InternetImagery5", InternetOptionsPage(internet::OptionsPage::FirstImagery + 4)},
    {"InternetImagery6", InternetOptionsPage(internet::OptionsPage::FirstImagery + 5)},
    {"InternetImagery7", InternetOptionsPage(internet::OptionsPage::FirstImagery + 6)},
    // terrain
    {"MapProperties", [](WindowTextFit& t) -> QWidget* { return t.show(terrain::frmMapPro::instance(t.main)); }},
    // network
    {"NetworkProperties", [](WindowTextFit& t) -> QWidget* { return t.show(new frmNet(t.main)); }},
    {"NewNetwork", [](WindowTextFit& t) -> QWidget* { return t.show(new frmNewNet(t.main)); }},
    {"UnitProperties", [](WindowTextFit& t) -> QWidget* { return t.show(new frmUnit(t.main)); }},
    {"UnitExtra", [](WindowTextFit& t) -> QWidget* { return t.show(new frmUnitEx(t.main)); }},
    {"UnitTag", [](WindowTextFit& t) -> QWidget* { return t.show(new frmUnitTag(t.main)); }},
    {"UnitIcon", [](WindowTextFit& t) -> QWidget* { return t.show(new frmIcon(t.main)); }},
    {"NetworkManager", [](WindowTextFit& t) -> QWidget* { return t.show(new frmManager(t.main)); }},
    {"CsvSeparator", [](WindowTextFit& t) -> QWidget* { return t.show(new frmCSV(t.main)); }},
    // pictures
    {"PictureProperties",
     [](WindowTextFit& t) -> QWidget* { return t.show(new pictures::frmPicPro(t.picture, t.main)); }},
    {"CustomPicture", [](WindowTextFit& t) -> QWidget* { return t.show(new pictures::frmCustom(t.picture, t.main)); }},
    {"Circle", [](WindowTextFit& t) -> QWidget* { return t.show(new pictures::frmCircle(t.main, t.picture)); }},
    {"DrawGrid", [](WindowTextFit& t) -> QWidget* { return t.show(new pictures::frmDrawGrid(t.main, t.picture)); }},
    {"DrawGridUtm",
     [](WindowTextFit& t) -> QWidget* {
         WriteSetting(QStringLiteral("GRDindex"), QStringLiteral("11"));   // UTM, other spacing
         return t.show(new pictures::frmDrawGrid(t.main, t.picture));
     }},
    {"Cities", [](WindowTextFit& t) -> QWidget* { return t.show(new frmCity(t.main)); }},
    {"ColorScales", [](WindowTextFit& t) -> QWidget* { return t.show(new frmColors(t.main)); }},
    {"Contours", [](WindowTextFit& t) -> QWidget* { return t.show(new pictures::frmContour(t.main)); }},
    {"Flood", [](WindowTextFit& t) -> QWidget* { return t.show(new pictures::frmFlood(t.main)); }},
    {"Shadow", [](WindowTextFit& t) -> QWidget* { return t.show(new pictures::frmShadow(t.main)); }},
    {"Strata", [](WindowTextFit& t) -> QWidget* { return t.show(new pictures::frmStrat(t.main)); }},
    {"Rotate", [](WindowTextFit& t) -> QWidget* { return t.show(new pictures::frmRotate(t.main)); }},
    {"KeepQuestion", [](WindowTextFit& t) -> QWidget* { return t.show(new frmKeep(t.main)); }},
    {"SavePicture", [](WindowTextFit& t) -> QWidget* { return t.show(new frmPng(t.main)); }},
    {"Print",
     [](WindowTextFit& t) -> QWidget* {
         t.usePdfPrinter();
         return t.show(new pictures::frmPrint(t.picture, t.main));
     }},
    {"Merge", [](WindowTextFit& t) -> QWidget* { return t.show(new pictures::frmMerge(t.picture, t.main)); }},
    {"ObjectEditor", [](WindowTextFit& t) -> QWidget* { return t.show(new frmObject(t.main)); }},
    {"ElevationGrid", [](WindowTextFit& t) -> QWidget* { return t.show(terrain::frmGrid::instance(t.main)); }},
    {"FullScreen",
     [](WindowTextFit& t) -> QWidget* {
         return t.show(new pictures::frmFull(t.picture->Picture1->image(), t.main));
     }},
    // antenna
    {"AntennaViewer",
     [](WindowTextFit& t) -> QWidget* { return t.show(new coverage::frmAntenna(t.main, coverage::AntennaViewerRequest{})); }},
    // link
    {"RadioLink", [](WindowTextFit& t) -> QWidget* { return t.show(frmLink::instance(t.main)); }},
    {"DataOptions", [](WindowTextFit& t) -> QWidget* { return t.show(new radiolink::frmData(t.main)); }},
    {"DataOptionsLandCover", DataOptionsLandCover},
    {"DataOptionsAfterLandCover", DataOptionsAfterLandCover},
    {"ExportProfile", [](WindowTextFit& t) -> QWidget* { return t.show(new frmExport(t.main, 101)); }},
    {"NetworkReport", [](WindowTextFit& t) -> QWidget* { return t.show(new frmReport(t.main)); }},
    {"SUnits", [](WindowTextFit& t) -> QWidget* { return t.show(new frmSunit(t.main)); }},
    // coverage
    {"PolarCoverage", [](WindowTextFit& t) -> QWidget* { return t.show(new frmCoverage(t.main)); }},
    {"PolarCoverageDirectional", PolarCoverageDirectional},
    {"CombinedCoverage", [](WindowTextFit& t) -> QWidget* { return t.show(new coverage::frmCombine(t.main)); }},
    {"BestSites", [](WindowTextFit& t) -> QWidget* { return t.show(new coverage::frmBestSites(t.main)); }},
    {"FresnelCoverage", [](WindowTextFit& t) -> QWidget* { return t.show(new coverage::frmFresnel(t.main)); }},
    {"Interference", [](WindowTextFit& t) -> QWidget* { return t.show(new coverage::frmInterference(t.main)); }},
    {"FoxHunt", [](WindowTextFit& t) -> QWidget* { return t.show(new coverage::frmFox(t.main)); }},
    {"Route", [](WindowTextFit& t) -> QWidget* { return t.show(new coverage::frmRoute(t.main)); }},
    {"RouteDirectional", RouteDirectional},
    {"RouteWithResults", RouteWithResults},
    // views
    {"View3D", [](WindowTextFit& t) -> QWidget* { return t.show(new frm3Dpic(nullptr, t.main)); }},
    {"Animation", [](WindowTextFit& t) -> QWidget* { return t.show(frmAnimate::instance(t.main)); }},
    {"Haat", [](WindowTextFit& t) -> QWidget* { return t.show(new frmHaat(t.main)); }},
    {"HorizonPlot", [](WindowTextFit& t) -> QWidget* { return t.show(new frmHorizon(t.main)); }},
    {"ObservationOptions", [](WindowTextFit& t) -> QWidget* { return t.show(new frmObs(t.main)); }},
    {"VisualHorizon", [](WindowTextFit& t) -> QWidget* { return t.show(new frmVisual(t.main)); }},
    // live
    {"Aprs", [](WindowTextFit& t) -> QWidget* { return t.show(new live::frmAPRS(t.main)); }},
    {"AprsWithLongStation", AprsWithLongStation},
    {"Gps", [](WindowTextFit& t) -> QWidget* { return t.show(new live::frmGPS(t.main)); }},
    {"LiveDebug", [](WindowTextFit& t) -> QWidget* { return t.show(new live::frmDebug(3, t.main)); }},
    // mainwindow
    {"ToolbarChooser",
     [](WindowTextFit& t) -> QWidget* {
         return t.show(new mainwindow::frmMenu(toolbarFlags(), QStringLiteral("Toolbar"), t.main));
     }},
    {"SaveNetwork", [](WindowTextFit& t) -> QWidget* { return t.show(new frmSaveNet(t.main)); }},
    // the radio path viewer
    {"PathViewer", [](WindowTextFit& t) { return PathViewer(t, false); }},
    {"PathViewerWithPath", [](WindowTextFit& t) { return PathViewer(t, true); }},
};

TEST_P(WindowTextFit, EveryTextFitsAndTheWindowFitsTheScreen) {
    const WindowCase& c = GetParam();
    QWidget* window = c.open(*this);
    ASSERT_NE(window, nullptr) << c.name << " did not open";
    QApplication::processEvents();
    ASSERT_TRUE(window->isVisible()) << c.name << " is not shown";
    if (kSmallestScreen) {
        const QSize screen = window->screen()->geometry().size();
        EXPECT_EQ(screen, QSize(kScreenWidth_px, kScreenHeight_px)) << "the screen the windows are tried on";
    }

    const auto check = [&](const std::string& state) {
        for (const textfit::Cut& cut : textfit::CutTexts(window))
            ADD_FAILURE() << c.name << state << ": " << cut.control.toStdString() << " \"" << cut.text.toStdString()
                          << "\" " << cut.why.toStdString();
        const QSize size = window->isWindow() ? window->frameGeometry().size() : window->size();
        EXPECT_LE(size.width(), kScreenWidth_px) << c.name << state << " is " << size.width() << " px wide";
        EXPECT_LE(size.height(), kScreenHeight_px) << c.name << state << " is " << size.height() << " px high";
    };
    check(std::string());
    // Every other page of a window that shows one page at a time.
    for (QStackedWidget* pages : window->findChildren<QStackedWidget*>()) {
        if (!pages->isVisible()) continue;
        const int shown = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            if (i == shown) continue;
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            check(" (page " + std::to_string(i) + " of " + textfit::ControlName(pages).toStdString() + ")");
        }
        pages->setCurrentIndex(shown);
        QApplication::processEvents();
    }
    textfit::SaveScreenshot(window, QString::fromLatin1(c.name));
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowTextFit, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The measure itself, on a window made to fail it in known ways: it must
// find each cut, and let be what fits and the elided label with its tool-tip.
TEST(TextFitMeasure, FindsEachCutTextAndLetsTheRestBe) {
    QWidget window;
    window.resize(400, 300);
    const auto place = [&window](QWidget* w, const char* name, QRect r) {
        w->setParent(&window);
        w->setObjectName(QLatin1String(name));
        w->setGeometry(r);
        return w;
    };
    place(new QLabel(QStringLiteral("A caption far too long")), "narrowLabel", {10, 10, 40, 20});
    place(new QLabel(QStringLiteral("Fits")), "wideLabel", {10, 40, 200, 20});
    auto* elided = new QLabel(QStringLiteral("Short") + QChar(0x2026));
    elided->setToolTip(QStringLiteral("Short text that did not fit"));
    place(elided, "elidedLabel", {10, 70, 40, 20});
    place(new QLineEdit(QStringLiteral("text")), "flatEdit", {10, 100, 200, 8});
    place(new QPushButton(QStringLiteral("Under")), "under", {10, 130, 100, 30});
    place(new QPushButton(QStringLiteral("Over")), "over", {60, 130, 100, 30});
    place(new QCheckBox(QStringLiteral("A check box caption")), "narrowCheck", {10, 170, 60, 24});
    place(new QPushButton(QStringLiteral("Outside")), "outside", {350, 270, 100, 30});
    window.show();
    QApplication::processEvents();

    std::map<std::string, std::string> found;
    std::string all;
    for (const textfit::Cut& cut : textfit::CutTexts(&window)) {
        found[cut.control.toStdString()] += cut.why.toStdString();
        all += cut.control.toStdString() + ": " + cut.why.toStdString() + "\n";
    }
    SCOPED_TRACE(all);
    EXPECT_EQ(found.count("narrowLabel"), 1u);
    EXPECT_EQ(found.count("flatEdit"), 1u);
    EXPECT_EQ(found.count("narrowCheck"), 1u);
    EXPECT_EQ(found.count("outside"), 1u);
    EXPECT_EQ(found.count("under") + found.count("over"), 1u) << "one overlap, told once";
    EXPECT_EQ(found.count("wideLabel"), 0u);
    EXPECT_EQ(found.count("elidedLabel"), 0u);
}

} // namespace
