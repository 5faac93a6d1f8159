#include "mainwindow/MenuTree.h"

#include "mainwindow/ToolbarTable.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace mainwindow;

namespace {

class MenuTreeBuilt : public ::testing::Test {
protected:
    QMenuBar bar;
    MenuTree tree = BuildMenuTree(&bar);
    QAction* item(const char* key) const { return tree.item(QString::fromLatin1(key)); }
};

struct ItemCase {
    const char* key;
    const char* caption;
    const char* shortcut;
    const char* parent;   // objectName of the menu that holds it
};

class MenuItems : public MenuTreeBuilt, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(MenuItems, HaveTheirCaptionShortcutAndPlace) {
    const ItemCase& c = GetParam();
    QAction* a = item(c.key);
    ASSERT_NE(a, nullptr) << c.key;
    EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut)));
    bool inParent = false;
    for (QObject* w : a->associatedObjects())
        if (w->objectName() == QLatin1String(c.parent)) inParent = true;
    EXPECT_TRUE(inParent) << c.key << " not in " << c.parent;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, MenuItems,
    ::testing::Values(ItemCase{"mnuFileOpenNet", "&Open networks", "Ctrl+O", "menu(1)"},
                      ItemCase{"mnuFileSaveAll", "&Save networks", "Ctrl+S", "menu(1)"},
                      ItemCase{"mnuFileMap", "Map properties", "F8", "menu(1)"},
                      ItemCase{"mnuFileExit", "&Exit", "", "menu(1)"},
                      ItemCase{"mnuEditPasteNew", "Paste as &new picture", "Ctrl+V", "menu(2)"},
                      ItemCase{"mnuEditMerge", "&Merge pictures...", "F7", "menu(2)"},
                      ItemCase{"mnuObjects(5)", "&All", "", "mnuObj"},
                      ItemCase{"mnuDisScale(3)", "Top left", "", "mnuPicScale"},
                      ItemCase{"mnuFixmap", "Fit map to picture/selection", "F9", "menu(2)"},
                      ItemCase{"mnuViewWorld", "&World map", "Ctrl+W", "menu(3)"},
                      ItemCase{"mnuPeak", "&Find peak elevation", "Ctrl+F", "menu(3)"},
                      ItemCase{"mnuShowNet(2)", "Lines", "", "mnuViewShowNet"},
                      ItemCase{"mnuViewFull", "Full Screen", "", "menu(3)"},
                      ItemCase{"mnuRadioLink", "Radio &link", "F2", "menu(4)"},
                      ItemCase{"mnuCov(0)", "&Single polar", "F3", "mnuRadioCoverage"},
                      ItemCase{"mnuCov(6)", "&Route", "F6", "mnuRadioCoverage"},
                      ItemCase{"mnuVisualCoverage", "&Visual coverage", "F11", "menu(4)"},
                      ItemCase{"mnuHorizon", "Visual &Horizon", "F12", "menu(4)"},
                      ItemCase{"mnuMetric", "Metric conversion", "Ctrl+M", "menu(4)"},
                      ItemCase{"mnuTool", "&Toolbar", "", "menu(5)"},
                      ItemCase{"mnuWindowTileVertical", "Tile &vertical", "", "menu(6)"},
                      ItemCase{"mnuHelpCheck", "Check for web &update", "", "menu(7)"}),
    [](const auto& info) {
        std::string name = info.param.key;
        for (char& ch : name)
            if (ch == '(' || ch == ')') ch = '_';
        return name;
    });

TEST_F(MenuTreeBuilt, StartStates) {
    EXPECT_FALSE(item("mnuFileMapPrev")->isEnabled());
    EXPECT_FALSE(item("mnuFileMapNext")->isEnabled());
    EXPECT_FALSE(item("mnuSwapWmap")->isEnabled());
    EXPECT_FALSE(item("mnuStop")->isEnabled());
    EXPECT_FALSE(item("mnuLang")->isVisible());
    for (const char* key : {"mnuViewGrid", "mnuViewToolbar", "mnuViewStatusBar", "mnuMouseCoor"}) {
        EXPECT_TRUE(item(key)->isCheckable()) << key;
        EXPECT_TRUE(item(key)->isChecked()) << key;
    }
    EXPECT_TRUE(item("mnuViewAutoRedraw")->isCheckable());
    EXPECT_FALSE(item("mnuViewAutoRedraw")->isChecked());
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(tree.item(MenuItemKey(QString::fromLatin1(kMruItemName), i))->isVisible());
    EXPECT_TRUE(item("mnuCov(4)")->isSeparator());
}

TEST_F(MenuTreeBuilt, EveryTableItemIsBuiltOnceAndFoundByItsName) {
    std::set<QString> keys;
    for (const MenuRows& menu : MenuTable())
        for (const MenuItemRow& row : menu.items)
            if (row.name) {
                const QString key = MenuItemKey(QString::fromLatin1(row.name), row.index);
                EXPECT_TRUE(keys.insert(key).second) << "twice: " << key.toStdString();
                EXPECT_NE(tree.item(key), nullptr) << key.toStdString();
            }
    EXPECT_EQ(tree.items.size(), static_cast<qsizetype>(keys.size() + 1));   // and "&Stop"
    for (int m = 1; m <= kMenuCount; ++m) EXPECT_EQ(tree.menus[m]->objectName(), QStringLiteral("menu(%1)").arg(m));
}

TEST_F(MenuTreeBuilt, EveryToolbarButtonRunsAMenuItem) {
    for (int k = 0; k < kToolbarButtonCount; ++k) {
        const ToolbarButton& b = ToolbarButtons()[k];
        if (QLatin1String(b.command) == QLatin1String(kShowGridCommand)) continue;
        EXPECT_NE(tree.item(MenuItemKey(QString::fromLatin1(b.command), b.commandIndex)), nullptr)
            << k << " " << b.command;
    }
}

TEST(MenuItemKeys, ControlArraysCarryTheirIndex) {
    EXPECT_EQ(MenuItemKey(QStringLiteral("mnuCov"), 3), "mnuCov(3)");
    EXPECT_EQ(MenuItemKey(QStringLiteral("mnuFileNet")), "mnuFileNet");
}

} // namespace

// Menu captions shown as plain text lose their access-key marks only.
TEST(MenuCaptions, WithoutAccessKeys) {
    const std::pair<const char*, const char*> cases[] = {
        {"&Find peak elevation", "Find peak elevation"}, {"Radio &link", "Radio link"},
        {"Status Bar", "Status Bar"}, {"Save && close", "Save & close"}, {"Trailing &", "Trailing "}, {"", ""}};
    for (const auto& [caption, plain] : cases)
        EXPECT_EQ(mainwindow::CaptionWithoutAccessKeys(QString::fromUtf8(caption)), QString::fromUtf8(plain)) << caption;
}
