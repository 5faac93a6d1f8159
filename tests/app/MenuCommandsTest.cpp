// The whole menu bar of the started program: every item reaches a command,
// the items the program starts greyed are the only greyed ones, and a running
// task leaves only Stop.
#include "tests/app/ProgramRun.h"
#include "tests/core/ModalDriver.h"

#include "mainwindow/MenuTree.h"

#include "core/TaskControl.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>

#include <functional>

using programrun::ProgramRun;

namespace {

using mainwindow::MenuItemKey;
using mainwindow::MenuTable;

// Every item of the menu table that holds a command of its own (no
// separators, no submenu titles, no recent-file or language slots).
std::vector<QString> commandItems() {
    // Collected from the program's own menu table and not from the list written out below, so a
    // command added to the menu is tested without a change here.
    std::vector<QString> keys;
    for (const mainwindow::MenuRows& menu : MenuTable())
        for (const mainwindow::MenuItemRow& row : menu.items) {
            // The name is tested first because rows without one have nothing to look up.
            // Separators and submenu titles are left out by their flags, as they run no command
            // themselves.
            if (!row.name || (row.flags & (mainwindow::kSeparator | mainwindow::kOpensSubmenu))) continue;
            if (QLatin1String(row.name) == QLatin1String(mainwindow::kMruItemName)) continue;
            // Items that share a name are told apart by their index, so the key, and not the bare
            // name, is what finds the action.
            keys.push_back(MenuItemKey(QString::fromLatin1(row.name), row.index));
        }
    return keys;
}

using MenuCommands = ProgramRun;

// Every item of the menu bar in menu order: name, caption ("-" for a
// separator), shortcut. The recent-file and language slots are filled at run
// time and left out.
struct ItemRow {
    const char* key;
    // The & stands before the access key and is part of the text compared, so a moved access key
    // fails the test as well.
    const char* caption;
    // An empty string stands for no shortcut: it makes an empty QKeySequence, equal to that of an
    // action without one.
    const char* shortcut;
};
// The order of the rows is tested, not just their content. The entries of a submenu follow
// directly after its title, and a new menu item needs its row at the matching place. Stop is the
// exception: it is in none of the numbered menus, and the order check leaves it out.
const ItemRow kMenuBar[] = {
        {"mnuFileNewNet", "&New networks", ""},
        {"mnuFileOpenNet", "&Open networks", "Ctrl+O"},
        {"mnuFileSaveAll", "&Save networks", "Ctrl+S"},
        {"mnuFileSaveNet", "Save networks as...", ""},
        {"mnuFileNet", "&Networks properties", "Ctrl+N"},
        {"mnuFileUnit", "&Unit properties", "Ctrl+U"},
        {"mnuFileBar1", "-", ""},
        {"mnuFileOpenMap", "Open map", ""},
        {"mnuFileSaveMap", "Save map as...", ""},
        {"mnuFileMap", "Map properties", "F8"},
        {"mnuFileMapPrev", "Previous map", ""},
        {"mnuFileMapNext", "Next map", ""},
        {"mnuFileBar2", "-", ""},
        {"mnuFileNewPic", "New picture", ""},
        {"mnuFileOpenPic", "Open picture", ""},
        {"mnuFileSavePic", "Save picture as...", ""},
        {"mnuFilePic", "Picture properties", "Ctrl+I"},
        {"mnuFileBar3", "-", ""},
        {"mnuFilePrint", "&Print", "Ctrl+P"},
        {"mnuFileBar5", "-", ""},
        {"mnuFileBar6", "-", ""},
        {"mnuFileExit", "&Exit", ""},
        {"mnuEditCopy", "&Copy", "Ctrl+C"},
        {"mnuEditPaste", "&Paste", ""},
        {"mnuEditPasteNew", "Paste as &new picture", "Ctrl+V"},
        {"mnuEditBar1", "-", ""},
        {"mnuEditMerge", "&Merge pictures...", "F7"},
        {"mnuEditBar3", "-", ""},
        {"mnuGRll", "Draw &grid...", ""},
        {"mnuCircle", "Draw rings...", ""},
        {"mnuObj", "Draw &objects", ""},
        {"mnuObjects(1)", "&Filled areas", ""},
        {"mnuObjects(2)", "&Lines", ""},
        {"mnuObjects(3)", "&Text labels", ""},
        {"mnuObjects(4)", "&Cities labels", ""},
        {"mnuObjects(5)", "&All", ""},
        {"mnuEditbar40", "-", ""},
        {"mnuImpTxt", "&Import from text file", ""},
        {"mnuEditbar5", "-", ""},
        {"mnuFitpic", "Fit to a window", ""},
        {"mnuRot", "Rotate/Stretch", ""},
        {"mnuFlood", "Flood", ""},
        {"mnuStrat", "Stratification", ""},
        {"mnuContour", "Elevation contour", ""},
        {"mnuGrey", "Force gray scale", ""},
        {"mnuShadow", "Shadow", ""},
        {"mnuEditbar6", "-", ""},
        {"mnuLegend", "Redraw last legend", ""},
        {"mnuPicScale", "Distance scale", ""},
        {"mnuDisScale(0)", "Bottom Right", ""},
        {"mnuDisScale(1)", "Bottom Left", ""},
        {"mnuDisScale(2)", "Top Right", ""},
        {"mnuDisScale(3)", "Top left", ""},
        {"mnuCorners", "Corners coordinates", ""},
        {"mnuEditbar7", "-", ""},
        {"mnuFixmap", "Fit map to picture/selection", "F9"},
        {"mnuFitMapUnits", "Fit map to units", ""},
        {"mnuOrtho", "Orthorectify", ""},
        {"mnuProject", "Projection", ""},
        {"mnuViewGrid", "Elevation &grid", ""},
        {"mnuViewWorld", "&World map", "Ctrl+W"},
        {"mnuSwapWmap", "Swap World map", ""},
        {"mnuViewBar0", "-", ""},
        {"mnuPeak", "&Find peak elevation", "Ctrl+F"},
        {"mnuLow", "&Find lowest elevation", ""},
        {"mnuViewBar1", "-", ""},
        {"mnuViewShowNet", "&Show networks", ""},
        {"mnuShowNet(0)", "All", ""},
        {"mnuShowNet(1)", "Units", ""},
        {"mnuShowNet(2)", "Lines", ""},
        {"mnuViewHideNet", "&Hide networks", ""},
        {"mnuViewAutoRedraw", "&Networks autoRedraw", ""},
        {"mnuViewBar2", "-", ""},
        {"mnuViewFlight", "Flight", ""},
        {"mnuViewBar3", "-", ""},
        {"mnuViewToolbar", "Toolbar", ""},
        {"mnuViewStatusBar", "Status Bar", ""},
        {"mnuMouseCoor", "Mouse coordinates", ""},
        {"mnuViewBar4", "-", ""},
        {"mnuViewFull", "Full Screen", ""},
        {"mnuRadioLink", "Radio &link", "F2"},
        {"mnuRadioCoverage", "&Radio coverage", ""},
        {"mnuCov(0)", "&Single polar", "F3"},
        {"mnuCov(1)", "&Combined cartesian", "F4"},
        {"mnuCov(2)", "&Interference", ""},
        {"mnuCov(3)", "&Fresnel", ""},
        {"mnuCov(4)", "-", ""},
        {"mnuCov(5)", "&Find best sites", "F5"},
        {"mnuCov(6)", "&Route", "F6"},
        {"mnuVisualCoverage", "&Visual coverage", "F11"},
        {"mnuHorizon", "Visual &Horizon", "F12"},
        {"mnuFox", "Fox hunt", ""},
        {"mnuHaat", "HAAT", ""},
        {"mnuToolBar0", "-", ""},
        {"mnuManager", "Network manager", ""},
        {"mnuObject", "Object editor", ""},
        {"mnuAntenna", "Antenna pattern viewer", ""},
        {"mnuReport", "Network report", ""},
        {"mnuMonitor", "Multicast monitor", ""},
        {"mnuToolBar1", "-", ""},
        {"mnuMetric", "Metric conversion", "Ctrl+M"},
        {"mnuGPS", "&GPS", ""},
        {"mnuAPRS", "&APRS", ""},
        {"mnuPreferences", "&Internet", ""},
        {"mnuData", "&Elevation data", ""},
        {"mnuSunit", "&S-Unit", ""},
        {"mnuTool", "&Toolbar", ""},
        {"mnuCoor", "&Coordinates", ""},
        {"mnuLang", "&Language", ""},
        {"mnuWindowCascade", "&Cascade", ""},
        {"mnuWindowTileHorizontal", "Tile &horizontal", ""},
        {"mnuWindowTileVertical", "Tile &vertical", ""},
        {"mnuWindowArrangeIcons", "&Arrange icons", ""},
        {"mnuHelpContents", "&Contents", ""},
        {"mnuHelpSearch", "&Search", ""},
        {"mnuHelpBar1", "-", ""},
        {"mnuHelpCheck", "Check for web &update", ""},
        {"mnuHelpBar2", "-", ""},
        {"mnuHelpAbout", "&About", ""},
        {"mnuStop", "&Stop", ""},
};

// Works in two passes over the same table. The first looks up each row by key and compares what
// the item shows; the second walks the real menus and compares the sequence. The first pass also
// guarantees that no lookup in the second one yields null.
TEST_F(MenuCommands, EveryItemHasItsCaptionAndShortcutInMenuOrder) {
    // Created before Main so that messages shown during the start are answered and not left
    // waiting for a click.
    testsupport::MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    frmMain* main = MainForm();
    ASSERT_NE(main, nullptr);
    for (const ItemRow& row : kMenuBar) {
        const QString key = QString::fromLatin1(row.key);
        QAction* item = main->menuItem(key);
        ASSERT_NE(item, nullptr) << row.key;
        // A separator has neither caption nor shortcut to compare, so the row ends here.
        if (QLatin1String(row.caption) == QLatin1String("-")) {
            EXPECT_TRUE(item->isSeparator()) << row.key;
            continue;
        }
        EXPECT_EQ(item->text(), QString::fromUtf8(row.caption)) << row.key;
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut))) << row.key;
    }
    // Menu order: within each menu, the table's items come in the table's order.
    QStringList order;
    for (int m = 1; m <= mainwindow::kMenuCount; ++m) {
        // A std::function because the walk calls itself for submenus, and a lambda held in an auto
        // variable cannot name itself. The reference to walk stays valid, as it is used within the
        // same pass of the loop.
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            for (QAction* a : menu->actions()) {
                // The action is traced back to its key by comparing pointers. Actions that belong
                // to no row, such as the recent-file slots, add nothing to the order.
                for (const ItemRow& row : kMenuBar)
                    if (main->menuItem(QString::fromLatin1(row.key)) == a) order << QString::fromLatin1(row.key);
                // Descending right after the title gives the order of the table: mnuViewShowNet,
                // then mnuShowNet(0) to mnuShowNet(2), then mnuViewHideNet.
                if (a->menu()) walk(a->menu());
            }
        };
        walk(main->topMenu(m));
    }
    QStringList expected;
    // Stop is taken out because the walk covers the numbered menus alone. Were it placed inside
    // one of them, it would turn up in the walked order and the lists would differ.
    for (const ItemRow& row : kMenuBar)
        if (QLatin1String(row.key) != QLatin1String(mainwindow::kStopItemName)) expected << QString::fromLatin1(row.key);
    // Comparing whole lists finds an item that is missing, misplaced or present twice.
    EXPECT_EQ(order, expected);
}


TEST_F(MenuCommands, EveryItemOfTheStartedProgramReachesItsCommand) {
    testsupport::MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    frmMain* main = MainForm();
    ASSERT_NE(main, nullptr);
    // Greyed until the program has something for them to act on; the test opens nothing, so they
    // must still be greyed here.
    const QSet<QString> greyedAtStart = {"mnuFileMapPrev", "mnuFileMapNext", "mnuSwapWmap"};
    for (const QString& key : commandItems()) {
        QAction* item = main->menuItem(key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        // Works in both directions: a listed item that is enabled fails, and so does an unlisted
        // one that is greyed.
        EXPECT_EQ(item->isEnabled(), !greyedAtStart.contains(key)) << key.toStdString();
    }
}

// Runs a command and closes whatever modal window it opens; the names of
// the windows it opened.
QStringList modalWindowsOpenedBy(frmMain* main, const QString& name, int index = -1) {
    // The index -1 stands for an item without one. The lambda runs before this function returns,
    // so its references to the parameters hold.
    return testsupport::ModalWindowsOpenedBy([&] { main->runCommand(name, index); });
}

// These commands need a picture to work on. Silent means two things here, and both are checked: no
// modal window for any case, and no message over the whole run.
TEST_F(MenuCommands, WithNoWindowOpenThePictureCommandsDoNothingSilently) {
    testsupport::MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    frmMain* main = MainForm();
    ASSERT_NE(main, nullptr);
    struct Case {
        const char* name;
        int index;
    };
    // Commands with an index are entries of the coverage submenu, for example mnuCov with 5 for
    // Find best sites; -1 marks an item that stands alone.
    const Case cases[] = {{"mnuCov", 1}, {"mnuCov", 2}, {"mnuCov", 5}, {"mnuCov", 6}, {"mnuFox", -1},
                          {"mnuLegend", -1}, {"mnuEditMerge", -1}, {"mnuRot", -1}, {"mnuGrey", -1},
                          {"mnuFitpic", -1}};
    // Counted after the start, so messages of the start-up itself do not matter.
    const std::size_t messagesBefore = answers.messages().size();
    for (const Case& c : cases) {
        // Looked at before each case, because the expectation makes sense only without an active
        // window. The skip leaves the whole test, not just this case.
        if (main->activeChild()) GTEST_SKIP() << "a window is open at start-up";
        EXPECT_TRUE(modalWindowsOpenedBy(main, QString::fromLatin1(c.name), c.index).isEmpty())
            << c.name << "(" << c.index << ")";
    }
    // A command that put up a message box instead of a dialog would be noticed here.
    EXPECT_EQ(answers.messages().size(), messagesBefore);
}

// Follows the menu bar through the three states before, during and after a task. Between BeginTask
// and EndTask there are only EXPECT checks: a failing ASSERT would leave the test with the task
// still running and carry that state into later tests.
TEST_F(MenuCommands, DuringATaskOnlyStopIsOffered) {
    testsupport::MessageCapture answers(6);
    ASSERT_TRUE(Main(QString()));
    frmMain* main = MainForm();
    ASSERT_NE(main, nullptr);
    QAction* stop = main->menuItem(QString::fromLatin1(mainwindow::kStopItemName));
    ASSERT_NE(stop, nullptr);
    EXPECT_FALSE(stop->isEnabled());

    BeginTask(1);
    // Menus are numbered from 1 up to and including kMenuCount. The title's own action is tested,
    // since greying it closes off everything below it.
    for (int m = 1; m <= mainwindow::kMenuCount; ++m)
        EXPECT_FALSE(main->topMenu(m)->menuAction()->isEnabled()) << "menu(" << m << ")";
    EXPECT_TRUE(stop->isEnabled());
    // Greyed menus stop the mouse, but a command can also be called by name. The refusal shows as
    // false, and no link window opens.
    EXPECT_FALSE(main->runCommand(QStringLiteral("mnuRadioLink")));   // refused while the task runs
    EndTask();

    // The end of the task has to undo both changes: the menus come back and Stop is greyed again,
    // as before the start.
    for (int m = 1; m <= mainwindow::kMenuCount; ++m)
        EXPECT_TRUE(main->topMenu(m)->menuAction()->isEnabled()) << "menu(" << m << ")";
    EXPECT_FALSE(stop->isEnabled());
}

} // namespace
