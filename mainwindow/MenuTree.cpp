#include "mainwindow/MenuTree.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <stack>

namespace mainwindow {

namespace {

constexpr unsigned S = kSeparator;
constexpr unsigned Off = kStartsDisabled;
constexpr unsigned Checked = kCheckable | kStartsChecked;
constexpr unsigned Sub = kOpensSubmenu;
constexpr unsigned End = kEndsSubmenu;

std::vector<MenuItemRow> fileMenu() {
    std::vector<MenuItemRow> items = {
        {"mnuFileNewNet", -1, "&New networks", "", 0},
        {"mnuFileOpenNet", -1, "&Open networks", "Ctrl+O", 0},
        {"mnuFileSaveAll", -1, "&Save networks", "Ctrl+S", 0},
        {"mnuFileSaveNet", -1, "Save networks as...", "", 0},
        {"mnuFileNet", -1, "&Networks properties", "Ctrl+N", 0},
        {"mnuFileUnit", -1, "&Unit properties", "Ctrl+U", 0},
        {"mnuFileBar1", -1, "-", "", S},
        {"mnuFileOpenMap", -1, "Open map", "", 0},
        {"mnuFileSaveMap", -1, "Save map as...", "", 0},
        {"mnuFileMap", -1, "Map properties", "F8", 0},
        {"mnuFileMapPrev", -1, "Previous map", "", Off},
        {"mnuFileMapNext", -1, "Next map", "", Off},
        {"mnuFileBar2", -1, "-", "", S},
        {"mnuFileNewPic", -1, "New picture", "", 0},
        {"mnuFileOpenPic", -1, "Open picture", "", 0},
        {"mnuFileSavePic", -1, "Save picture as...", "", 0},
        {"mnuFilePic", -1, "Picture properties", "Ctrl+I", 0},
        {"mnuFileBar3", -1, "-", "", S},
        {"mnuFilePrint", -1, "&Print", "Ctrl+P", 0},
        {"mnuFileBar5", -1, "-", "", S},
    };
    for (int i = 0; i < 8; ++i) items.push_back({kMruItemName, i, "", "", kStartsHidden});
    items.push_back({"mnuFileBar6", -1, "-", "", S});
    items.push_back({"mnuFileExit", -1, "&Exit", "", 0});
    return items;
}

std::vector<MenuItemRow> editMenu() {
    return {
        {"mnuEditCopy", -1, "&Copy", "Ctrl+C", 0},
        {"mnuEditPaste", -1, "&Paste", "", 0},
        {"mnuEditPasteNew", -1, "Paste as &new picture", "Ctrl+V", 0},
        {"mnuEditBar1", -1, "-", "", S},
        {"mnuEditMerge", -1, "&Merge pictures...", "F7", 0},
        {"mnuEditBar3", -1, "-", "", S},
        {"mnuGRll", -1, "Draw &grid...", "", 0},
        {"mnuCircle", -1, "Draw rings...", "", 0},
        {"mnuObj", -1, "Draw &objects", "", Sub},
        {"mnuObjects", 1, "&Filled areas", "", 0},
        {"mnuObjects", 2, "&Lines", "", 0},
        {"mnuObjects", 3, "&Text labels", "", 0},
        {"mnuObjects", 4, "&Cities labels", "", 0},
        {"mnuObjects", 5, "&All", "", 0},
        {nullptr, -1, nullptr, nullptr, End},
        {"mnuEditbar40", -1, "-", "", S},
        {"mnuImpTxt", -1, "&Import from text file", "", 0},
        {"mnuEditbar5", -1, "-", "", S},
        {"mnuFitpic", -1, "Fit to a window", "", 0},
        {"mnuRot", -1, "Rotate/Stretch", "", 0},
        {"mnuFlood", -1, "Flood", "", 0},
        {"mnuStrat", -1, "Stratification", "", 0},
        {"mnuContour", -1, "Elevation contour", "", 0},
        {"mnuGrey", -1, "Force gray scale", "", 0},
        {"mnuShadow", -1, "Shadow", "", 0},
        {"mnuEditbar6", -1, "-", "", S},
        {"mnuLegend", -1, "Redraw last legend", "", 0},
        {"mnuPicScale", -1, "Distance scale", "", Sub},
        {"mnuDisScale", 0, "Bottom Right", "", 0},
        {"mnuDisScale", 1, "Bottom Left", "", 0},
        {"mnuDisScale", 2, "Top Right", "", 0},
        {"mnuDisScale", 3, "Top left", "", 0},
        {nullptr, -1, nullptr, nullptr, End},
        {"mnuCorners", -1, "Corners coordinates", "", 0},
        {"mnuEditbar7", -1, "-", "", S},
        {"mnuFixmap", -1, "Fit map to picture/selection", "F9", 0},
        {"mnuFitMapUnits", -1, "Fit map to units", "", 0},
        {"mnuOrtho", -1, "Orthorectify", "", 0},
        {"mnuProject", -1, "Projection", "", 0},
    };
}

std::vector<MenuItemRow> viewMenu() {
    return {
        {"mnuViewGrid", -1, "Elevation &grid", "", Checked},
        {"mnuViewWorld", -1, "&World map", "Ctrl+W", 0},
        {"mnuSwapWmap", -1, "Swap World map", "", Off},
        {"mnuViewBar0", -1, "-", "", S},
        {"mnuPeak", -1, "&Find peak elevation", "Ctrl+F", 0},
        {"mnuLow", -1, "&Find lowest elevation", "", 0},
        {"mnuViewBar1", -1, "-", "", S},
        {"mnuViewShowNet", -1, "&Show networks", "", Sub},
        {"mnuShowNet", 0, "All", "", 0},
        {"mnuShowNet", 1, "Units", "", 0},
        {"mnuShowNet", 2, "Lines", "", 0},
        {nullptr, -1, nullptr, nullptr, End},
        {"mnuViewHideNet", -1, "&Hide networks", "", 0},
        {"mnuViewAutoRedraw", -1, "&Networks autoRedraw", "", kCheckable},
        {"mnuViewBar2", -1, "-", "", S},
        {"mnuViewFlight", -1, "Flight", "", 0},
        {"mnuViewBar3", -1, "-", "", S},
        {"mnuViewToolbar", -1, "Toolbar", "", Checked},
        {"mnuViewStatusBar", -1, "Status Bar", "", Checked},
        {"mnuMouseCoor", -1, "Mouse coordinates", "", Checked},
        {"mnuViewBar4", -1, "-", "", S},
        {"mnuViewFull", -1, "Full Screen", "", 0},
    };
}

std::vector<MenuItemRow> toolsMenu() {
    return {
        {"mnuRadioLink", -1, "Radio &link", "F2", 0},
        {"mnuRadioCoverage", -1, "&Radio coverage", "", Sub},
        {"mnuCov", 0, "&Single polar", "F3", 0},
        {"mnuCov", 1, "&Combined cartesian", "F4", 0},
        {"mnuCov", 2, "&Interference", "", 0},
        {"mnuCov", 3, "&Fresnel", "", 0},
        {"mnuCov", 4, "-", "", S},
        {"mnuCov", 5, "&Find best sites", "F5", 0},
        {"mnuCov", 6, "&Route", "F6", 0},
        {nullptr, -1, nullptr, nullptr, End},
        {"mnuVisualCoverage", -1, "&Visual coverage", "F11", 0},
        {"mnuHorizon", -1, "Visual &Horizon", "F12", 0},
        {"mnuFox", -1, "Fox hunt", "", 0},
        {"mnuHaat", -1, "HAAT", "", 0},
        {"mnuToolBar0", -1, "-", "", S},
        {"mnuManager", -1, "Network manager", "", 0},
        {"mnuObject", -1, "Object editor", "", 0},
        {"mnuAntenna", -1, "Antenna pattern viewer", "", 0},
        {"mnuReport", -1, "Network report", "", 0},
        {"mnuMonitor", -1, "Multicast monitor", "", 0},
        {"mnuToolBar1", -1, "-", "", S},
        {"mnuMetric", -1, "Metric conversion", "Ctrl+M", 0},
    };
}

std::vector<MenuItemRow> optionsMenu() {
    return {
        {"mnuGPS", -1, "&GPS", "", 0},
        {"mnuAPRS", -1, "&APRS", "", 0},
        {"mnuPreferences", -1, "&Internet", "", 0},
        {"mnuData", -1, "&Elevation data", "", 0},
        {"mnuSunit", -1, "&S-Unit", "", 0},
        {"mnuTool", -1, "&Toolbar", "", 0},
        {"mnuCoor", -1, "&Coordinates", "", 0},
        {kLanguageMenuName, -1, "&Language", "", Sub | kStartsHidden},
        {nullptr, -1, nullptr, nullptr, End},
    };
}

std::vector<MenuItemRow> windowMenu() {
    return {
        {"mnuWindowCascade", -1, "&Cascade", "", 0},
        {"mnuWindowTileHorizontal", -1, "Tile &horizontal", "", 0},
        {"mnuWindowTileVertical", -1, "Tile &vertical", "", 0},
        {"mnuWindowArrangeIcons", -1, "&Arrange icons", "", 0},
    };
}

std::vector<MenuItemRow> helpMenu() {
    return {
        {"mnuHelpContents", -1, "&Contents", "", 0},
        {"mnuHelpSearch", -1, "&Search", "", 0},
        {"mnuHelpBar1", -1, "-", "", S},
        {"mnuHelpCheck", -1, "Check for web &update", "", 0},
        {"mnuHelpBar2", -1, "-", "", S},
        {"mnuHelpAbout", -1, "&About", "", 0},
    };
}

QAction* addItem(QMenu* menu, const MenuItemRow& row, const QString& key) {
    QAction* action = nullptr;
    if (row.flags & kSeparator) {
        action = menu->addSeparator();
    } else {
        action = menu->addAction(QString::fromUtf8(row.caption));
        if (row.shortcut && *row.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        action->setCheckable(row.flags & kCheckable);
        action->setChecked(row.flags & kStartsChecked);
        action->setEnabled(!(row.flags & kStartsDisabled));
    }
    action->setObjectName(key);
    action->setVisible(!(row.flags & kStartsHidden));
    return action;
}

} // namespace

const std::array<MenuRows, kMenuCount>& MenuTable() {
    static const std::array<MenuRows, kMenuCount> table = {{
        {"&File", fileMenu()},
        {"&Edit", editMenu()},
        {"&View", viewMenu()},
        {"&Tools", toolsMenu()},
        {"&Options", optionsMenu()},
        {"&Window", windowMenu()},
        {"&Help", helpMenu()},
    }};
    return table;
}

QString MenuItemKey(const QString& name, int index) {
    if (index < 0) return name;
    return name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

QString CaptionWithoutAccessKeys(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && ++i >= caption.size()) break;
        text += caption[i];
    }
    return text;
}

MenuTree BuildMenuTree(QMenuBar* bar) {
    MenuTree tree;
    const auto& table = MenuTable();
    for (int m = 0; m < kMenuCount; ++m) {
        QMenu* top = bar->addMenu(QString::fromUtf8(table[m].caption));
        top->setObjectName(MenuItemKey(QStringLiteral("menu"), m + 1));
        tree.menus[m + 1] = top;
        std::stack<QMenu*> open;
        open.push(top);
        for (const MenuItemRow& row : table[m].items) {
            if (row.flags & kEndsSubmenu) {
                open.pop();
                continue;
            }
            const QString key = MenuItemKey(QString::fromLatin1(row.name), row.index);
            if (row.flags & kOpensSubmenu) {
                QMenu* sub = open.top()->addMenu(QString::fromUtf8(row.caption));
                sub->setObjectName(key);
                sub->menuAction()->setObjectName(key);
                sub->menuAction()->setVisible(!(row.flags & kStartsHidden));
                tree.items.insert(key, sub->menuAction());
                open.push(sub);
                continue;
            }
            tree.items.insert(key, addItem(open.top(), row, key));
            if (row.flags & kStartsDisabled) tree.ownerManaged.insert(key);
        }
    }
    tree.stop = bar->addAction(QStringLiteral("&Stop"));
    tree.stop->setObjectName(QString::fromLatin1(kStopItemName));
    tree.stop->setEnabled(false);
    tree.items.insert(QString::fromLatin1(kStopItemName), tree.stop);
    return tree;
}

} // namespace mainwindow
