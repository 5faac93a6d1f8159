// Commands of every top-level menu run end to end in the started program, on
// a map of two hills and a network of three units: what each leaves behind is
// checked (the file written, the window opened, the pixels drawn, the setting
// stored), not only that it ran.
#include "tests/app/SyntheticWorld.h"

#include "coordinates/CoordinateState.h"
#include "coordinates/frmCoor.h"
#include "core/frmAbout.h"
#include "core/frmConversion.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "coverage/frmCoverage.h"
#include "link/frmLink.h"
#include "link/frmReport.h"
#include "link/frmSunit.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/ToolbarStrip.h"
#include "network/frmNewNet.h"
#include "network/NetworkModel.h"
#include "overlays/frmContour.h"
#include "overlays/frmDrawGrid.h"
#include "pictures/frmGrid.h"
#include "pictures/PictureGeoRef.h"
#include "views/frmHaat.h"
#include "views/frmHorizon.h"

#include <QComboBox>
#include <QRadioButton>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QUrl>

#include <set>

using syntheticworld::SyntheticWorld;
using namespace syntheticworld;

namespace {

// Catches the addresses handed to the desktop instead of starting a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The handler table belongs to the process, so while this object lives, openUrl calls for the
    // scheme land in the slot below. Qt finds that slot by the text "open": renaming it or
    // changing its QUrl parameter still compiles, but nothing would be caught.
    explicit UrlCatcher(const QString& scheme) : m_scheme(scheme) {
        QDesktopServices::setUrlHandler(m_scheme, this, "open");
    }
    // Gives the scheme back at the end of the scope, so later tests do not reach an object that is
    // gone.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(m_scheme); }
    // In order of arrival; a test can therefore match entry 0 to its first command and entry 1 to
    // its second.
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }

private:
    // Kept because the destructor has to unregister the very scheme the constructor took.
    QString m_scheme;
};

// The number of distinct colours of a picture.
std::size_t colourCount(const QImage& image) {
    // A QRgb holds alpha as well, so two pixels that differ only in opacity count as two colours.
    // A null image has no rows and gives 0.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return colours.size();
}

// Searches all messages captured so far, wherever the part stands in the text and with its case
// respected. A message left by an earlier command of the same test satisfies it too; where the
// order matters, use an index taken before the command instead.
bool messageContains(const testsupport::MessageCapture& answers, const QString& part) {
    for (const auto& m : answers.messages())
        if (m.text.contains(part)) return true;
    return false;
}

// The top-level window of this type that is shown, if any.
template <class T>
T* shownWindow() {
    // Qt also lists hidden top-level widgets here, hence the visibility test: a dialog that was
    // closed but not yet deleted is passed over. With several windows of the type shown, the first
    // one Qt lists is returned.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (T* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

using MenuCommandsOnAMap = SyntheticWorld;

// Goes through the File commands as round trips: a result is written, the state in memory is
// compared or deliberately changed, and the file is read back. The steps build on each other, the
// picture being saved as it was drawn and the networks reopened from the file just written.
TEST_F(MenuCommandsOnAMap, FileOpensTheMapDrawsItAndSavesPictureAndNetworksThatReadBack) {
    startWorld();
    // Open map told the size of the map it loaded.
    EXPECT_TRUE(messageContains(answers, QStringLiteral("Width= 240")));
    EXPECT_TRUE(messageContains(answers, QStringLiteral("Height= 180")));
    EXPECT_TRUE(messageContains(answers, QStringLiteral("Elevation data was successfully loaded")));
    // Reads the stored cell directly, column before row, so a map loaded with its rows or columns
    // displaced fails here even though the size messages are right.
    EXPECT_EQ(terrain::state().elevationGrid.raw(terrain::RawCellReaders::Key())(kHillAColumn, kHillARow), kHillATop_m);

    // New picture: a map picture with the map's corners, in the elevation
    // colours of the hills.
    frmPic* picture = newMapPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Pictype, PicType::NorthUpMap);
    // A picture inside the main window has main as its window(). Without a parent, window() would
    // be the picture itself; the null pointer makes that case fail as well.
    EXPECT_EQ(picture->parentWidget() ? picture->window() : nullptr, main);
    const terrain::MapCorners& corners = terrain::state().mapCorners;
    EXPECT_FLOAT_EQ(picture->lon1, corners.lon1);
    EXPECT_FLOAT_EQ(picture->lat1, corners.lat1);
    EXPECT_FLOAT_EQ(picture->lon3, corners.lon3);
    EXPECT_FLOAT_EQ(picture->lat3, corners.lat3);
    const QImage drawn = shown(picture);
    // One pixel for one elevation cell, without scaling; later tests lean on this when they
    // compare pixels.
    EXPECT_EQ(drawn.size(), QSize(kColumns, kRows));
    // A blank picture, or one of just a background and a line colour, stays below this limit.
    EXPECT_GT(colourCount(drawn), 10u);
    screenshot(QStringLiteral("file-new-picture.png"));

    // Save picture as a bitmap (the type kept without loss): the file
    // decodes to the picture kept in the window.
    const QString picturePath = work.filePath(QStringLiteral("twohills.bmp"));
    // The answer has to be in place before the command runs, because the command asks for the file
    // name before runCommand returns.
    chooseFile(picturePath);
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuFileSavePic")));
    const QImage saved(picturePath);
    ASSERT_FALSE(saved.isNull()) << picturePath.toStdString();
    // The picture kept in the window, without what is only drawn over it.
    const QImage kept = picture->Picture1->Picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(saved.size(), drawn.size());
    EXPECT_EQ(changedPixels(saved.convertToFormat(QImage::Format_RGB32), kept), 0);
    // Saving clears the flag that marks a picture as unsaved; the next test clears the same flag
    // by hand to avoid the question on closing.
    EXPECT_FALSE(picture->PicIsNew);

    // Save networks as, then the names changed in memory, then Open networks
    // on the saved file: the units are back as they were saved.
    const QString netPath = work.filePath(QStringLiteral("hills.net"));
    chooseFile(netPath);
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuFileSaveNet")));
    ASSERT_TRUE(QFileInfo(netPath).isFile());
    EXPECT_EQ(network::state().ProjectFile, netPath);
    // A copy of the number, taken before the unit is moved, so that it still holds the saved
    // position after the reload.
    const float mobileLon = network::state().units[kMobile].longitude_deg;
    // Without these two changes an open command that did nothing would pass. The name and the
    // longitude of two different units are altered, so both a text and a number have to come from
    // the file.
    network::state().units[kRepeaterA].name.set(QStringLiteral("Renamed"));
    network::state().units[kMobile].longitude_deg += 1;
    chooseFile(netPath);
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuFileOpenNet")));
    // Units are counted from 1, so index kMobile is valid as soon as the count equals it. The
    // check stops the test before the lines below index a network that is too short.
    ASSERT_GE(network::state().units.count(), kMobile);
    // Trimmed because blanks around the name are not part of what is checked.
    EXPECT_EQ(network::state().units[kRepeaterA].name.text().trimmed(), QStringLiteral("Repeater A"));
    EXPECT_FLOAT_EQ(network::state().units[kMobile].longitude_deg, mobileLon);
}

TEST_F(MenuCommandsOnAMap, FileNewNetworksAsksThenClosesThePicturesAndStartsAnEmptyNetwork) {
    startWorld();
    ASSERT_NE(newMapPicture(), nullptr);
    for (frmPic* w : pictures::PictureWindows()) w->PicIsNew = false;   // nothing to save
    // Stays at -1 if the dialog never appears, which the check for more than 0 units then reports.
    int units = -1;
    // Registered ahead of the command, since runCommand does not return while the modal dialog is
    // open. The number is read before accept(), while the dialog is still there to be asked.
    testsupport::WhenModal<frmNewNet>([&units](frmNewNet* d) {
        units = d->unitCount();
        d->accept();
    });
    // The count so far is also the index of the next message: with 3 messages left from the start,
    // the question of this command is messages()[3]. The ASSERT_GT below guards that index.
    const std::size_t before = answers.messages().size();
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuFileNewNet")));
    // Runs the deletions still pending for the closed windows before the list of picture windows
    // is examined.
    programrun::flushDeletes();
    ASSERT_GT(answers.messages().size(), before);
    EXPECT_TRUE(answers.messages()[before].text.startsWith(QStringLiteral("Erase all data in memory for network")));
    EXPECT_TRUE(pictures::PictureWindows().empty());
    ASSERT_GT(units, 0);
    EXPECT_EQ(network::state().units.count(), units);
    // The count alone could match by chance, so the names are looked at too: no unit of the old
    // network may survive. Numbering starts at 1 and includes the count.
    for (int u = 1; u <= network::state().units.count(); ++u)
        EXPECT_NE(network::state().units[u].name.text().trimmed(), QStringLiteral("Repeater A")) << u;
}

TEST_F(MenuCommandsOnAMap, EditDrawsAGridAndContoursOnTheMapAndPastesACopyAsANewPicture) {
    startWorld();
    frmPic* picture = newMapPicture();
    ASSERT_NE(picture, nullptr);
    // Not const, because it is the baseline of two comparisons and is taken anew between them.
    QImage before = shown(picture);

    bool gridDialog = false;
    // Capturing by reference is sound here: the callback runs inside the runCommand below, while
    // the locals are alive. The options are clicked before Draw because the drawing takes its
    // system and spacing from them.
    testsupport::WhenModal<overlays::frmDrawGrid>([&](overlays::frmDrawGrid* d) {
        gridDialog = d->parentWidget() == main;
        d->Option1[2]->click();   // UTM
        d->Option3[9]->click();   // every kilometre
        d->Command1->click();     // Draw
    });
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuGRll")));
    EXPECT_TRUE(gridDialog);
    EXPECT_GT(changedPixels(before, shown(picture)), 0) << "no grid line was drawn";

    // The grid is now part of the baseline, so the pixels that differ afterwards come from the
    // contours and a contour command that draws nothing is noticed.
    before = shown(picture);
    bool contourDialog = false;
    testsupport::WhenModal<overlays::frmContour>([&](overlays::frmContour* d) {
        contourDialog = d->parentWidget() == main;
        d->Command1->click();   // Draw
    });
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuContour")));
    EXPECT_TRUE(contourDialog);
    EXPECT_GT(changedPixels(before, shown(picture)), 0) << "no contour was drawn";
    screenshot(QStringLiteral("edit-grid-and-contours.png"));

    // Copy, then Paste as new picture: a second window holding the same image.
    const QImage copied = shown(picture);
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuEditCopy")));
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuEditPasteNew")));
    QApplication::processEvents();
    // The pasted picture is expected to be the active window. Comparing it with the first pointer
    // matters, because a paste into the existing window would show an identical image and pass the
    // pixel check.
    frmPic* pasted = pictures::AsPictureWindow(main->activeChild());
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted, picture);
    EXPECT_EQ(pictures::PictureWindows().size(), 2u);
    // The new window may keep its image in another pixel format; converting it to the format of
    // the copy leaves just the colours to compare.
    EXPECT_EQ(changedPixels(shown(pasted).convertToFormat(copied.format()), copied), 0);
}

TEST_F(MenuCommandsOnAMap, EditForceGrayScaleTurnsTheActivePictureGrey) {
    startWorld();
    frmPic* picture = newMapPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuGrey")));
    QApplication::processEvents();
    // Asked for again after the command rather than reusing the pointer, so the test holds whether
    // the grey image replaces the old one or comes in a window of its own.
    frmPic* grey = pictures::AsPictureWindow(main->activeChild());
    ASSERT_NE(grey, nullptr);
    const QImage image = shown(grey);
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The comparisons bind first, then ||, then the conditional, so one pixel adds 1 or 0.
            // For example (120, 120, 121) adds 1 and (120, 120, 120) adds 0.
            coloured += qRed(p) != qGreen(p) || qGreen(p) != qBlue(p) ? 1 : 0;
        }
    EXPECT_EQ(coloured, 0);
    // A picture painted in a single grey would also have no coloured pixel; the number of shades
    // rules that out.
    EXPECT_GT(colourCount(image), 10u) << "the hills are still told apart";
}

TEST_F(MenuCommandsOnAMap, ViewFindsTheHillTopAndTheLowlandAndShowsAndHidesTheNetworks) {
    startWorld();
    frmPic* picture = newMapPicture();
    ASSERT_NE(picture, nullptr);
    const terrain::MapState& map = terrain::state();
    // The corners lie on the first and last cells, so n columns make n - 1 steps: 5 columns across
    // 1 degree are 0.25 degrees apart. The cast to double comes before the subtraction, which
    // keeps the small difference of two close floats from being rounded again.
    const double cellLon = (double(map.mapCorners.lon2) - map.mapCorners.lon1) / (kColumns - 1);
    const double cellLat = (double(map.mapCorners.lat1) - map.mapCorners.lat3) / (kRows - 1);

    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuPeak")));
    const terrain::GeoPosition top = cellPosition(kHillAColumn, kHillARow);
    // The found position may be one cell away from the top; the extra hundredth absorbs the
    // rounding of the float coordinates.
    EXPECT_NEAR(coordinateState().CursorLon, top.lon_deg, 1.01 * cellLon);
    EXPECT_NEAR(coordinateState().CursorLat, top.lat_deg, 1.01 * cellLat);
    EXPECT_NEAR(coordinateState().CursorElevation, kHillATop_m, 1);
    EXPECT_EQ(main->statusPanel()->statusText(), QStringLiteral("Find peak elevation"));

    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuLow")));
    EXPECT_NEAR(coordinateState().CursorElevation, kPlain_m, 1);
    EXPECT_EQ(main->statusPanel()->statusText(), QStringLiteral("Find lowest elevation"));

    // Show networks > Units draws the units; Hide networks takes them away.
    const QImage ground = shown(picture);
    // Index 1 is the Units entry of this submenu; 0 shows all and 2 the lines.
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuShowNet"), 1));
    const QImage withUnits = shown(picture);
    EXPECT_GT(changedPixels(ground, withUnits), 0) << "no unit was drawn";
    // Something was drawn near each unit.
    for (int u : {kRepeaterA, kRepeaterB, kMobile}) {
        float x = 0, y = 0;
        const network::UnitRecord& unit = network::state().units[u];
        // The conversion fills x and y through references and reports whether it succeeded; on
        // failure they would not be a place to look at.
        ASSERT_TRUE(GeoToPicture(*picture, unit.longitude_deg, unit.latitude_deg, x, y));
        // A square of 25 pixels with the unit in its middle, from 12 before to 12 after, cut off
        // at the picture's edge. With x = 5.7 it runs from -7 to 17, and the cut leaves columns 0
        // to 17.
        const QRect around = QRect(int(x) - 12, int(y) - 12, 25, 25).intersected(ground.rect());
        EXPECT_GT(changedPixels(ground.copy(around), withUnits.copy(around)), 0) << "unit " << u;
    }
    screenshot(QStringLiteral("view-show-networks.png"));
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuViewHideNet")));
    // Not one pixel may differ: hiding has to bring back the picture exactly, without traces of
    // the symbols.
    EXPECT_EQ(changedPixels(ground, shown(picture)), 0);
}

TEST_F(MenuCommandsOnAMap, ViewElevationGridShowsTheViewerAtTheCursorOnlyWhileChecked) {
    startWorld();
    const terrain::GeoPosition top = cellPosition(kHillAColumn, kHillARow);
    // No mouse moves in this test, so the cursor is placed by hand on the top of hill A. The
    // elevation is left out on purpose, for the viewer to find.
    coordinateState().CursorLon = float(top.lon_deg);
    coordinateState().CursorLat = float(top.lat_deg);
    QAction* item = main->menuItem(QStringLiteral("mnuViewGrid"));
    // The item starts checked, so the first run of the command below is the one that switches it
    // off.
    ASSERT_TRUE(item->isChecked());
    // The viewer may not exist at all or may exist hidden; both count as not shown.
    auto viewerShown = [] { return terrain::frmGrid::current() && terrain::frmGrid::current()->isVisible(); };

    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuViewGrid")));
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(viewerShown());
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuViewGrid")));
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(viewerShown()) << "checking the item shows the viewer at once";
    // The test set longitude and latitude alone, so this value shows that the viewer looked up the
    // cell under the cursor.
    EXPECT_NEAR(coordinateState().CursorElevation, kHillATop_m, 1);
    // Opening a menu closes it, the check stays.
    emit main->topMenu(3)->aboutToShow();
    QApplication::processEvents();
    EXPECT_FALSE(viewerShown());
}

TEST_F(MenuCommandsOnAMap, ViewBarsFollowTheirChecksAndAutoRedrawIsWrittenAtExit) {
    startWorld();
    struct Bar {
        const char* item;
        QWidget* widget;
    };
    // Each item is paired with the widget it controls, so one loop can switch both bars off and on
    // again.
    const Bar bars[] = {{"mnuViewToolbar", main->toolbarStrip()}, {"mnuViewStatusBar", main->statusPanel()}};
    for (const Bar& bar : bars) {
        QAction* item = main->menuItem(QString::fromLatin1(bar.item));
        // The loop depends on this start: the first run has to hide the bar and the second has to
        // bring it back, leaving the window as it was.
        ASSERT_TRUE(item->isChecked()) << bar.item;
        ASSERT_TRUE(main->runCommand(QString::fromLatin1(bar.item)));
        EXPECT_FALSE(item->isChecked()) << bar.item;
        EXPECT_FALSE(bar.widget->isVisible()) << bar.item;
        ASSERT_TRUE(main->runCommand(QString::fromLatin1(bar.item)));
        EXPECT_TRUE(item->isChecked()) << bar.item;
        EXPECT_TRUE(bar.widget->isVisible()) << bar.item;
    }
    QAction* autoRedraw = main->menuItem(QStringLiteral("mnuViewAutoRedraw"));
    // The value stored at exit proves something only if the option was off at the start and the
    // command turned it on.
    ASSERT_FALSE(autoRedraw->isChecked());
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuViewAutoRedraw")));
    EXPECT_TRUE(autoRedraw->isChecked());
    // Nothing left to save: the exit asks no more than the confirmation.
    network::state().NetworkModified = false;
    terrain::state().MapModified = false;
    ASSERT_TRUE(closeProgram());
    // Read once the program has closed, since the setting is written at exit and not when the item
    // is checked.
    EXPECT_EQ(userSetting(QStringLiteral("NetAutoRedraw")), QStringLiteral("True"));
}

TEST_F(MenuCommandsOnAMap, ToolsOpenTheRadioLinkOnTheLinkPairAndDrawAPolarCoverage) {
    startWorld();
    frmPic* picture = newMapPicture();
    ASSERT_NE(picture, nullptr);

    // Radio link: the window over the main window, on the link pair, with a
    // drawn profile.
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuRadioLink")));
    QApplication::processEvents();
    frmLink* link = frmLink::current();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(link->parentWidget(), main);
    // The link pair of the synthetic network is repeater A sending and the mobile receiving; a
    // window opened with the two swapped fails here.
    EXPECT_EQ(link->TxUnit, kRepeaterA);
    EXPECT_EQ(link->RxUnit, kMobile);
    // A background with a frame in one further colour would give 2, so a third colour is the sign
    // that a profile was drawn.
    EXPECT_GT(colourCount(link->Picture1->image()), 2u) << "no profile drawn";
    // Saves an image for people to look at when the variable names a folder. No check depends on
    // it, and without the variable nothing is written.
    if (const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR"); !folder.isEmpty())
        link->grab().save(folder + QStringLiteral("/tools-radio-link.png"));
    // Opening a menu closes it.
    emit main->topMenu(4)->aboutToShow();
    QApplication::processEvents();
    // Closing may delete the window or merely hide it, so a null pointer is accepted as well.
    EXPECT_TRUE(frmLink::current() == nullptr || !frmLink::current()->isVisible());

    // Single polar: the coverage of repeater A drawn on the map picture.
    const QImage ground = shown(picture);
    bool coverageDialog = false;
    testsupport::WhenModal<frmCoverage>([&](frmCoverage* d) {
        coverageDialog = d->parentWidget() == main;
        d->Command1->click();   // Draw
    });
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuCov"), 0));
    EXPECT_TRUE(coverageDialog);
    // The drawing runs as a task inside the command. It must have ended by the time runCommand
    // returns, or the picture compared next would be half drawn.
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_GT(changedPixels(ground, shown(picture)), 100) << "no coverage drawn";
    screenshot(QStringLiteral("tools-single-polar.png"));
}

TEST_F(MenuCommandsOnAMap, ToolsReportTheNetworkAndOpenTheirDialogsOverTheMainWindow) {
    startWorld();
    // Network report: the links computed, then the report of the net that
    // names its units.
    QString report;
    QWidget* reportOwner = nullptr;
    testsupport::WhenModal<frmReport>(
        [&](frmReport* d) {
            reportOwner = d->parentWidget();
            // The lines are copied into a string of the test because the dialog and its report are
            // not available once the command has returned. Closing it is what lets the command go
            // on.
            for (const radiolink::ReportLine& line : d->shownReport().lines) report += line.text() + QLatin1Char('\n');
            d->close();
        },
        20000);
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuReport")));
    EXPECT_EQ(reportOwner, main);
    EXPECT_TRUE(report.contains(QStringLiteral("Repeater A"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Mobile"))) << report.toStdString();
    EXPECT_FALSE(TaskGoesOn());

    // HAAT of repeater A on its hill top: the report file, well above the
    // average terrain around. No desktop viewer is found to show it (an
    // empty search path), which the command says.
    QWidget* haatOwner = nullptr;
    testsupport::WhenModal<frmHaat>([&](frmHaat* d) {
        haatOwner = d->parentWidget();
        // Units count from 1 and the entries of the list from 0, so unit 1 is entry 0.
        d->Combo1->setCurrentIndex(kRepeaterA - 1);
        d->Command1->click();   // Compute
    });
    // The search path is changed for the length of one command. It is put back before the result
    // is asserted: a failing ASSERT leaves the test at once and would pass the empty path on to
    // the tests that follow.
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(work.filePath(QStringLiteral("no-programs"))));
    const bool ran = main->runCommand(QStringLiteral("mnuHaat"));
    qputenv("PATH", savedPath);
    ASSERT_TRUE(ran);
    EXPECT_EQ(haatOwner, main);
    QFile haat(program.filePath(QStringLiteral("Haat.txt")));
    ASSERT_TRUE(haat.open(QIODevice::ReadOnly)) << haat.fileName().toStdString();
    const QString haatText = QString::fromLatin1(haat.readAll());
    EXPECT_TRUE(haatText.contains(QStringLiteral("Ground elevation: 700m"))) << haatText.left(600).toStdString();
    // The last occurrence is the one read. A report without it gives -1, which stops the test
    // before the text is cut.
    const qsizetype at = haatText.lastIndexOf(QStringLiteral("HAAT: "));
    ASSERT_GE(at, 0);
    bool number = false;
    // The 6 is the length of the label with its blank. From "HAAT: 412.5m" the cut leaves
    // "412.5m", the part before the first m is "412.5", and number becomes true. A text that is
    // not a number gives 0 with number false.
    const double haatValue = haatText.mid(at + 6).section(QLatin1Char('m'), 0, 0).trimmed().toDouble(&number);
    EXPECT_TRUE(number) << haatText.mid(at).toStdString();
    EXPECT_GT(haatValue, 300);
    EXPECT_TRUE(messageContains(answers, QStringLiteral("no desktop viewer")));

    // Visual horizon from the mobile in the valley: the horizon plotted in
    // its dialog, modal over the main window.
    QWidget* horizonOwner = nullptr;
    // Stays 0 if the dialog never opens, so the check after the command catches that case too.
    std::size_t horizonColours = 0;
    testsupport::WhenModal<frmHorizon>([&](frmHorizon* d) {
        horizonOwner = d->parentWidget();
        // A copy of its own, because Draw paints on the image of the dialog and the comparison
        // needs the state before it.
        const QImage blank = d->Picture1->image().copy();
        d->Combo1->setCurrentIndex(kMobile - 1);
        d->Command1->click();   // Draw
        horizonColours = colourCount(d->Picture1->image());
        EXPECT_GT(changedPixels(blank, d->Picture1->image()), 0) << "no horizon plotted";
        if (const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR"); !folder.isEmpty())
            d->grab().save(folder + QStringLiteral("/tools-visual-horizon.png"));
        d->close();
    });
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuHorizon")));
    EXPECT_EQ(horizonOwner, main);
    EXPECT_GT(horizonColours, 1u);

    // Metric conversion: modeless, the command returns with it open.
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuMetric")));
    QApplication::processEvents();
    // No modal driver is needed here: the window is still open after the command and is found
    // among the shown ones.
    frmConversion* conversion = shownWindow<frmConversion>();
    ASSERT_NE(conversion, nullptr);
    EXPECT_FALSE(conversion->isModal());
    // Nothing else would close it, and an open window would stay over the main window.
    conversion->close();
}

TEST_F(MenuCommandsOnAMap, OptionsDialogsOpenOverTheMainWindow) {
    startWorld();
    // Set inside the callback, so it stays false both when the dialog does not open and when it
    // opens without the main window as its parent.
    bool sunit = false;
    testsupport::WhenModal<frmSunit>([&](frmSunit* d) {
        sunit = d->parentWidget() == main;
        d->Command2->click();   // Cancel
    });
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuSunit")));
    EXPECT_TRUE(sunit);

    // Coordinates: UTM chosen and applied is the stored second system.
    bool coordinates = false;
    testsupport::WhenModal<frmCoor>([&](frmCoor* d) {
        coordinates = d->parentWidget() == main;
        d->Option1[1]->click();   // UTM
        d->Command1->click();     // Apply
    });
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuCoor")));
    EXPECT_TRUE(coordinates);
    // The empty default makes a setting that was never stored fail, instead of passing for a
    // value.
    EXPECT_EQ(ReadSetting(QStringLiteral("Coor"), QString()), QStringLiteral("UTM"));
    // Apply also closes the dialog; nobody clicks anything after it.
    EXPECT_EQ(shownWindow<frmCoor>(), nullptr);
}

TEST_F(MenuCommandsOnAMap, WindowArrangesTwoPicturesCascadedAndTiled) {
    startWorld();
    frmPic* first = newMapPicture();
    frmPic* second = newMapPicture();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    // The position within the main window belongs to the MDI frame around the picture, while the
    // picture's own geometry is relative to that frame and would be alike for both windows. A
    // picture without such a frame stands for itself.
    auto frame = [](frmPic* w) -> QWidget* {
        return w->parentWidget() && qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
    };
    // Both windows start in the normal state, since a maximized one does not have the size and
    // place that an arrangement gives it.
    for (frmPic* w : {first, second}) frame(w)->showNormal();

    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuWindowCascade")));
    QApplication::processEvents();
    QRect a = frame(first)->geometry(), b = frame(second)->geometry();
    EXPECT_NE(a.topLeft(), b.topLeft());
    // Overlap and different corners together describe a cascade; two windows exactly on top of
    // each other would satisfy the overlap alone.
    EXPECT_TRUE(a.intersects(b)) << "cascaded windows overlap";

    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuWindowTileVertical")));
    QApplication::processEvents();
    a = frame(first)->geometry();
    b = frame(second)->geometry();
    // Windows that merely touch pass: a QRect 100 wide from 0 ends at 99, and a neighbour starting
    // at 100 shares no pixel with it.
    EXPECT_FALSE(a.intersects(b)) << "tiled windows do not overlap";
    screenshot(QStringLiteral("window-tiled.png"));
}

TEST_F(MenuCommandsOnAMap, HelpShowsAboutAndHandsTheHelpPageToTheDesktop) {
    startWorld();
    bool about = false;
    testsupport::WhenModal<frmAbout>([&](frmAbout* d) {
        about = d->parentWidget() == main;
        d->close();
    });
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuHelpAbout")));
    EXPECT_TRUE(about);

    // Contents opens the help page; Search opens it at its index.
    testsupport::WriteFile(main->HelpFile, "<html><body>Help</body></html>");
    // Has to exist before the commands run. The help page is a local file, so "file" is the scheme
    // to take over.
    UrlCatcher desktop(QStringLiteral("file"));
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuHelpContents")));
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuHelpSearch")));
    ASSERT_EQ(desktop.urls.size(), 2);
    EXPECT_EQ(desktop.urls[0], QUrl::fromLocalFile(main->HelpFile));
    // The part after # is the fragment: for help.html#index it is "index", and toLocalFile()
    // leaves it out, so the next line can compare the plain path.
    EXPECT_EQ(desktop.urls[1].fragment(), QStringLiteral("index"));
    EXPECT_EQ(desktop.urls[1].toLocalFile(), main->HelpFile);
}

} // namespace

#include "MenuCommandsOnAMapTest.moc"
#include "terrain/RawCellReaders.h"
