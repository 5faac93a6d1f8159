/*
 * Drives the main window through real mouse and key events, menu actions and hooks that stand in
 * for the rest of the program. Each test first stores whatever the window must find at start-up,
 * such as settings, language names or hidden lights, then calls make(), and connects commands to
 * the finished window. Results are read back from the toolbar strip, the menu items and the status
 * bar. Tasks, the poll clock, status lights and language are state shared beyond the window, so
 * tests begin and end tasks in pairs or set that state explicitly.
 */
#include "MainWindowFixture.h"

#include "core/Language.h"
#include "core/UserMessages.h"
#include "core/TaskControlForTests.h"
#include "mainwindow/frmMenu.h"
#include "mainwindow/WindowPlacement.h"
#include "pictures/frmPic.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureWindows.h"
#include "platform/RegistryStore.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

using namespace mainwindow;

namespace {

// Covers the idle window with nothing stored: Stop is disabled in the menu and absent from the
// toolbar.
TEST_F(MainWindowTest, OpensWithMenusToolbarAndStatusBar) {
    frmMain& w = make();
    EXPECT_EQ(MainForm(), &w);
    EXPECT_EQ(w.windowTitle(), "Velatra");
    QStringList titles;
    for (QAction* a : w.menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Tools", "&Options", "&Window", "&Help", "&Stop"}));
    EXPECT_FALSE(item("mnuStop")->isEnabled());

    EXPECT_EQ(buttons().separators.size(), 8u);
    // Stop is left out whatever the table says, since it belongs to a running task; the other
    // buttons follow their shownByDefault entry.
    for (int k = 0; k < kToolbarButtonCount; ++k)
        EXPECT_EQ(buttons().visible[k], k != kStopButton && ToolbarButtons()[k].shownByDefault) << k;
    EXPECT_FALSE(buttons().labelVisible);   // "Land cover" is off by default

    EXPECT_EQ(status()->progressLabel(), "Ready");
    EXPECT_EQ(status()->statusText(), "-");
    EXPECT_FALSE(status()->progressVisible());
    for (int i = 0; i < kStatusLightCount; ++i) EXPECT_TRUE(status()->lightWidget(i)->isVisible());
}

// With nothing stored, the first window is as wide as its status bar needs
// to show the cursor read-out of the default fields whole, where the
// screen has the room; a 1024 px screen has it at 96 dpi.
TEST_F(MainWindowTest, FirstWindowShowsTheCursorReadOutWhole) {
    const QString readout = QStringLiteral("45°30'30\"N  173°30'30\"W   x=1234 y=1234 Map= -123.4m");
    frmMain& w = make();
    const double needed_twips = status()->windowWidthShowing_twips(readout);
    EXPECT_LE(TwipsToPixelsX(needed_twips), 1024) << "a 1024 px screen cannot show it whole";
    const int free_px = w.screen()->availableGeometry().width();
    // A screen narrower than the need caps the expected width, and one pixel is allowed for
    // rounding from twips.
    EXPECT_GE(w.frameGeometry().width(), std::min(free_px, TwipsToPixelsX(needed_twips)) - 1);

    // At that width the read-out panel shows it whole, not shortened.
    status()->layOut(needed_twips, true);
    // The bar is laid out at the needed width first, so the rest of the test holds even on a
    // screen too narrow for such a window.
    status()->setProgressLabel(readout);
    auto* label = status()->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), readout);
    // Equal text only proves that nothing was shortened; the label must also be wide enough not to
    // clip it.
    EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(readout));
}

// Zero in the four stored bounds stands for a maximised window, not for one of no size. The size
// grip goes, as a maximised window cannot be dragged larger.
TEST_F(MainWindowTest, StoredZeroBoundsOpenMaximisedWithoutSizeGrip) {
    for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
        WriteSetting(QString::fromLatin1(key), QStringLiteral("0"));
    frmMain& w = make();
    EXPECT_EQ(w.ChildState, kWindowMaximised);
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(status()->sizeGrip()->isVisible());
}

TEST_F(MainWindowTest, StoredBoundsThatFitOpenANormalWindowWithSizeGrip) {
    WriteSetting(QStringLiteral("MainLeft"), QStringLiteral("1500"));
    WriteSetting(QStringLiteral("MainTop"), QStringLiteral("1200"));
    WriteSetting(QStringLiteral("MainWidth"), QStringLiteral("9000"));
    WriteSetting(QStringLiteral("MainHeight"), QStringLiteral("6000"));
    frmMain& w = make();
    EXPECT_EQ(w.ChildState, kWindowNormal);
    // Stored bounds are in twips, 1440 to the inch: at 96 dpi 15 twips make a pixel, so 9000
    // become 600.
    EXPECT_EQ(w.width(), TwipsToPixelsX(9000));
    EXPECT_TRUE(status()->sizeGrip()->isVisible());
}

TEST_F(MainWindowTest, ToolbarFollowsTheActButSetting) {
    // One character per toolbar entry, in entry order: '1' shows it, '0' hides it. Only entry 0 is
    // switched off here, and the land cover label, off by default, comes on with the rest.
    QString text(64, QLatin1Char('1'));
    text[0] = QLatin1Char('0');
    WriteSetting(QStringLiteral("ActBut"), text);
    make();
    EXPECT_FALSE(buttons().visible[0]);
    EXPECT_TRUE(buttons().visible[3]);
    EXPECT_TRUE(buttons().labelVisible);
    EXPECT_EQ(buttons().left[1], 4);   // button 1 takes the first place
}

TEST_F(MainWindowTest, AMalformedActButSettingGivesTheDefaultToolbar) {
    // One character more than the 64 of a proper setting. Had the zeros been used, button 0 would
    // be hidden, so its being visible shows that the whole text was rejected.
    WriteSetting(QStringLiteral("ActBut"), QString(65, QLatin1Char('0')));
    make();
    EXPECT_EQ(ToolbarShown(), ToolbarFlagsFromActBut(QString::fromLatin1(kActButDefault)));
    EXPECT_TRUE(buttons().visible[0]);
}

// An item stays disabled until its command is connected. The menu item and button 1 then reach the
// same handler, hence two runs.
TEST_F(MainWindowTest, ConnectedCommandRunsFromItsMenuItemAndToolbarButton) {
    frmMain& w = make();
    EXPECT_FALSE(item("mnuFileOpenNet")->isEnabled());   // nothing connected yet
    int opened = 0;
    w.connectCommand(QStringLiteral("mnuFileOpenNet"), [&] { ++opened; });
    EXPECT_TRUE(item("mnuFileOpenNet")->isEnabled());
    item("mnuFileOpenNet")->trigger();
    clickButton(1);
    EXPECT_EQ(opened, 2);
}

TEST_F(MainWindowTest, ControlArrayCommandsGetTheirIndex) {
    frmMain& w = make();
    std::vector<int> runs;
    // Connected under the bare name, one handler serves the whole array and receives the index.
    // For a button that is the index of its command, not the button's number: 43 passes 0 and 44
    // passes 1.
    w.connectCommand(QStringLiteral("mnuCov"), [&](int i) { runs.push_back(i); });
    item("mnuCov(3)")->trigger();
    clickButton(43);   // "Polar radio coverage"
    clickButton(44);   // "Cartesian radio coverage"
    EXPECT_EQ(runs, (std::vector<int>{3, 0, 1}));
}

TEST_F(MainWindowTest, AButtonWithoutItsCommandDoesNothing) {
    make();
    EXPECT_FALSE(window->commandAvailable(QStringLiteral("mnuFileNewNet")));
    clickButton(0);   // nothing connected: no crash, nothing runs
    // -1 means no button is left drawn as pressed after the click.
    EXPECT_EQ(strip()->hotButtonIndex(), -1);
}

// A press only marks the button; the command waits for the release and runs if that falls on the
// same button. Sliding from button 0 to button 2 therefore runs neither of them.
TEST_F(MainWindowTest, ReleasingOutsideThePressedButtonRunsNothing) {
    frmMain& w = make();
    int runs = 0;
    w.connectCommand(QStringLiteral("mnuFileNewNet"), [&] { ++runs; });
    QTest::mousePress(strip(), Qt::LeftButton, {}, buttonCentre(0));
    EXPECT_EQ(strip()->hotButtonIndex(), 0);
    EXPECT_NE(strip()->hotButtonState(), 0);   // drawn pressed
    QTest::mouseRelease(strip(), Qt::LeftButton, {}, buttonCentre(2));
    EXPECT_EQ(runs, 0);
    QTest::mousePress(strip(), Qt::LeftButton, {}, buttonCentre(0));
    QTest::mouseRelease(strip(), Qt::LeftButton, {}, buttonCentre(0) + QPoint(5, 5));   // still on it
    EXPECT_EQ(runs, 1);
}

TEST_F(MainWindowTest, TheGapBetweenTwoButtonsIsSharedFourToThree) {
    frmMain& w = make();
    std::vector<int> runs;
    w.connectCommand(QStringLiteral("mnuFileNewNet"), [&] { runs.push_back(0); });
    w.connectCommand(QStringLiteral("mnuFileOpenNet"), [&] { runs.push_back(1); });
    const int rightOf0 = buttons().left[0] + kButtonImage_px;   // first pixel after image 0
    const int y = buttons().top[0] + 8;
    // Clicks each of the seven pixels after image 0 in turn: offsets 0 to 3 still belong to button
    // 0, offsets 4 to 6 already to button 1.
    for (int dx = 0; dx < 7; ++dx) QTest::mouseClick(strip(), Qt::LeftButton, {}, QPoint(rightOf0 + dx, y));
    EXPECT_EQ(runs, (std::vector<int>{0, 0, 0, 0, 1, 1, 1}));
}

// The right button acts like the left one on a toolbar button; only on the empty part of the strip
// does it open the chooser.
TEST_F(MainWindowTest, RightButtonOnAToolbarButtonRunsItsCommand) {
    frmMain& w = make();
    int runs = 0;
    w.connectCommand(QStringLiteral("mnuFileSaveAll"), [&] { ++runs; });
    clickButton(2, Qt::RightButton);
    EXPECT_EQ(runs, 1);
}

TEST_F(MainWindowTest, ATaskLocksMenusAndToolbarDownToStop) {
    frmMain& w = make();
    int runs = 0;
    w.connectCommand(QStringLiteral("mnuFileNewNet"), [&] { ++runs; });
    // Taken before the task starts, because the button is then hidden and the click below must
    // land where it used to be.
    const QPoint newNet = buttonCentre(0);

    BeginTask(Task::Download);
    // Top menus are numbered from 1, so 1 to 7 run from File to Help, and Stop, the eighth, is the
    // one left usable.
    for (int m = 1; m <= 7; ++m) EXPECT_FALSE(w.topMenu(m)->menuAction()->isEnabled()) << m;
    EXPECT_TRUE(item("mnuStop")->isEnabled());
    for (int k = 0; k < kStopButton; ++k) EXPECT_FALSE(buttons().visible[k]) << k;
    EXPECT_TRUE(buttons().visible[kStopButton]);
    EXPECT_TRUE(status()->progressVisible());
    // The label starts at 1% as soon as the task begins, before any progress is reported.
    EXPECT_EQ(status()->progressLabel(), "1%");
    EXPECT_EQ(status()->statusText(), "Getting file from internet...");

    QTest::mouseClick(strip(), Qt::LeftButton, {}, newNet);   // where "New networks" stood
    EXPECT_FALSE(w.runCommand(QStringLiteral("mnuFileNewNet")));   // a shortcut cannot reach it either
    EXPECT_EQ(runs, 0);

    clickButton(kStopButton);
    // Stop only asks: TaskGoesOn() turns false, and the task is expected to notice and call
    // EndTask(), which brings back the menus and buttons.
    EXPECT_FALSE(TaskGoesOn());
    EndTask();
    EXPECT_EQ(status()->statusText(), "Stopped by user.");
    EXPECT_EQ(status()->progressLabel(), "Ready");
    EXPECT_FALSE(status()->progressVisible());
    EXPECT_TRUE(w.topMenu(1)->menuAction()->isEnabled());
    EXPECT_FALSE(item("mnuStop")->isEnabled());
    EXPECT_TRUE(buttons().visible[0]);
    EXPECT_FALSE(buttons().visible[kStopButton]);
    // The same command works again, and a count of 1 confirms that neither attempt during the task
    // got through.
    clickButton(0);
    EXPECT_EQ(runs, 1);
}

TEST_F(MainWindowTest, StopMenuItemStopsTheTaskAndCompletedTasksSaySo) {
    frmMain& w = make();
    BeginTask(Task::OpenMapFile);
    // Progress is not given in percent: 256 reads back as 50, half of the scale.
    SetProgress(256);
    EXPECT_EQ(status()->progressPercent(), 50);
    EndTask();
    EXPECT_EQ(status()->statusText(), "Completed.");

    // A second task shows that the closing text depends on how each one ended: "Completed." from
    // the first gives way to "Stopped by user.".
    BeginTask(Task::OpenMapFile);
    item("mnuStop")->trigger();
    EXPECT_FALSE(TaskGoesOn());
    EndTask();
    EXPECT_EQ(status()->statusText(), "Stopped by user.");
    Q_UNUSED(w);
}

TEST_F(MainWindowTest, ChooserFromTheRightButtonAppliesTicksWhenClosedWithItsCloseBox) {
    make();
    // Both positions are noted before the chooser changes the row, to show afterwards that button
    // 2 moved into the place of button 1.
    const int left2 = buttons().left[2];
    const int left1 = buttons().left[1];
    // The handler is set before the click, since the chooser is modal and the click returns only
    // once it is closed.
    onModal([](QWidget* modal) {
        auto* chooser = qobject_cast<frmMenu*>(modal);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), "Toolbar");
        chooser->checkBox(1)->setChecked(false);
        chooser->checkBox(kLandCoverEntry)->setChecked(true);
        chooser->close();   // the close box: no cancel, the ticks apply
    });
    // Two pixels in from the bottom right corner lies the empty part of the strip, where a right
    // click opens the chooser instead of running a command.
    QTest::mouseClick(strip(), Qt::RightButton, {}, QPoint(strip()->width() - 2, strip()->height() - 2));
    EXPECT_FALSE(ToolbarShown()[1]);
    EXPECT_TRUE(ToolbarShown()[kLandCoverEntry]);
    // The chooser has no box for Stop, so its flag must come through unchanged; losing it would
    // leave a running task without its button.
    EXPECT_TRUE(ToolbarShown()[kStopButton]);
    EXPECT_EQ(buttons().left[2], left1);   // the row closed up
    EXPECT_NE(buttons().left[2], left2);
    EXPECT_TRUE(buttons().labelVisible);
}

// Escape usually cancels a dialog, but here it closes the chooser and keeps the ticks, just as the
// close box does.
TEST_F(MainWindowTest, ChooserFromTheOptionsMenuAppliesTicksOnEscape) {
    frmMain& w = make();
    onModal([](QWidget* modal) {
        auto* chooser = qobject_cast<frmMenu*>(modal);
        ASSERT_NE(chooser, nullptr);
        EXPECT_TRUE(chooser->checkBox(0)->isChecked());
        EXPECT_FALSE(chooser->checkBox(3)->isChecked());
        chooser->checkBox(3)->setChecked(true);
        QTest::keyClick(chooser, Qt::Key_Escape);
    });
    EXPECT_TRUE(w.runCommand(QStringLiteral("mnuTool")));
    EXPECT_TRUE(ToolbarShown()[3]);
    EXPECT_TRUE(buttons().visible[3]);
}

TEST_F(MainWindowTest, ChooserArrangesEveryEntryInColumnsOfTwentyPixelRows) {
    make();
    // The chooser is built directly on a copy of the current flags and never run as a modal
    // dialog, so its layout can be measured at leisure.
    ToolbarFlags flags = ToolbarShown();
    frmMenu chooser(flags, QStringLiteral("Toolbar"), window.get());
    EXPECT_GE(chooser.columnCount(), 2);
    EXPECT_EQ(chooser.checkBox(1)->y() - chooser.checkBox(0)->y(), 20);
    EXPECT_EQ(chooser.checkBox(kStopButton), nullptr);   // Stop is not offered
    QCheckBox* last = chooser.checkBox(kLandCoverEntry);
    EXPECT_LE(last->geometry().right(), chooser.width());
    const auto background = [](QCheckBox* box) {   // what the box is filled with
        // The sample is taken two pixels from the right edge at mid-height, away from the tick
        // mark at the left.
        return box->grab().toImage().pixelColor(box->width() - 2, box->height() / 2);
    };
    // The fill colour tells groups of entries apart; one box out of each of three groups is
    // sampled.
    EXPECT_EQ(background(last), QColor(200, 255, 200));
    EXPECT_EQ(background(chooser.checkBox(20)), QColor(255, 255, 200));
    EXPECT_EQ(background(chooser.checkBox(0)), QColor(255, 220, 220));
}

TEST_F(MainWindowTest, LandCoverLabelSwitchesUseLandCoverAndRefreshesTheGrid) {
    // The label is off by default, so all entries are switched on to have something to click.
    WriteSetting(QStringLiteral("ActBut"), QString(64, QLatin1Char('1')));
    make();
    std::vector<bool> refreshed;
    hooks().refreshLandCover = [&](bool forced) { refreshed.push_back(forced); };
    ASSERT_TRUE(buttons().labelVisible);
    const QRect label = buttons().labelRect;
    // Grabs the strip anew on every call, so the colour is the one drawn after the click; two
    // pixels from the left edge keeps off the caption.
    auto labelColour = [&] { return strip()->grab().toImage().pixelColor(label.left() + 2, label.center().y()); };
    EXPECT_EQ(labelColour(), QColor(160, 255, 160));   // on (the default)
    QTest::mouseClick(strip(), Qt::LeftButton, {}, label.center());
    EXPECT_EQ(labelColour(), QColor(255, 160, 140));
    // One click gives exactly one refresh, and an unforced one.
    EXPECT_EQ(refreshed, std::vector<bool>{false});
}

// The transmit and receive lights share the monitor's options, so three double clicks open two
// different commands.
TEST_F(MainWindowTest, DoubleClickOnALightOpensItsOptions) {
    frmMain& w = make();
    std::vector<std::string> opened;
    w.connectCommand(QStringLiteral("mnuGPS"), [&] { opened.push_back("gps"); });
    w.connectCommand(QStringLiteral("mnuMonitor"), [&] { opened.push_back("monitor"); });
    for (int light : {kGpsLight, kTxLight, kRxLight})
        QTest::mouseDClick(status()->lightWidget(light), Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<std::string>{"gps", "monitor", "monitor"}));
}

TEST_F(MainWindowTest, LightsFollowTheLiveSources) {
    frmMain& w = make();
    double now = 1000;
    // The clock is a variable, so time moves only when the test says so. The lamp is lit until
    // 1000.05, and the step to 1000.1 passes that moment without waiting for it.
    SetPollClock([&] { return now; });
    LightStatusLamp(kTxLight, now + 0.05);
    auto lampColour = [&] { return status()->lightWidget(kTxLight)->grab().toImage().pixelColor(3, 3); };
    EXPECT_EQ(lampColour(), kLightLit);
    now += 0.1;
    w.setTimer1Interval(5);   // the poll timer, driven by the injected clock
    // Real time is needed only for the timer to fire: at 5 ms, a wait of 40 ms leaves room for
    // several polls, and one is enough to dim the lamp.
    QTest::qWait(40);
    EXPECT_EQ(lampColour(), kLightDim);
    // An interval of 0 stops the timer here, whereas a bare QTimer set to 0 fires on every pass of
    // the event loop.
    w.setTimer1Interval(0);
    EXPECT_FALSE(w.Timer1()->isActive());

    StatusLights::instance().setShown(kGpsLight, false);   // a closed GPS port hides its light
    EXPECT_FALSE(status()->lightWidget(kGpsLight)->isVisible());
}

// The program starts with the GPS light hidden (no GPS) and shows it when
// GPS is switched on later: its caption shows whole at once, with no resize
// of the window, and the panels after it move right to make room.
TEST_F(MainWindowTest, ALightShownAfterStartUpShowsItsCaptionWhole) {
    // Hidden before make(), so that the window lays out its panels with no lights at all; hiding
    // them later would not give the start-up layout.
    for (int i = 0; i < kStatusLightCount; ++i) StatusLights::instance().setShown(i, false);
    make();
    const QRect progressBefore = status()->panelGeometry(1);
    for (int i = 0; i < kStatusLightCount; ++i) StatusLights::instance().setShown(i, true);
    // Lets pending layout and paint events run before anything is measured.
    QApplication::processEvents();
    const QRect lightsPanel = status()->panelGeometry(0);
    for (int i = 0; i < kStatusLightCount; ++i) {
        const auto* caption = status()->findChild<QLabel*>(QStringLiteral("Label3(%1)").arg(i));
        ASSERT_TRUE(caption);
        SCOPED_TRACE(caption->text().toStdString());
        EXPECT_TRUE(caption->isVisible());
        EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text()));
        // A caption's own coordinates start inside its parent, so its right edge is mapped to the
        // status bar before it is compared with the panel's.
        EXPECT_LE(caption->mapTo(status(), QPoint(caption->width(), 0)).x(), lightsPanel.right());
        EXPECT_LE(status()->lightWidget(i)->mapTo(status(), QPoint(status()->lightWidget(i)->width(), 0)).x(),
                  lightsPanel.right());
    }
    // Equality is allowed: the next panel must not move left, but need not move if there was room
    // already.
    EXPECT_GE(status()->panelGeometry(1).left(), progressBefore.left());
    // To look at (VLT_SCREENSHOT_DIR): the bar with the lights that came on.
    const QString out = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
    // Without the variable no picture is written, and the test does not depend on it.
    if (!out.isEmpty()) EXPECT_TRUE(status()->grab().save(out + "/status-lights-shown-later.png"));
}

// A status text too long for its panel is cut at its end, never in its
// middle; the tool-tip holds it whole.
TEST_F(MainWindowTest, ALongStatusTextIsCutAtItsEnd) {
    make();
    const QString text = QStringLiteral("APRS link: 4424066 bytes dropped, more than the link takes in a poll "
                                        "(65536 bytes) and a good deal more words that cannot fit in any panel");
    status()->setStatusText(text);
    const auto* label = status()->findChild<QLabel*>(QStringLiteral("Label2"));
    ASSERT_TRUE(label);
    const QString shown = label->text();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // U+2026 is the ellipsis. With it taken off, the rest must be a prefix of the full text, which
    // a cut in the middle would not give.
    EXPECT_TRUE(text.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_EQ(label->toolTip(), text);
    // statusText() returns what was set, not the shortened label, so callers can compare it with
    // their own text.
    EXPECT_EQ(status()->statusText(), text);
}

TEST_F(MainWindowTest, OpeningAMenuClosesTheToolWindows) {
    make();
    // Plain widgets are enough, because the tool windows are recognised by their object names.
    QWidget link, monitor, editor, other;
    link.setObjectName(QStringLiteral("frmLink"));
    monitor.setObjectName(QStringLiteral("frmDebug"));
    editor.setObjectName(QStringLiteral("frmObject"));
    other.setObjectName(QStringLiteral("frmNet"));
    for (QWidget* w : {&link, &monitor, &editor, &other}) w->show();
    bool adding = false;
    hooks().objectAddMode = [&] { return adding; };

    // Emits the signal instead of opening the menu, which would wait for the user.
    emit window->topMenu(1)->aboutToShow();
    EXPECT_FALSE(link.isVisible());
    EXPECT_FALSE(monitor.isVisible());
    EXPECT_TRUE(editor.isVisible());   // not adding points: stays open
    EXPECT_TRUE(other.isVisible());

    // The object editor closes only while points are being added. Another menu is used this time,
    // as the rule is not tied to the first.
    adding = true;
    emit window->topMenu(4)->aboutToShow();
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(MainWindowTest, ClosingDuringATaskStopsTheTaskInstead) {
    frmMain& w = make();
    // Sets only the task code, so the window sees a task running without the menus having been
    // locked by BeginTask().
    SetTaskCodeForTests(Task::ExtractSrtm);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.ExitCancelled);
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_TRUE(w.isVisible());

    int asked = 0;
    // True from queryUnload means "do not close". The first call gives 1 == 1 and refuses, the
    // second 2 == 1 and agrees, so the hook is asked once per close.
    hooks().queryUnload = [&] { return ++asked == 1; };   // refuses once, then agrees
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.ExitCancelled);
    EXPECT_EQ(asked, 2);
}

TEST_F(MainWindowTest, RecentFilesAppearInTheFileMenuAndTheCaption) {
    frmMain& w = make();
    for (int i = 0; i < kRecentFileCount; ++i) EXPECT_FALSE(item(QStringLiteral("mnuFileMRU(%1)").arg(i))->isVisible());
    QString project;
    hooks().projectFile = [&] { return project; };
    for (const char* p : {"/nets/Alps.net", "/nets/Valley.csv", "/other/Coast.net"}) {
        // The hook returns this variable, and the caption names the project, so it is set before
        // the list is updated.
        project = QString::fromLatin1(p);
        UpdateMruList(project);
    }
    QStringList captions;
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* a = item(QStringLiteral("mnuFileMRU(%1)").arg(i));
        if (a->isVisible()) captions << a->text();
    }
    // The newest file comes first and the number is its menu accelerator. Only the file name is
    // shown, so the tool-tip carries the full path.
    EXPECT_EQ(captions, (QStringList{"&1 Coast.net", "&2 Valley.csv", "&3 Alps.net"}));
    EXPECT_EQ(item("mnuFileMRU(0)")->toolTip(), "/other/Coast.net");
    EXPECT_EQ(w.windowTitle(), "Coast.net - Velatra");

    std::vector<int> reopened;
    w.connectCommand(QStringLiteral("mnuFileMRU"), [&](int i) { reopened.push_back(i); });
    // The handler gets the index in the menu, counted from 0, not the number shown: "&3" passes 2.
    item("mnuFileMRU(2)")->trigger();
    EXPECT_EQ(reopened, std::vector<int>{2});
}

TEST_F(MainWindowTest, CursorReadoutShowsInTheProgressPanel) {
    frmMain& w = make();
    // Only the first text is displayed; the decimal pair is kept as given, leading space included,
    // for other code to read.
    w.showCursorReadout(QStringLiteral("45°30'00.0\"N  073°30'00.0\"W"), QStringLiteral(" 45.5"),
                        QStringLiteral("-73.5"));
    EXPECT_EQ(status()->progressLabel(), "45°30'00.0\"N  073°30'00.0\"W");
    EXPECT_EQ(w.DecLat, " 45.5");
    EXPECT_EQ(w.DecLon, "-73.5");
}

// The item exists even so; it is hidden rather than left out, which is why it can be looked up.
TEST_F(MainWindowTest, LanguageMenuStaysHiddenInAOneLanguageBuild) {
    make();
    EXPECT_FALSE(item("mnuLang")->isVisible());
}

// Replaces the language state for each test and puts it back after the window has been torn down.
// The names are set before make() because the menu is built from them, and restarting is only
// counted, so that the test program goes on.
class LanguageSwitch : public MainWindowTest {
protected:
    // A multilingual program: three languages in the file, the first in use.
    void SetUp() override {
        MainWindowTest::SetUp();
        LoadLanguage();   // done once; the window's translation leaves the state alone now
        saved = languageState();
        languageState().LangueIndex = 1;
        // Names are numbered from 1, so entry 0 is a blank filler; the blank at 3 gets no menu
        // item.
        languageState().LanguageNames = QStringList{"", "English", "Italiano", ""};
        hooks().restartProgram = [this] { ++restarts; };
        make();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        languageState() = saved;
    }
    // Reads the registry store directly, past any value held in memory; a missing entry gives an
    // empty string.
    static QString storedIndex() {
        return platform::RegistryRead(ProductTitle(), QString::fromLatin1(kSettingsSection), QStringLiteral("LangueIndex"))
            .value_or(QString());
    }
    int restarts = 0;
    LanguageState saved;
};

TEST_F(LanguageSwitch, MenuListsTheLanguagesWithTheCurrentOneChecked) {
    EXPECT_TRUE(item("mnuLang")->isVisible());
    EXPECT_TRUE(item("mnuLanguage(1)")->isChecked());
    EXPECT_FALSE(item("mnuLanguage(2)")->isChecked());
    EXPECT_EQ(item("mnuLanguage(2)")->text(), "Italiano");
    EXPECT_EQ(item("mnuLanguage(3)"), nullptr);
}

TEST_F(LanguageSwitch, ChoosingTheCurrentLanguageAsksNothing) {
    testsupport::MessageCapture capture(MsgResult::Yes);
    item("mnuLanguage(1)")->trigger();
    EXPECT_TRUE(capture.messages().empty());
    // Triggering a checkable item can clear its tick, so the current language must still be marked
    // afterwards.
    EXPECT_TRUE(item("mnuLanguage(1)")->isChecked());
}

TEST_F(LanguageSwitch, NoKeepsTheProgramInItsLanguage) {
    testsupport::MessageCapture capture(MsgResult::No);
    // Compared with its earlier value instead of a fixed one, as nothing may be stored yet.
    const QString before = storedIndex();
    item("mnuLanguage(2)")->trigger();
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text,
              "Switch to Italiano ?\r\n\r\n** Must close and re-open the program **");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(storedIndex(), before);
    EXPECT_TRUE(item("mnuLanguage(1)")->isChecked());
    // The tick must go back to the language in use, although the user clicked the other one.
    EXPECT_FALSE(item("mnuLanguage(2)")->isChecked());
    EXPECT_EQ(restarts, 0);
}

// The user says Yes, but the hook refuses the close. Storing the index and restarting must wait
// until the window has really closed, or the next start would change language after a cancelled
// switch.
TEST_F(LanguageSwitch, ACancelledCloseKeepsTheProgramInItsLanguage) {
    testsupport::MessageCapture capture(MsgResult::Yes);
    hooks().queryUnload = [] { return true; };
    const QString before = storedIndex();
    item("mnuLanguage(2)")->trigger();
    EXPECT_EQ(storedIndex(), before);
    EXPECT_EQ(restarts, 0);
}

TEST_F(LanguageSwitch, YesStoresTheLanguageAndStartsTheProgramAgain) {
    testsupport::MessageCapture capture(MsgResult::Yes);
    hooks().queryUnload = [] { return false; };
    item("mnuLanguage(2)")->trigger();
    // The index is stored as text, and both it and the single restart follow from a close that
    // went through.
    EXPECT_EQ(storedIndex(), "2");
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(window->isVisible());
}

} // namespace

namespace {

// The picture code reaches the main window through free functions. Child state is tested in both
// directions, the window's field read through them and then written by them, so the two cannot be
// separate copies.
TEST_F(MainWindowTest, PictureWindowsShareChildStateReadoutAndClosing) {
    frmMain& w = make();
    w.ChildState = kWindowMaximised;
    EXPECT_EQ(pictures::MainChildState(), kWindowMaximised);
    pictures::SetMainChildState(kWindowNormal);
    EXPECT_EQ(w.ChildState, kWindowNormal);

    pictures::SetMainCursorReadout(QStringLiteral("45°30'N  73°30'W x=10 y=20"));
    EXPECT_EQ(status()->progressLabel(), "45°30'N  73°30'W x=10 y=20");
    EXPECT_EQ(pictures::MainCursorReadout(), status()->progressLabel());

    bool closingSeen = false;
    hooks().queryUnload = [&] {
        // Sampled inside the query, the only moment when the window is closing but still open. The
        // refusal must clear the flag again, or picture windows would go on believing that the
        // program is ending.
        closingSeen = pictures::MainWindowIsClosing();
        return true;   // refused
    };
    EXPECT_FALSE(pictures::MainWindowIsClosing());
    w.close();
    EXPECT_TRUE(closingSeen);
    EXPECT_FALSE(pictures::MainWindowIsClosing());
}

TEST_F(MainWindowTest, OldPictureTooltipsDisappear) {
    make();
    frmPic* picture = pictures::CreatePictureWindow();
    picture->show();
    picture->Label1->show();
    // The tool-tip is stamped 100. At 110 it is 10 old and stays; at 121 it is 21 old and goes, so
    // the limit lies between the two.
    pollState().PicTooltipTime = 100;
    PollTick(110);
    EXPECT_TRUE(picture->Label1->isVisible());
    PollTick(121);
    EXPECT_FALSE(picture->Label1->isVisible());
    picture->close();
}

} // namespace
