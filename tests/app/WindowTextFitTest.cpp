// Every window and dialog of both programs opened at its own size, in the
// states a user meets it in, on a screen of 1024 x 768: each visible
// control's text fits its control at the control's font, and the window fits
// the screen. One table of windows and states; a failure names the window,
// the control and the text that is cut.
//
// The main program's windows open in the started program over a small map
// of two hills with a network of three units and a map picture, so windows
// that draw on a picture or read the network find them.
#include "tests/antenna/AntennaFixture.h"
#include "tests/app/PdfPrinter.h"
#include "tests/app/SmallestScreen.h"
#include "tests/app/SyntheticWorld.h"
#include "tests/app/TextFit.h"

#include "antenna/frmAntenna.h"
#include "coordinates/frmCoor.h"
#include "coordinates/frmDMS.h"
#include "core/CaptionWidth.h"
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
#include "network/NetWindowHooks.h"
#include "network/frmNet.h"
#include "network/frmNewNet.h"
#include "network/frmUnit.h"
#include "network/frmUnitEx.h"
#include "network/frmUnitTag.h"
#include "pathviewer/PictureBox.h"
#include "pathviewer/frmPath.h"
#include "pictures/KeepPicture.h"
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
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QTest>

#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace {

using namespace syntheticworld;
using smallestscreen::kScreenHeight_px;
using smallestscreen::kScreenWidth_px;
using smallestscreen::kSmallestScreen;

class WorldWindows;
// Opens the window in its state and returns it shown; nullptr fails the row.
using Opener = std::function<QWidget*(WorldWindows&)>;

struct WindowCase {
    const char* name;
    Opener open;
};
void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

// The started program over its small world, and the windows a row opened.
class WorldWindows : public SyntheticWorld {
public:
    using SyntheticWorld::main;
    using SyntheticWorld::work;

    void SetUp() override {
        SyntheticWorld::SetUp();
        startWorld();
        if (HasFatalFailure()) return;
        main->move(0, 0);   // whole on the screen, as the dialogs centred over it are to be
        picture = newMapPicture();
        ASSERT_NE(picture, nullptr);
        pictures::state().CurrentPicture = picture;
    }
    void TearDown() override {
        antennas.reset();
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
    void usePdfPrinter() { UsePdfPrinter(work.filePath(QStringLiteral("page.pdf"))); }

    // An antenna folder of the test's own holding a pattern of a short name
    // and patterns whose names are as long as a file name is let be here
    // (64 characters); returns the longest name.
    QString longPatternNames() {
        antennas.emplace();
        antennas->write(QStringLiteral("yagi.ant"), antennatest::CardioidFile());
        const QString longest = QString(60, u'y') + QStringLiteral(".ant");
        antennas->write(longest, antennatest::CardioidFile());
        antennas->write(QStringLiteral("UHF-collinear-6dBd-downtilt-4deg.ant"), antennatest::CardioidFile());
        return longest;
    }

    frmPic* picture = nullptr;
    pictures::PrinterService savedPrinters = pictures::printerService();
    std::vector<QPointer<QWidget>> opened;
    std::optional<antennatest::AntennaFolder> antennas;
};

class WindowTextFit : public WorldWindows, public ::testing::WithParamInterface<WindowCase> {};

// ---------------------------------------------------------------- windows

QWidget* RouteWithResults(WorldWindows& t) {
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

QWidget* PolarCoverageDirectional(WorldWindows& t) {
    auto* d = t.show(new frmCoverage(t.main));
    ShowDirectionalBoxes({d->LabelAzimuth, d->Text4, d->LabelElevation, d->Text9});
    return d;
}

QWidget* RouteDirectional(WorldWindows& t) {
    auto* d = t.show(new coverage::frmRoute(t.main));
    ShowDirectionalBoxes({d->LabelAzimuth, d->Text4, d->LabelElevation, d->Text3});
    return d;
}

// A station whose text has no spaces (a long raw packet) chosen in the list.
QWidget* AprsWithLongStation(WorldWindows& t) {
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

QWidget* DataOptionsAfterLandCover(WorldWindows& t) {
    auto* d = t.show(new radiolink::frmData(t.main));
    d->Command5[1]->click();   // Land cover
    QApplication::processEvents();
    d->Command5[0]->click();   // back to Elevation data
    QApplication::processEvents();
    return d;
}

QWidget* DataOptionsLandCover(WorldWindows& t) {
    auto* d = t.show(new radiolink::frmData(t.main));
    d->Command5[1]->click();
    QApplication::processEvents();
    return d;
}

Opener InternetOptionsPage(int page) {
    return [page](WorldWindows& t) -> QWidget* {
        auto* d = t.show(new internet::frmPreferences(t.main));
        d->List1->setCurrentRow(page);   // as a click in the list of pages
        QApplication::processEvents();
        return d;
    };
}

QWidget* PathViewer(WorldWindows& t, bool loaded) {
    auto* w = t.show(new frmPath);
    if (loaded) w->LoadRadioPathFile(t.writeRadioPath());
    QApplication::processEvents();
    return w;
}

// A click on an item of a list box: it becomes the current one, and the
// box tells its window as a click does.
void ChooseInList(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
    QApplication::processEvents();
}

// The combined coverage dialog as a user leaves it for a plot: the mobile
// in the valley, repeater A ticked as a fixed unit, the frames saved, a
// maximum range of 1000 km.
void SetUpCombinedPlot(coverage::frmCombine* d) {
    d->Combo1->setCurrentIndex(kMobile - 1);
    emit d->Combo1->activated(kMobile - 1);
    d->Combo2->setCurrentIndex(0);
    emit d->Combo2->activated(0);
    d->List1->setCurrentRow(kRepeaterA - 1);
    d->List1->item(kRepeaterA - 1)->setCheckState(Qt::Checked);
    if (!d->Check4->isChecked()) d->Check4->click();   // frames
    if (!d->Check9->isChecked()) d->Check9->click();   // maximum range
    d->Text5->setText(QStringLiteral("1000"));
    QApplication::processEvents();
}

QWidget* CombinedFirstOpenTicked(WorldWindows& t) {
    auto* d = t.show(new coverage::frmCombine(t.main));
    SetUpCombinedPlot(d);
    return d;
}

// Plotted once through Tools > Radio coverage > Combined cartesian with a
// fixed unit ticked, then opened again (the unit is still ticked), with
// pattern files of long names in the antenna folder; the longest chosen for
// the unit as a click in the list.
QWidget* CombinedReopenedAfterAPlot(WorldWindows& t) {
    const QString longest = t.longPatternNames();
    bool drawn = false;
    testsupport::WhenModal<coverage::frmCombine>([&drawn](coverage::frmCombine* d) {
        SetUpCombinedPlot(d);
        d->Text5->setText(QStringLiteral("30"));   // a plot of the map only
        drawn = d->Command2->isEnabled();
        d->Command2->click();
    });
    EXPECT_TRUE(t.main->runCommand(QStringLiteral("mnuCov"), 1));
    EXPECT_TRUE(drawn) << "Draw was not enabled";
    QApplication::processEvents();
    auto* d = t.show(new coverage::frmCombine(t.main));
    EXPECT_EQ(d->List1->item(kRepeaterA - 1)->checkState(), Qt::Checked) << "the fixed unit is no longer ticked";
    d->List1->setCurrentRow(kRepeaterA - 1);
    QApplication::processEvents();
    ChooseInList(d->Combo3, longest);
    return d;
}

// Networks properties over an antenna folder of long pattern names, the
// Systems page chosen by its button and the longest name chosen.
QWidget* NetworkPropertiesLongPatterns(WorldWindows& t) {
    const QString longest = t.longPatternNames();
    auto* d = t.show(new frmNet(t.main));
    d->Command4[frmNet::kSystems]->click();
    QApplication::processEvents();
    ChooseInList(d->Combo4, longest);
    return d;
}

// Networks properties with systems of the names users give them, the
// mobile's membership shown by the Membership button: the system list shows
// "UHF repeater" whole (it once read "UHF repeatei").
QWidget* NetworkPropertiesNamedSystems(WorldWindows& t) {
    network::NetworkState& nw = network::state();
    nw.systems[1].name.set(QStringLiteral("UHF repeater"));
    nw.systems[2].name.set(QStringLiteral("VHF mobile radio"));
    network::state().CurrentNet = 1;
    network::netWindowPlace().CurrentMemberUnit = syntheticworld::kRepeaterA;
    auto* d = t.show(new frmNet(t.main));
    d->Command4[frmNet::kMembership]->click();
    QApplication::processEvents();
    return d;
}

QWidget* UnitPropertiesLongName(WorldWindows& t) {
    network::state().units[kRepeaterA].name.set(QStringLiteral("Mount Royal Repeater"));
    network::state().CurrentUnit = kRepeaterA;
    return t.show(new frmUnit(t.main));
}

// Lat-Lon, then UTM, then "Other (m)" by clicks, and the widest spacing typed.
QWidget* DrawGridOtherByClicks(WorldWindows& t) {
    WriteSetting(QStringLiteral("GRDindex"), QStringLiteral("1"));   // Lat-Lon, 1 degree
    auto* d = t.show(new overlays::frmDrawGrid(t.main, t.picture));
    d->Option1[2]->click();    // UTM
    QApplication::processEvents();
    d->Option3[11]->click();   // Other (m)
    QApplication::processEvents();
    d->Text1->setText(QStringLiteral("25000"));
    return d;
}

// Systems with names as long as they may be (30 characters).
QWidget* NetworkReportLongSystems(WorldWindows& t) {
    network::NetworkState& nw = network::state();
    nw.systems[1].name.set(QStringLiteral("UHF repeater duplex 70 cm band"));
    nw.systems[2].name.set(QStringLiteral("UHF mobile 25 W whip on a roof"));
    return t.show(new frmReport(t.main));
}

Opener KeepQuestion(const char* drawing) {
    return [drawing](WorldWindows& t) -> QWidget* {
        auto* d = t.show(new frmKeep(t.main));
        d->setWindowTitle(pictures::KeepQuestionCaption(QLatin1String(drawing)));
        QApplication::processEvents();
        return d;
    };
}

mainwindow::ToolbarFlags& toolbarFlags() {
    static mainwindow::ToolbarFlags flags{};
    return flags;
}

const WindowCase kWindows[] = {
    {"MainWindow", [](WorldWindows& t) -> QWidget* { return t.main; }},
    {"MapPicture", [](WorldWindows& t) -> QWidget* { return t.picture; }},
    // core
    {"About", [](WorldWindows& t) -> QWidget* { return t.show(new frmAbout(t.main)); }},
    {"Conversion", [](WorldWindows& t) -> QWidget* { return t.show(new frmConversion(t.main)); }},
    {"Splash", [](WorldWindows& t) -> QWidget* { return t.show(new frmSplash); }},
    // coordinates
    {"Coordinates", [](WorldWindows& t) -> QWidget* { return t.show(new frmCoor(t.main)); }},
    {"DegreesMinutesSeconds",
     [](WorldWindows& t) -> QWidget* {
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
    {"MapProperties", [](WorldWindows& t) -> QWidget* { return t.show(terrain::frmMapPro::instance(t.main)); }},
    // network
    {"NetworkProperties", [](WorldWindows& t) -> QWidget* { return t.show(new frmNet(t.main)); }},
    {"NetworkPropertiesLongPatterns", NetworkPropertiesLongPatterns},
    {"NetworkPropertiesNamedSystems", NetworkPropertiesNamedSystems},
    {"NewNetwork", [](WorldWindows& t) -> QWidget* { return t.show(new frmNewNet(t.main)); }},
    {"UnitProperties", [](WorldWindows& t) -> QWidget* { return t.show(new frmUnit(t.main)); }},
    {"UnitPropertiesLongName", UnitPropertiesLongName},
    {"UnitExtra", [](WorldWindows& t) -> QWidget* { return t.show(new frmUnitEx(t.main)); }},
    {"UnitTag", [](WorldWindows& t) -> QWidget* { return t.show(new frmUnitTag(t.main)); }},
    {"UnitIcon", [](WorldWindows& t) -> QWidget* { return t.show(new frmIcon(t.main)); }},
    {"NetworkManager", [](WorldWindows& t) -> QWidget* { return t.show(new frmManager(t.main)); }},
    {"CsvSeparator", [](WorldWindows& t) -> QWidget* { return t.show(new frmCSV(t.main)); }},
    // pictures
    {"PictureProperties",
     [](WorldWindows& t) -> QWidget* { return t.show(new pictures::frmPicPro(t.picture, t.main)); }},
    {"CustomPicture", [](WorldWindows& t) -> QWidget* { return t.show(new pictures::frmCustom(t.picture, t.main)); }},
    {"Circle", [](WorldWindows& t) -> QWidget* { return t.show(new overlays::frmCircle(t.main, t.picture)); }},
    {"DrawGrid", [](WorldWindows& t) -> QWidget* { return t.show(new overlays::frmDrawGrid(t.main, t.picture)); }},
    {"DrawGridUtm",
     [](WorldWindows& t) -> QWidget* {
         WriteSetting(QStringLiteral("GRDindex"), QStringLiteral("11"));   // UTM, other spacing
         return t.show(new overlays::frmDrawGrid(t.main, t.picture));
     }},
    {"DrawGridOtherByClicks", DrawGridOtherByClicks},
    {"Cities", [](WorldWindows& t) -> QWidget* { return t.show(new frmCity(t.main)); }},
    {"ColorScales", [](WorldWindows& t) -> QWidget* { return t.show(new frmColors(t.main)); }},
    {"Contours", [](WorldWindows& t) -> QWidget* { return t.show(new overlays::frmContour(t.main)); }},
    {"Flood", [](WorldWindows& t) -> QWidget* { return t.show(new overlays::frmFlood(t.main)); }},
    {"Shadow", [](WorldWindows& t) -> QWidget* { return t.show(new overlays::frmShadow(t.main)); }},
    {"Strata", [](WorldWindows& t) -> QWidget* { return t.show(new overlays::frmStrat(t.main)); }},
    {"Rotate", [](WorldWindows& t) -> QWidget* { return t.show(new pictures::frmRotate(t.main)); }},
    {"KeepQuestion", [](WorldWindows& t) -> QWidget* { return t.show(new frmKeep(t.main)); }},
    {"KeepQuestionCadrg", KeepQuestion("CADRG")},
    {"KeepQuestionLongDrawing", KeepQuestion("corners coordinates")},
    {"SavePicture", [](WorldWindows& t) -> QWidget* { return t.show(new frmPng(t.main)); }},
    {"Print",
     [](WorldWindows& t) -> QWidget* {
         t.usePdfPrinter();
         return t.show(new pictures::frmPrint(t.picture, t.main));
     }},
    {"Merge", [](WorldWindows& t) -> QWidget* { return t.show(new imagery::frmMerge(t.picture, t.main)); }},
    {"ObjectEditor", [](WorldWindows& t) -> QWidget* { return t.show(new frmObject(t.main)); }},
    {"ElevationGrid", [](WorldWindows& t) -> QWidget* { return t.show(terrain::frmGrid::instance(t.main)); }},
    {"FullScreen",
     [](WorldWindows& t) -> QWidget* {
         return t.show(new pictures::frmFull(t.picture->Picture1->image(), t.main));
     }},
    // antenna
    {"AntennaViewer",
     [](WorldWindows& t) -> QWidget* { return t.show(new coverage::frmAntenna(t.main, coverage::AntennaViewerRequest{})); }},
    {"AntennaViewerLongPattern",
     [](WorldWindows& t) -> QWidget* {
         const QString longest = t.longPatternNames();
         auto* d = t.show(new coverage::frmAntenna(t.main, coverage::AntennaViewerRequest{}));
         ChooseInList(d->Combo1, longest);
         return d;
     }},
    // link
    {"RadioLink", [](WorldWindows& t) -> QWidget* { return t.show(frmLink::instance(t.main)); }},
    {"DataOptions", [](WorldWindows& t) -> QWidget* { return t.show(new radiolink::frmData(t.main)); }},
    {"DataOptionsLandCover", DataOptionsLandCover},
    {"DataOptionsAfterLandCover", DataOptionsAfterLandCover},
    {"ExportProfile", [](WorldWindows& t) -> QWidget* { return t.show(new frmExport(t.main, 101)); }},
    {"NetworkReport", [](WorldWindows& t) -> QWidget* { return t.show(new frmReport(t.main)); }},
    {"NetworkReportLongSystems", NetworkReportLongSystems},
    {"SUnits", [](WorldWindows& t) -> QWidget* { return t.show(new frmSunit(t.main)); }},
    // coverage
    {"PolarCoverage", [](WorldWindows& t) -> QWidget* { return t.show(new frmCoverage(t.main)); }},
    {"PolarCoverageDirectional", PolarCoverageDirectional},
    {"CombinedCoverage", [](WorldWindows& t) -> QWidget* { return t.show(new coverage::frmCombine(t.main)); }},
    {"CombinedCoverageTicked", CombinedFirstOpenTicked},
    {"CombinedCoverageReopenedAfterAPlot", CombinedReopenedAfterAPlot},
    {"BestSites", [](WorldWindows& t) -> QWidget* { return t.show(new coverage::frmBestSites(t.main)); }},
    {"FresnelCoverage", [](WorldWindows& t) -> QWidget* { return t.show(new coverage::frmFresnel(t.main)); }},
    {"Interference", [](WorldWindows& t) -> QWidget* { return t.show(new coverage::frmInterference(t.main)); }},
    {"FoxHunt", [](WorldWindows& t) -> QWidget* { return t.show(new coverage::frmFox(t.main)); }},
    {"Route", [](WorldWindows& t) -> QWidget* { return t.show(new coverage::frmRoute(t.main)); }},
    {"RouteDirectional", RouteDirectional},
    {"RouteWithResults", RouteWithResults},
    // views
    {"View3D", [](WorldWindows& t) -> QWidget* { return t.show(new frm3Dpic(nullptr, t.main)); }},
    {"Animation", [](WorldWindows& t) -> QWidget* { return t.show(frmAnimate::instance(t.main)); }},
    {"Haat", [](WorldWindows& t) -> QWidget* { return t.show(new frmHaat(t.main)); }},
    {"HorizonPlot", [](WorldWindows& t) -> QWidget* { return t.show(new frmHorizon(t.main)); }},
    {"ObservationOptions", [](WorldWindows& t) -> QWidget* { return t.show(new frmObs(t.main)); }},
    {"VisualHorizon", [](WorldWindows& t) -> QWidget* { return t.show(new frmVisual(t.main)); }},
    // live
    {"Aprs", [](WorldWindows& t) -> QWidget* { return t.show(new live::frmAPRS(t.main)); }},
    {"AprsWithLongStation", AprsWithLongStation},
    {"Gps", [](WorldWindows& t) -> QWidget* { return t.show(new live::frmGPS(t.main)); }},
    {"LiveDebug", [](WorldWindows& t) -> QWidget* { return t.show(new live::frmDebug(3, t.main)); }},
    // mainwindow
    {"ToolbarChooser",
     [](WorldWindows& t) -> QWidget* {
         return t.show(new mainwindow::frmMenu(toolbarFlags(), QStringLiteral("Toolbar"), t.main));
     }},
    {"SaveNetwork", [](WorldWindows& t) -> QWidget* { return t.show(new frmSaveNet(t.main)); }},
    // the radio path viewer
    {"PathViewer", [](WorldWindows& t) { return PathViewer(t, false); }},
    {"PathViewerWithPath", [](WorldWindows& t) { return PathViewer(t, true); }},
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
        for (const QString& failure : textfit::ScreenFitFailures(window, QSize(kScreenWidth_px, kScreenHeight_px)))
            ADD_FAILURE() << c.name << state << " " << failure.toStdString();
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

// ------------------------------------------------------- text in pictures

// What a window drew as text into its picture: the picture's rectangle,
// each text with its box, and the units that must be read there whole.
struct PictureTextsShown {
    QRectF picture;
    PictureTexts texts;
    QStringList units;
};

// The labels drawn over the picture (the path viewer's site, propagation
// and cursor labels are controls of their own) count as its texts too.
void AddLabelsOver(PictureTextsShown& shown, const QWidget* picture) {
    for (const QLabel* l : picture->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (l->isVisible()) shown.texts.push_back({l->text(), QRectF(l->geometry())});
}

PictureTextsShown PathViewerTexts(WorldWindows& t, int width_px) {
    auto* w = static_cast<frmPath*>(PathViewer(t, false));
    w->resize(width_px, 400);
    QApplication::processEvents();
    w->LoadRadioPathFile(t.writeRadioPath());
    QApplication::processEvents();
    PictureTextsShown shown{QRectF(QPointF(0, 0), QSizeF(w->picture().size())), w->pictureTexts(), {"km", "m"}};
    const QWidget* picture = w->findChild<QLabel*>(QStringLiteral("Label3"))->parentWidget();
    AddLabelsOver(shown, picture);
    // The cursor read-out names what each of its values measures.
    const QString readout = w->findChild<QLabel*>(QStringLiteral("Label3"))->text();
    EXPECT_TRUE(readout.contains(QStringLiteral("Alt "))) << "the read-out \"" << readout.toStdString() << "\"";
    return shown;
}

PictureTextsShown AntennaViewerTexts(WorldWindows& t, bool threeD, bool longName = false) {
    const QString longest = longName ? t.longPatternNames() : QString();
    auto* d = t.show(new coverage::frmAntenna(t.main, coverage::AntennaViewerRequest{}));
    if (longName) ChooseInList(d->Combo1, longest);
    if (threeD) d->Command1->click();
    d->clickAt(0.5, 0.3);   // the cursor and its read-out
    QApplication::processEvents();
    PictureTextsShown shown{QRectF(d->Picture1->rect()), d->Picture1->backgroundTexts, {"dBi"}};
    for (const PictureText& text : d->Picture1->overlayTexts) shown.texts.push_back(text);
    return shown;
}

// The report's lines, column by column in the view's fixed-pitch font; the
// view scrolls in its area when it is larger.
PictureTextsShown ReportTexts(WorldWindows& t) {
    auto* d = static_cast<frmReport*>(NetworkReportLongSystems(t));
    const QWidget* view = d->reportView;
    const QFontMetricsF metrics(view->font());
    PictureTextsShown shown{QRectF(view->rect()), {}, {}};
    qreal y = 0;
    for (const radiolink::ReportLine& line : d->shownReport().lines) {
        QString text;
        for (const radiolink::ReportRun& run : line.runs) text += run.text;
        shown.texts.push_back({text, QRectF(0, y, text.size() * metrics.horizontalAdvance(QLatin1Char('0')),
                                            metrics.height())});
        y += metrics.height();
    }
    const QScrollArea* area = d->reportArea;
    const QSize seen = area->viewport()->size();
    EXPECT_TRUE(view->width() <= seen.width() || area->horizontalScrollBar()->isVisible())
        << "the report is " << view->width() << " px wide in " << seen.width() << " px, with no scroll bar";
    EXPECT_TRUE(view->height() <= seen.height() || area->verticalScrollBar()->isVisible())
        << "the report is " << view->height() << " px high in " << seen.height() << " px, with no scroll bar";
    EXPECT_TRUE(QRect(QPoint(0, 0), d->size()).contains(area->geometry())) << "the report area passes the window's edge";
    return shown;
}

struct PictureCase {
    const char* name;
    std::function<PictureTextsShown(WorldWindows&)> show;
};
void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class PictureTextFit : public WorldWindows, public ::testing::WithParamInterface<PictureCase> {};

// Texts of a line or more, compared with a pixel of rounding to spare.
bool Overlap(const QRectF& a, const QRectF& b) {
    const QRectF both = a.intersected(b);
    return both.width() > 1 && both.height() > 1;
}

TEST_P(PictureTextFit, NoTextIsCutByThePictureOrItsNeighbour) {
    const PictureCase& c = GetParam();
    const PictureTextsShown shown = c.show(*this);
    ASSERT_FALSE(shown.texts.empty()) << c.name << " drew no text";
    const QRectF inside = shown.picture.adjusted(-0.5, -0.5, 0.5, 0.5);
    for (std::size_t i = 0; i < shown.texts.size(); ++i) {
        const PictureText& a = shown.texts[i];
        if (a.text.trimmed().isEmpty()) continue;
        EXPECT_TRUE(inside.contains(a.box))
            << c.name << ": \"" << a.text.toStdString() << "\" at " << a.box.x() << ", " << a.box.y() << " ("
            << a.box.width() << " x " << a.box.height() << ") passes the edge of the picture of "
            << shown.picture.width() << " x " << shown.picture.height();
        for (std::size_t j = i + 1; j < shown.texts.size(); ++j) {
            const PictureText& b = shown.texts[j];
            if (!b.text.trimmed().isEmpty() && Overlap(a.box, b.box))
                ADD_FAILURE() << c.name << ": \"" << a.text.toStdString() << "\" and \"" << b.text.toStdString()
                              << "\" lie over each other";
        }
    }
    for (const QString& unit : shown.units) {
        bool found = false;
        for (const PictureText& text : shown.texts)
            found = found || text.text.split(QRegularExpression(QStringLiteral("[\\s\\d.,+-]+")),
                                             Qt::SkipEmptyParts).contains(unit);
        EXPECT_TRUE(found) << c.name << ": no text reads the unit \"" << unit.toStdString() << "\"";
    }
    if (QWidget* w = QApplication::activeWindow()) textfit::SaveScreenshot(w, QString::fromLatin1(c.name));
}

const PictureCase kPictures[] = {
    {"PathViewer", [](WorldWindows& t) { return PathViewerTexts(t, 700); }},
    {"PathViewerNarrow", [](WorldWindows& t) { return PathViewerTexts(t, 420); }},
    {"AntennaViewer", [](WorldWindows& t) { return AntennaViewerTexts(t, false); }},
    {"AntennaViewer3D", [](WorldWindows& t) { return AntennaViewerTexts(t, true); }},
    {"AntennaViewerLongPattern", [](WorldWindows& t) { return AntennaViewerTexts(t, false, true); }},
    {"NetworkReport", ReportTexts},
};

INSTANTIATE_TEST_SUITE_P(Pictures, PictureTextFit, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

} // namespace

// ------------------------------------------------ lines drawn over texts

namespace {

// The texts of `a` drawn alike (same text, same box) in `b`: those two
// drawings can be compared at.
PictureTexts SameTexts(const PictureTexts& a, const PictureTexts& b) {
    PictureTexts same;
    for (const PictureText& t : a)
        for (const PictureText& u : b)
            if (t.text == u.text && t.box == u.box && !t.text.trimmed().isEmpty()) {
                same.push_back(t);
                break;
            }
    return same;
}

std::string Named(const QStringList& texts) { return ("\"" + texts.join(QStringLiteral("\", \"")) + "\"").toStdString(); }

using LinesOverTexts = WorldWindows;

// The antenna viewer, in the horizontal and the vertical view: its labels
// show the same pixels over an omni and a directional pattern, with the
// grid lines and without, and with the cursor at each end of each axis
// (the top, where it runs along the ring labels, the sides, the bottom).
TEST_F(LinesOverTexts, NoPatternRingOrCursorLineRunsOverAnAntennaViewerLabel) {
    longPatternNames();   // yagi.ant, a directional pattern
    auto* d = show(new coverage::frmAntenna(main, coverage::AntennaViewerRequest{}));
    for (const bool vertical : {false, true}) {
        if (d->Check3->isChecked() != vertical) d->Check3->click();
        const std::string view = vertical ? "vertical view" : "horizontal view";
        struct Drawn {
            std::string name;
            QImage picture;
            PictureTexts texts;
        };
        std::vector<Drawn> drawings;
        for (const char* pattern : {"omni.ant", "yagi.ant"})
            for (const bool grid : {true, false}) {
                ChooseInList(d->Combo1, QString::fromLatin1(pattern));
                if (d->Check1->isChecked() != grid) d->Check1->click();
                QApplication::processEvents();
                drawings.push_back({view + ", " + pattern + (grid ? ", grid lines" : ", no grid lines"),
                                    d->Picture1->background(), d->Picture1->backgroundTexts});
                // The view names its pattern.
                bool named = false;
                for (const PictureText& t : d->Picture1->backgroundTexts) named = named || t.text == QLatin1String(pattern);
                EXPECT_TRUE(named) << drawings.back().name << ": the pattern's name is not shown";
                // The cursor at each end: over the picture, it changes no label of it.
                for (const double a_deg : {0.0, 90.0, 180.0, 270.0, 359.0}) {
                    const double a = a_deg * 3.14159265358979 / 180;
                    d->clickAt(0.6 * std::sin(a), 0.6 * std::cos(a));
                    QApplication::processEvents();
                    const QStringList over = TextsDrawnOver(d->Picture1->overlay(), d->Picture1->background(),
                                                            d->Picture1->backgroundTexts);
                    EXPECT_TRUE(over.isEmpty()) << drawings.back().name << ", the cursor at " << a_deg
                                                << " degrees runs over " << Named(over);
                }
            }
        for (std::size_t i = 1; i < drawings.size(); ++i) {
            const Drawn& a = drawings[0];
            const Drawn& b = drawings[i];
            const PictureTexts same = SameTexts(a.texts, b.texts);
            EXPECT_FALSE(same.empty()) << a.name << " and " << b.name << " share no label";
            const QStringList over = TextsDrawnOver(a.picture, b.picture, same);
            EXPECT_TRUE(over.isEmpty()) << "a line runs over " << Named(over) << ": " << a.name << " against " << b.name;
        }
    }
}

// The path viewer: with the cursor at the transmitter's end and at the
// receiver's, its line runs over no site label ("Mobile", "Alt 0051.0 m")
// and no text of the picture ("52 km"): the picture with its labels shows
// the same pixels there as with no cursor at all. Its read-out stands
// aside from them (it once covered the height labels at the receiver's end).
TEST_F(LinesOverTexts, NoCursorLineRunsOverAPathViewerLabel) {
    auto* w = static_cast<frmPath*>(PathViewer(*this, false));
    w->resize(700, 400);
    QApplication::processEvents();
    w->LoadRadioPathFile(writeRadioPath());
    QApplication::processEvents();
    QLabel* readout = w->findChild<QLabel*>(QStringLiteral("Label3"));
    QWidget* picture = readout->parentWidget();
    auto* line = picture->findChild<pathviewer::CursorLine*>();
    ASSERT_NE(line, nullptr);
    PictureTexts texts = w->pictureTexts();
    for (const QLabel* l : picture->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (l->isVisible() && l != readout) texts.push_back({l->text(), QRectF(l->geometry())});
    line->hide();
    readout->hide();
    const QImage bare = picture->grab().toImage();
    for (const float end_km : {0.0f, 20.0f}) {
        w->SetProfileCursor(end_km, 2);
        QApplication::processEvents();
        ASSERT_TRUE(line->isVisible());
        // The read-out stands aside from every label and text of the picture.
        for (const PictureText& t : texts)
            EXPECT_FALSE(t.box.intersects(QRectF(readout->geometry())))
                << "the read-out at " << end_km << " km lies over \"" << t.text.toStdString() << "\"";
        const QStringList over = TextsDrawnOver(picture->grab().toImage(), bare, texts);
        EXPECT_TRUE(over.isEmpty()) << "the cursor at " << end_km << " km runs over " << Named(over);
        if (QWidget* shown = QApplication::activeWindow())
            textfit::SaveScreenshot(shown, QStringLiteral("PathViewerCursorAt%1km").arg(end_km));
        line->hide();
        readout->hide();
    }
}

} // namespace

// ------------------------------------------- under a real window manager

// A window manager frames a window after it is shown, with a title bar the
// offscreen platform knows nothing of: the radio link window and the
// multicast monitor, placed before that, must still open whole on a screen
// of 1024 x 768. The test runs itself again under xvfb-run with twm.
namespace {

constexpr const char* kUnderWindowManagerMarker = "VLT_WINDOW_FIT_WM_RUN";

class UnderAWindowManager : public WorldWindows {};

TEST_F(UnderAWindowManager, RadioLinkAndMonitorOpenWholeOnTheScreen) {
    if (!qEnvironmentVariableIsSet(kUnderWindowManagerMarker)) {
        REQUIRE_TOOL(QStringLiteral("xvfb-run"));
        REQUIRE_TOOL(QStringLiteral("twm"));
        const testsupport::XRunResult run = testsupport::RunSelfUnderXvfb(
            QStringLiteral("UnderAWindowManager.RadioLinkAndMonitorOpenWholeOnTheScreen"), kUnderWindowManagerMarker,
            work.path(), 180000, QStringLiteral("-screen 0 %1x%2x24").arg(kScreenWidth_px).arg(kScreenHeight_px));
        EXPECT_TRUE(run.ended) << "the run under X did not end in time\n" << run.output.toStdString();
        EXPECT_TRUE(run.passedOneTest()) << run.output.toStdString();
        return;
    }
    QProcess manager;
    manager.start(QStringLiteral("twm"), {});
    ASSERT_TRUE(manager.waitForStarted());
    QTest::qWait(500);
    ASSERT_EQ(manager.state(), QProcess::Running) << "twm ended at once: " << manager.readAllStandardError().toStdString();
    // The program's window shown anew, as it is when the manager runs
    // before the program starts: framed.
    main->hide();
    main->show();
    QTest::qWaitFor([&] { return main->frameGeometry() != main->geometry(); }, 30000);

    const auto framedWhole = [](QWidget* w, const char* name) {
        w->show();
        w->raise();
        // The manager frames the window a moment after it maps, many
        // seconds after on a loaded machine.
        QTest::qWaitFor([&] { return w->frameGeometry() != w->geometry(); }, 30000);
        QTest::qWait(200);
        EXPECT_NE(w->frameGeometry(), w->geometry()) << name << " got no frame: no window manager ran";
        const QRect screen = w->screen()->availableGeometry();
        // The program moves a framed window onto the screen on its own
        // timers, which a busy machine delays: where it lies is read once
        // that placing is done, as a user sees it.
        QTest::qWaitFor([&] { return screen.contains(w->frameGeometry()); }, 30000);
        EXPECT_TRUE(screen.contains(w->frameGeometry()))
            << name << " lies at " << w->frameGeometry().x() << ", " << w->frameGeometry().y() << " ("
            << w->frameGeometry().width() << " x " << w->frameGeometry().height() << ") on a screen of "
            << screen.width() << " x " << screen.height();
        textfit::SaveScreenshot(w, QString::fromLatin1(name) + QStringLiteral("UnderTwm"));
    };
    framedWhole(frmLink::instance(main), "RadioLink");
    framedWhole(live::ShowChannelMonitor(main), "MulticastMonitor");
    EXPECT_EQ(manager.state(), QProcess::Running) << "twm ended during the test";
    manager.kill();
    manager.waitForFinished();
}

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
