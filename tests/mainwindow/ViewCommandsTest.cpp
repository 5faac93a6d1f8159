#include "MainWindowFixture.h"

#include "coordinates/CoordinateState.h"
#include "core/ProgramSettings.h"
#include "core/TaskControlForTests.h"
#include "pictures/CursorReadout.h"
#include "tests/support/TestSupport.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace mainwindow;

namespace {

using ViewCommands = MainWindowTest;

TEST_F(ViewCommands, ToolbarClickedTwiceHidesAndShowsTheStrip) {
    frmMain& w = make();
    item("mnuViewToolbar")->trigger();
    EXPECT_FALSE(strip()->isVisible());
    EXPECT_FALSE(item("mnuViewToolbar")->isChecked());
    item("mnuViewToolbar")->trigger();
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_TRUE(item("mnuViewToolbar")->isChecked());

    EXPECT_TRUE(w.runCommand(QStringLiteral("mnuViewStatusBar")));   // a run by name toggles the same way
    EXPECT_FALSE(status()->isVisible());
    EXPECT_FALSE(item("mnuViewStatusBar")->isChecked());
}

TEST_F(ViewCommands, ElevationGridTogglesAndShowsTheViewerAtTheCursor) {
    make();
    const CursorReadoutHooks saved = cursorReadoutHooks();
    std::vector<GeoPoint> viewer;
    cursorReadoutHooks().showGridViewer = [&](const GridViewerContents& c) { viewer.push_back(c.cursor); };
    coordinateState().CursorLon = -73.5f;
    coordinateState().CursorLat = 45.25f;

    item("mnuViewGrid")->trigger();   // off: the viewer no longer follows
    EXPECT_FALSE(item("mnuViewGrid")->isChecked());
    EXPECT_TRUE(viewer.empty());
    item("mnuViewGrid")->trigger();   // on again: shown at once for the last position
    EXPECT_TRUE(item("mnuViewGrid")->isChecked());
    ASSERT_EQ(viewer.size(), 1u);
    EXPECT_FLOAT_EQ(viewer[0].lon_deg, -73.5f);
    EXPECT_FLOAT_EQ(viewer[0].lat_deg, 45.25f);

    item("mnuViewGrid")->setChecked(false);
    clickButton(33);   // the toolbar button checks the item rather than toggling it
    EXPECT_TRUE(item("mnuViewGrid")->isChecked());
    clickButton(33);
    EXPECT_TRUE(item("mnuViewGrid")->isChecked());
    EXPECT_EQ(viewer.size(), 3u);
    cursorReadoutHooks() = saved;
}

TEST_F(ViewCommands, CursorReadoutFollowsThePublishedPosition) {
    frmMain& w = make();
    ShowCursorPosition(-73.5f, 45.5f, 0);
    EXPECT_TRUE(status()->progressLabel().contains(QStringLiteral("45")));
    EXPECT_EQ(w.DecLat, " 45.5");
    EXPECT_EQ(w.DecLon, "-73.5");
    const QString before = status()->progressLabel();
    SetTaskCodeForTests(Task::Draw2DMap);   // frozen during a task
    ShowCursorPosition(10.0f, 10.0f, 0);
    EXPECT_EQ(status()->progressLabel(), before);
}

TEST_F(ViewCommands, CoordinatesOptionsOpenOverTheMainWindow) {
    make();
    QString shown, frameTitle;
    onModal([&](QWidget* modal) {
        shown = modal->objectName();
        if (auto* frame = modal->findChild<QGroupBox*>(QStringLiteral("Frame2"))) frameTitle = frame->title();
        modal->close();
    });
    item("mnuCoor")->trigger();
    EXPECT_EQ(shown, "frmCoor");
    EXPECT_TRUE(frameTitle.contains(QStringLiteral("Status Bar"))) << frameTitle.toStdString();
}

TEST_F(ViewCommands, SUnitOptionsOpenOverTheMainWindowAndOkStoresTheScale) {
    make();
    const LinkToolSettings saved = programSettings().link;
    programSettings().link.SU1_uV = 0;
    programSettings().link.SU3_uV = 0;
    programSettings().link.SU2_dB = 6;
    programSettings().link.SU4_dB = 3;
    EXPECT_TRUE(item("mnuSunit")->isEnabled());
    QString shown;
    onModal([&](QWidget* modal) {
        shown = modal->objectName();
        // "IARU Region 1 standard", then OK.
        if (auto* iaru = modal->findChild<QRadioButton*>(QStringLiteral("Option2_1"))) iaru->click();
        if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("Command1"))) ok->click();
    });
    item("mnuSunit")->trigger();
    EXPECT_EQ(shown, "frmSunit");
    EXPECT_FLOAT_EQ(programSettings().link.SU1_uV, 50.06f);
    EXPECT_FLOAT_EQ(programSettings().link.SU4_dB, 6.0f);
    programSettings().link = saved;
}

TEST_F(ViewCommands, CommandsOfOtherPartsComeAliveWhenTheirHookIsSet) {
    frmMain& w = make();
    emit w.topMenu(3)->aboutToShow();
    EXPECT_FALSE(item("mnuViewWorld")->isEnabled());
    EXPECT_FALSE(item("mnuShowNet(1)")->isEnabled());
    EXPECT_TRUE(item("mnuViewToolbar")->isEnabled());

    std::vector<int> modes;
    hooks().drawNetwork = [&](int mode) { modes.push_back(mode); };
    hooks().showWorldMap = [&](bool swap) { modes.push_back(swap ? 101 : 100); };
    emit w.topMenu(3)->aboutToShow();
    EXPECT_TRUE(item("mnuShowNet(1)")->isEnabled());
    EXPECT_TRUE(item("mnuViewWorld")->isEnabled());
    EXPECT_FALSE(item("mnuSwapWmap")->isEnabled());   // until the world map enables it
    for (int i = 0; i < 3; ++i) item(QStringLiteral("mnuShowNet(%1)").arg(i))->trigger();
    item("mnuViewWorld")->trigger();
    item("mnuSwapWmap")->setEnabled(true);
    item("mnuSwapWmap")->trigger();
    clickButton(37);   // "Show networks"
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 2, 100, 101, 0}));
}

TEST_F(ViewCommands, FindLowestPutsItsCaptionInTheStatusLine) {
    frmMain& w = make();
    std::vector<std::pair<QWidget*, bool>> searches;
    QStringList texts;
    hooks().findPeakElevation = [&](QWidget* window, bool lowest) { searches.emplace_back(window, lowest); };
    hooks().redrawMarkersAllForms = [&](const QString& text) { texts << text; };
    auto* picture = new QLabel(QStringLiteral("map"));
    picture->setObjectName(QStringLiteral("frmPic"));
    w.mdiArea()->addSubWindow(picture)->show();
    emit w.topMenu(3)->aboutToShow();   // the user opens the View menu
    item("mnuLow")->trigger();
    item("mnuPeak")->trigger();
    EXPECT_EQ(searches, (std::vector<std::pair<QWidget*, bool>>{{picture, true}, {picture, false}}));
    // The status line shows the captions without their access-key marks.
    EXPECT_EQ(texts, (QStringList{"Find lowest elevation", "Find peak elevation"}));
}

TEST_F(ViewCommands, FullScreenNeedsAPictureWindowAndAlwaysRestoresThePointer) {
    frmMain& w = make();
    std::vector<QWidget*> shown;
    bool hourglassMeanwhile = false;
    hooks().showFullScreen = [&](QWidget* picture) {
        shown.push_back(picture);
        hourglassMeanwhile = QApplication::overrideCursor() != nullptr;
    };
    w.MDIForm_Resize();
    item("mnuViewFull")->trigger();   // no window open: nothing
    EXPECT_TRUE(shown.empty());

    auto* other = new QLabel;
    other->setObjectName(QStringLiteral("frmGridView"));
    w.mdiArea()->addSubWindow(other)->show();
    item("mnuViewFull")->trigger();   // not a picture window
    EXPECT_TRUE(shown.empty());

    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("frmPic"));
    QMdiSubWindow* sub = w.mdiArea()->addSubWindow(picture);
    sub->show();
    w.mdiArea()->setActiveSubWindow(sub);
    item("mnuViewFull")->trigger();
    EXPECT_EQ(shown, std::vector<QWidget*>{picture});
    EXPECT_TRUE(hourglassMeanwhile);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ViewCommands, WindowMenuTilesAndListsTheChildWindows) {
    frmMain& w = make();
    std::vector<QMdiSubWindow*> subs;
    for (const char* title : {"Map 1", "Map & Links"}) {
        auto* pic = new QLabel;
        QMdiSubWindow* sub = w.mdiArea()->addSubWindow(pic);
        sub->setWindowTitle(QString::fromUtf8(title));
        sub->show();
        subs.push_back(sub);
    }
    item("mnuWindowTileHorizontal")->trigger();
    const QRect area = w.mdiArea()->viewport()->rect();
    EXPECT_EQ(subs[0]->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    EXPECT_EQ(subs[1]->geometry().top(), area.height() / 2);
    item("mnuWindowTileVertical")->trigger();
    EXPECT_EQ(subs[0]->geometry(), QRect(0, 0, area.width() / 2, area.height()));

    emit w.topMenu(6)->aboutToShow();
    QStringList listed;
    for (QAction* a : w.topMenu(6)->actions())
        if (!a->isSeparator() && a->objectName().isEmpty()) listed << a->text();
    EXPECT_EQ(listed, (QStringList{"&1 Map 1", "&2 Map && Links"}));
}

TEST_F(ViewCommands, HelpOpensThePageThroughTheDesktop) {
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("vlteng.html"));
    testsupport::WriteFile(page, "<html><body>help</body></html>");
    frmMain& w = make();
    w.HelpFile = page;
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    item("mnuHelpContents")->trigger();
    item("mnuHelpSearch")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 2u);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(page));
    EXPECT_EQ(catcher.urls[1].toLocalFile(), page);
    EXPECT_EQ(catcher.urls[1].fragment(), "index");
}

TEST_F(ViewCommands, AMissingHelpFileIsNamedInTheStatusLine) {
    frmMain& w = make();
    w.HelpFile = QStringLiteral("/nonexistent/folder/vlteng.html");
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    item("mnuHelpContents")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_TRUE(catcher.urls.empty());
    EXPECT_EQ(status()->statusText(), "Help file not found: /nonexistent/folder/vlteng.html");
}

// Without a web browser the desktop cannot show the page: Contents and
// Search both say so and name the page and its folder, to be opened by hand.
TEST_F(ViewCommands, HelpThatCannotBeShownNamesThePageToOpenByHand) {
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("vlteng.html"));
    testsupport::WriteFile(page, "<html><body>help</body></html>");
    frmMain& w = make();
    w.HelpFile = page;
    std::vector<QUrl> asked;
    w.openHelpPage = [&asked](const QUrl& url) {
        asked.push_back(url);
        return false;
    };
    for (const char* command : {"mnuHelpContents", "mnuHelpSearch"}) {
        SCOPED_TRACE(command);
        testsupport::MessageCapture messages;
        item(command)->trigger();
        ASSERT_EQ(messages.messages().size(), 1u);
        const QString text = messages.messages()[0].text;
        EXPECT_TRUE(text.contains(QStringLiteral("vlteng.html"))) << text.toStdString();
        EXPECT_TRUE(text.contains(dir.path())) << text.toStdString();
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], QUrl::fromLocalFile(page));
    EXPECT_EQ(asked[1].fragment(), QStringLiteral("index"));
    // A desktop that shows it says nothing.
    w.openHelpPage = [](const QUrl&) { return true; };
    testsupport::MessageCapture messages;
    item("mnuHelpContents")->trigger();
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ViewCommands, TheProgramShipsItsHelpPage) {
    frmMain& w = make();
    EXPECT_TRUE(QFileInfo(w.HelpFile).isAbsolute());
    EXPECT_TRUE(QFileInfo::exists(w.HelpFile)) << w.HelpFile.toStdString();
}

TEST_F(ViewCommands, StopWhileIdleChangesNothing) {
    frmMain& w = make();
    EXPECT_TRUE(w.runCommand(QStringLiteral("mnuStop")));
    EXPECT_FALSE(TaskGoesOn());
}

TEST_F(ViewCommands, WebCheckIsAskedForByTheUser) {
    frmMain& w = make();
    std::vector<int> calls;
    hooks().checkWebVersion = [&](int mode) { calls.push_back(mode); };
    item("mnuHelpCheck")->trigger();   // still disabled: the menu was not opened since
    w.runCommand(QStringLiteral("mnuHelpCheck"));
    EXPECT_EQ(calls, std::vector<int>{-1});
}

TEST_F(ViewCommands, AboutShowsTheAboutBoxOverTheMainWindow) {
    make();
    QString shown;
    onModal([&](QWidget* modal) {
        shown = modal->objectName();
        EXPECT_EQ(modal->parentWidget(), window.get());
        modal->close();
    });
    item("mnuHelpAbout")->trigger();
    EXPECT_EQ(shown, "frmAbout");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ViewCommands, MetricConversionOpensTheFreeStandingTool) {
    make();
    item("mnuMetric")->trigger();
    QWidget* tool = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmConversion") && w->isVisible()) tool = w;
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->isModal());
    tool->close();
}

TEST_F(ViewCommands, AutoRedrawTakesItsSetting) {
    WriteSetting(QStringLiteral("NetAutoRedraw"), QStringLiteral("True"));
    make();
    EXPECT_TRUE(item("mnuViewAutoRedraw")->isChecked());
    item("mnuViewAutoRedraw")->trigger();
    EXPECT_FALSE(item("mnuViewAutoRedraw")->isChecked());
}

} // namespace
