#pragma once
// The menu bar of the main window: seven menus menu(1..7) "&File" ..
// "&Help" and the top-level item "&Stop", every item with its name, caption,
// shortcut and start state. Items are found by name: "mnuFileOpenNet", or
// with the index of a control array, "mnuCov(3)".
#include <QHash>
#include <QSet>
#include <QString>

#include <array>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

namespace mainwindow {

enum MenuItemFlag : unsigned {
    kSeparator = 1u << 0,
    kStartsDisabled = 1u << 1,   // enabled later by its owner
    kCheckable = 1u << 2,
    kStartsChecked = 1u << 3,
    kStartsHidden = 1u << 4,
    kOpensSubmenu = 1u << 5,     // the items up to the matching kEndsSubmenu go in it
    kEndsSubmenu = 1u << 6,      // marker row, no item
};

struct MenuItemRow {
    const char* name;
    int index;           // index in its control array, -1 for a plain item
    const char* caption;
    const char* shortcut;
    unsigned flags;
};

inline constexpr int kMenuCount = 7;

struct MenuRows {
    const char* caption;
    std::vector<MenuItemRow> items;
};

// menu(1) .. menu(7) in order.
const std::array<MenuRows, kMenuCount>& MenuTable();

// "mnuCov(3)" for an item of a control array, else the plain name.
QString MenuItemKey(const QString& name, int index = -1);

// A menu caption as text to read elsewhere (status bar, dialog captions): the
// access-key marks go, "&&" stays one "&" ("&Find peak" -> "Find peak").
QString CaptionWithoutAccessKeys(const QString& caption);

inline constexpr int kFirstMruIndex = 0;
inline constexpr char kMruItemName[] = "mnuFileMRU";
inline constexpr char kLanguageItemName[] = "mnuLanguage";
inline constexpr char kStopItemName[] = "mnuStop";
inline constexpr char kLanguageMenuName[] = "mnuLang";

// The built menu bar: the items by key and the seven menus.
struct MenuTree {
    std::array<QMenu*, kMenuCount + 1> menus{};   // menus[1..7]; menus[0] unused
    QHash<QString, QAction*> items;               // every named item, separators included
    QAction* stop = nullptr;
    QSet<QString> ownerManaged;                   // items that start disabled: their owner enables them

    QAction* item(const QString& key) const { return items.value(key, nullptr); }
};

// Fills the menu bar. The Window menu's window list and the language items
// are added later by the main window.
MenuTree BuildMenuTree(QMenuBar* bar);

} // namespace mainwindow
