// Which menu items are greyed as the program goes from nothing but the
// start-up to a map and a network, to a picture, to a running task and back:
// only the items whose owner greys them ever are (the map history items until
// the first map, Swap World map until a world map is shown, Stop outside a
// task), and a running task leaves nothing but Stop.
#include "tests/app/SyntheticWorld.h"

#include "core/TaskControl.h"
#include "mainwindow/MenuTree.h"

#include <QAction>
#include <QMenu>

#include <set>

using syntheticworld::SyntheticWorld;

namespace {

// Every item of the menu tree that runs a command of its own (no separators,
// submenu titles, recent-file or language slots), by key.
std::vector<QString> commandItems() {
    std::vector<QString> keys;
    for (const mainwindow::MenuRows& menu : mainwindow::MenuTable())
        for (const mainwindow::MenuItemRow& row : menu.items) {
            if (!row.name || (row.flags & (mainwindow::kSeparator | mainwindow::kOpensSubmenu))) continue;
            if (QLatin1String(row.name) == QLatin1String(mainwindow::kMruItemName)) continue;
            keys.push_back(mainwindow::MenuItemKey(QString::fromLatin1(row.name), row.index));
        }
    return keys;
}

class MenuEnabledStates : public SyntheticWorld {
protected:
    // Opens every menu as a user would (which brings the items' states up to
    // date) and lists the greyed command items.
    std::set<QString> greyedItems() {
        for (int m = 1; m <= mainwindow::kMenuCount; ++m) emit main->topMenu(m)->aboutToShow();
        std::set<QString> greyed;
        for (const QString& key : commandItems()) {
            const QAction* item = main->menuItem(key);
            EXPECT_NE(item, nullptr) << key.toStdString();
            if (item && !item->isEnabled()) greyed.insert(key);
        }
        return greyed;
    }
    static std::string listed(const std::set<QString>& keys) {
        QStringList list(keys.begin(), keys.end());
        return list.join(QLatin1Char(' ')).toStdString();
    }
    void expectMenusOpen(bool open) {
        for (int m = 1; m <= mainwindow::kMenuCount; ++m)
            EXPECT_EQ(main->topMenu(m)->menuAction()->isEnabled(), open) << "menu(" << m << ")";
        EXPECT_EQ(main->menuItem(QString::fromLatin1(mainwindow::kStopItemName))->isEnabled(), !open);
    }
    void expectDisplayChecks() {
        for (const char* item : {"mnuViewGrid", "mnuViewToolbar", "mnuViewStatusBar", "mnuMouseCoor"})
            EXPECT_TRUE(main->menuItem(QString::fromLatin1(item))->isChecked()) << item;
    }
};

TEST_F(MenuEnabledStates, OnlyTheOwnerGreyedItemsAreGreyedWithAndWithoutMapNetworkPictureAndTask) {
    ASSERT_TRUE(Main(QString()));
    main = MainForm();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->activeChild(), nullptr);

    // (a) Nothing but the start-up: no map yet, so no map history.
    const std::set<QString> atStart = {"mnuFileMapPrev", "mnuFileMapNext", "mnuSwapWmap"};
    EXPECT_EQ(listed(greyedItems()), listed(atStart));
    expectMenusOpen(true);
    expectDisplayChecks();

    // (b) A map opened through the menu and a network on it: the history
    // holds a map, and its two items come alive for good.
    openMapThroughMenu();
    ASSERT_EQ(terrain::state().mapHistory.count(), 1);
    placeNetwork();
    const std::set<QString> withMap = {"mnuSwapWmap"};
    EXPECT_EQ(listed(greyedItems()), listed(withMap));
    expectMenusOpen(true);

    // (c) A map picture open and active: nothing more is greyed; the
    // picture commands test the picture when they run.
    frmPic* picture = newMapPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(listed(greyedItems()), listed(withMap));
    expectMenusOpen(true);
    expectDisplayChecks();

    // (d) During a task only Stop is offered; a command started meanwhile
    // does not run.
    BeginTask(1);
    expectMenusOpen(false);
    QAction* autoRedraw = main->menuItem(QStringLiteral("mnuViewAutoRedraw"));
    const bool autoRedrawBefore = autoRedraw->isChecked();
    EXPECT_FALSE(main->runCommand(QStringLiteral("mnuViewAutoRedraw")));
    EXPECT_EQ(autoRedraw->isChecked(), autoRedrawBefore);
    EXPECT_FALSE(main->runCommand(QStringLiteral("mnuFileNewPic")));
    // Stop ends it at the task's next look.
    EXPECT_TRUE(main->runCommand(QString::fromLatin1(mainwindow::kStopItemName)));
    EXPECT_FALSE(TaskGoesOn());
    EndTask();
    expectMenusOpen(true);
    EXPECT_EQ(listed(greyedItems()), listed(withMap));
}

TEST_F(MenuEnabledStates, PreviousAndNextMapWalkTheMapHistory) {
    startWorld();
    // A second map: the first one saved under another name and opened again.
    const QString second = work.filePath(QStringLiteral("second.map"));
    ASSERT_TRUE(terrain::SaveMapFile(second));
    chooseFile(second);
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuFileOpenMap")));
    ASSERT_EQ(terrain::state().mapHistory.count(), 2);
    EXPECT_EQ(terrain::state().mapHistory.current, 2);

    ASSERT_TRUE(main->menuItem(QStringLiteral("mnuFileMapPrev"))->isEnabled());
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuFileMapPrev")));
    EXPECT_EQ(terrain::state().mapHistory.current, 1);
    // At the start of the history Previous stays where it is.
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuFileMapPrev")));
    EXPECT_EQ(terrain::state().mapHistory.current, 1);
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuFileMapNext")));
    EXPECT_EQ(terrain::state().mapHistory.current, 2);
    // The items stay enabled at both ends of the history.
    EXPECT_TRUE(main->menuItem(QStringLiteral("mnuFileMapPrev"))->isEnabled());
    EXPECT_TRUE(main->menuItem(QStringLiteral("mnuFileMapNext"))->isEnabled());
}

} // namespace
