// Every key of every menu runs the command its menu names, whatever window
// of the program has the keyboard, and no key is claimed by two commands:
// the toolkit's own commands (a picture window's built-in close on Ctrl+W, a
// text box's delete-line on Ctrl+U) give our keys up, and a window's own
// keys (the radio link window's Ctrl+P) win over the main window's.
#include "tests/app/SyntheticWorld.h"

#include "core/WindowKeys.h"
#include "link/frmLink.h"
#include "mainwindow/KeyOwners.h"
#include "mainwindow/MenuTree.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureWindowRegistry.h"
#include "views/frmAnimate.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

namespace {

// What the program printed on its log meanwhile.
QStringList& printed() {
    static QStringList lines;
    return lines;
}

void capture(QtMsgType, const QMessageLogContext&, const QString& text) { printed() << text; }

QStringList ambiguities() {
    QStringList found;
    for (const QString& line : printed())
        if (line.contains(QLatin1String("Ambiguous shortcut"))) found << line;
    return found;
}

struct MenuKey {
    QAction* item;
    QKeySequence key;
};

// Every item of the bar's menus that has a key, read from the menus.
void collectKeys(const QList<QAction*>& actions, std::vector<MenuKey>& keys) {
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        if (a->menu()) {
            collectKeys(a->menu()->actions(), keys);
            continue;
        }
        for (const QKeySequence& k : a->shortcuts()) keys.push_back({a, k});
    }
}

std::vector<MenuKey> keysOf(const QMenuBar* bar) {
    std::vector<MenuKey> keys;
    collectKeys(bar->actions(), keys);
    return keys;
}

// "mnuCov(3)" -> ("mnuCov", 3).
std::pair<QString, int> splitKey(const QString& key) {
    const qsizetype open = key.indexOf(u'(');
    if (open < 0) return {key, -1};
    return {key.left(open), key.mid(open + 1, key.size() - open - 2).toInt()};
}

bool isTextBox(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

// A control of `window` that takes the keyboard and edits no text.
QWidget* plainControl(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) continue;
        if (isTextBox(w) || isTextBox(w->parentWidget()) || qobject_cast<QMenuBar*>(w)) continue;
        return w;
    }
    return window;
}

class KeyOwners : public syntheticworld::SyntheticWorld {
protected:
    void SetUp() override {
        SyntheticWorld::SetUp();
        printed().clear();
        savedHandler = qInstallMessageHandler(capture);
        startWorld();
        if (HasFatalFailure()) return;
        main->move(0, 0);
        picture = newMapPicture();
        ASSERT_NE(picture, nullptr);
        pictures::state().CurrentPicture = picture;
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main && w->isVisible() && !qobject_cast<QMenu*>(w)) w->close();
        programrun::flushDeletes();
        qInstallMessageHandler(savedHandler);
        SyntheticWorld::TearDown();
    }

    // From now on every command of the main window's menus records its item
    // instead of running.
    void recordCommands() {
        for (const MenuKey& k : keysOf(main->menuBar())) {
            const QString name = splitKey(k.item->objectName()).first;
            main->connectCommand(name, [this, name](int index) { ran << mainwindow::MenuItemKey(name, index); });
        }
    }

    // Gives the keyboard to `control` in its window, as the user's click does.
    static void giveKeyboard(QWidget* control) {
        QWidget* window = control->window();
        window->raise();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        control->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }

    // Gives the keyboard to a picture window, as a click on its picture does.
    void giveKeyboardToPicture(frmPic* w) {
        main->mdiArea()->setActiveSubWindow(w);
        giveKeyboard(w->inner);
    }

    // Presses `key` where the keyboard is, as the user does.
    static void press(const QKeySequence& key) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr) << "no control has the keyboard";
        QTest::keySequence(at, key);
        QApplication::processEvents();
    }

    static frmPic* worldMap() {
        for (frmPic* w : pictures::PictureWindows())
            if (w->windowTitle() == pictures::WorldMapCaptionText()) return w;
        return nullptr;
    }

    QPointer<frmPic> picture;
    QStringList ran;
    QtMessageHandler savedHandler = nullptr;
};

// Each kind of window in turn has the keyboard, and every key of every menu
// of the main window is pressed: the item's own command runs, once, and
// nothing is ambiguous; a key the window keeps (the link window's Ctrl+P)
// runs no main command. Then the link window's own menu keys run its items.
TEST_F(KeyOwners, EveryMenuKeyRunsItsCommandWhicheverWindowHasTheKeyboard) {
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuViewWorld")));
    QApplication::processEvents();
    const QPointer<frmPic> world = worldMap();
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuRadioLink")));
    QApplication::processEvents();
    const QPointer<frmLink> link = frmLink::current();
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuObject")));
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuMonitor")));
    QApplication::processEvents();
    QPointer<QWidget> editor, monitor;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("frmObject") && w->isVisible()) editor = w;
        if (w->objectName() == QLatin1String("frmDebug") && w->isVisible()) monitor = w;
    }
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(monitor, nullptr);
    const QPointer<frmAnimate> animation = frmAnimate::instance(main);
    animation->show();
    QApplication::processEvents();

    recordCommands();
    const std::vector<MenuKey> keys = keysOf(main->menuBar());
    ASSERT_GE(keys.size(), 20u) << "the menus hold the program's keys";

    struct Kind {
        const char* what;
        std::function<void()> give;
        QPointer<QWidget> window;
    };
    const std::vector<Kind> kinds = {
        {"the map picture", [&] { giveKeyboardToPicture(picture); }, picture.data()},
        {"the world map", [&] { giveKeyboardToPicture(world); }, world.data()},
        {"the radio link window", [&] { giveKeyboard(link->Picture1); }, link.data()},
        {"the animation window", [&] { giveKeyboard(plainControl(animation)); }, animation.data()},
        {"the object editor", [&] { giveKeyboard(plainControl(editor)); }, editor.data()},
        {"the multicast monitor", [&] { giveKeyboard(plainControl(monitor)); }, monitor.data()},
    };
    for (const Kind& kind : kinds) {
        ASSERT_NE(kind.window, nullptr) << kind.what;
        for (const MenuKey& k : keys) {
            const QString how = QStringLiteral("%1 with %2").arg(k.key.toString(), QLatin1String(kind.what));
            kind.give();
            ASSERT_TRUE(kind.window && kind.window->isAncestorOf(QApplication::focusWidget()))
                << how.toStdString() << ": the window does not have the keyboard";
            ran.clear();
            printed().clear();
            press(k.key);
            const bool windowKeeps = DeclaredWindowKeys(kind.window->window()).contains(k.key);
            const QStringList wanted = windowKeeps ? QStringList() : QStringList{k.item->objectName()};
            EXPECT_EQ(ran, wanted) << how.toStdString();
            EXPECT_EQ(ambiguities(), QStringList()) << how.toStdString();
            EXPECT_TRUE(kind.window) << how.toStdString() << " closed the window";
            if (!kind.window) break;
        }
    }
    ASSERT_TRUE(picture && world) << "a key closed a picture window";

    // The link window's own menu keys: its items, not the main window's.
    ASSERT_NE(link, nullptr);
    const std::vector<MenuKey> ownKeys = keysOf(link->findChild<QMenuBar*>());
    ASSERT_FALSE(ownKeys.empty());
    QStringList triggered;
    for (const MenuKey& k : ownKeys) {
        QObject::disconnect(k.item, &QAction::triggered, nullptr, nullptr);
        k.item->setEnabled(true);
        QObject::connect(k.item, &QAction::triggered, [&triggered, k] { triggered << k.item->text(); });
    }
    for (const MenuKey& k : ownKeys) {
        giveKeyboard(link->Picture1);
        ran.clear();
        triggered.clear();
        printed().clear();
        press(k.key);
        EXPECT_EQ(triggered, QStringList{k.item->text()}) << k.key.toString().toStdString();
        EXPECT_EQ(ran, QStringList()) << k.key.toString().toStdString();
        EXPECT_EQ(ambiguities(), QStringList()) << k.key.toString().toStdString();
    }
}

// Ctrl+W with a picture window active opens the world map, and with the
// world map open brings it forward; the picture window stays open.
TEST_F(KeyOwners, CtrlWOpensTheWorldMapOrBringsItForward) {
    ASSERT_EQ(worldMap(), nullptr);
    giveKeyboardToPicture(picture);
    press(QKeySequence(Qt::CTRL | Qt::Key_W));
    const QPointer<frmPic> world = worldMap();
    ASSERT_NE(world, nullptr) << "Ctrl+W opened no world map";
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), world.data());
    ASSERT_NE(picture, nullptr) << "Ctrl+W closed the picture window";

    for (frmPic* from : {picture.data(), world.data()}) {
        giveKeyboardToPicture(from);
        press(QKeySequence(Qt::CTRL | Qt::Key_W));
        EXPECT_EQ(worldMap(), world.data());
        EXPECT_EQ(main->mdiArea()->activeSubWindow(), world.data());
    }
    EXPECT_NE(picture, nullptr);
    EXPECT_NE(world, nullptr) << "Ctrl+W closed the world map";
    int maps = 0;
    for (frmPic* w : pictures::PictureWindows()) maps += w->windowTitle() == pictures::WorldMapCaptionText();
    EXPECT_EQ(maps, 1);
    EXPECT_EQ(ambiguities(), QStringList());
}

// Ctrl+P in the radio link window gives the focus to the profile picture,
// from a height box too; File > Print does not run and nothing is said.
TEST_F(KeyOwners, CtrlPInTheLinkWindowFocusesTheProfile) {
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuRadioLink")));
    QApplication::processEvents();
    const QPointer<frmLink> link = frmLink::current();
    ASSERT_NE(link, nullptr);
    int prints = 0;
    main->connectCommand(QStringLiteral("mnuFilePrint"), [&prints] { ++prints; });
    const std::size_t messagesBefore = answers.messages().size();
    for (QWidget* from : {static_cast<QWidget*>(link->Text1[1]), static_cast<QWidget*>(link->Text1[0])}) {
        giveKeyboard(from);
        ASSERT_EQ(QApplication::focusWidget(), from);
        press(QKeySequence(Qt::CTRL | Qt::Key_P));
        EXPECT_EQ(QApplication::focusWidget(), link->Picture1);
    }
    EXPECT_EQ(prints, 0);
    EXPECT_EQ(answers.messages().size(), messagesBefore);
    EXPECT_EQ(ambiguities(), QStringList());
}

// A height box of the link window keeps the keys that edit its text (copy,
// paste), while a key of ours that the box would also take (Ctrl+U, which
// would delete its line) opens the unit properties and leaves the box alone.
TEST_F(KeyOwners, ATextBoxKeepsItsEditingKeysAndGivesUpOurs) {
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuRadioLink")));
    QApplication::processEvents();
    const QPointer<frmLink> link = frmLink::current();
    ASSERT_NE(link, nullptr);
    recordCommands();
    QLineEdit* box = link->Text1[1];
    const QString height = box->text();
    ASSERT_FALSE(height.isEmpty());
    giveKeyboard(box);
    box->selectAll();
    QApplication::clipboard()->clear();

    press(QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(QApplication::clipboard()->text(), height);
    press(QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_EQ(box->text(), height);
    EXPECT_EQ(ran, QStringList()) << "Copy and Paste of the main window ran from a text box";

    box->setCursorPosition(int(height.size()));
    press(QKeySequence(Qt::CTRL | Qt::Key_U));
    EXPECT_EQ(ran, QStringList{QStringLiteral("mnuFileUnit")});
    EXPECT_EQ(box->text(), height) << "the box's delete-line took Ctrl+U";
    EXPECT_EQ(ambiguities(), QStringList());
}

// Alt and a menu title's letter opens that menu of the link window's own bar,
// and Esc then closes the menu, not the window: the window's own key
// handler (Esc closes the window) leaves an open menu's keys to the menu.
TEST_F(KeyOwners, EscInAnOpenMenuOfTheLinkWindowClosesOnlyTheMenu) {
    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuRadioLink")));
    QApplication::processEvents();
    const QPointer<frmLink> link = frmLink::current();
    ASSERT_NE(link, nullptr);
    giveKeyboard(link->Picture1);
    press(QKeySequence(Qt::ALT | Qt::Key_E));
    const QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "Alt+E opened no menu";
    bool ofTheLinkWindow = false;   // a menu is a window of its own: walk up past it
    for (QWidget* w = menu; w; w = w->parentWidget()) ofTheLinkWindow = ofTheLinkWindow || w == link.data();
    EXPECT_TRUE(ofTheLinkWindow) << "Alt+E opened a menu of another window";

    QTest::keyClick(menu, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isVisible()) << "Esc in the menu closed the link window";
    EXPECT_EQ(frmLink::current(), link.data());
    EXPECT_FALSE(menu && menu->isVisible()) << "Esc left the menu open";
}

// The rule itself: a window's declared key is its own, a greyed main item
// keeps its key, and while a modal window stands no main item is reached.
TEST_F(KeyOwners, TheOwnerOfAKeyFollowsTheWindowWithTheKeyboard) {
    using mainwindow::KeyOwner;
    const QKeySequence ctrlP(Qt::CTRL | Qt::Key_P), ctrlW(Qt::CTRL | Qt::Key_W);
    EXPECT_EQ(mainwindow::FindKeyOwner(ctrlP, picture->Picture1, *main).kind, KeyOwner::MainItem);
    EXPECT_EQ(mainwindow::FindKeyOwner(ctrlW, picture->Picture1, *main).item, main->menuItem(QStringLiteral("mnuViewWorld")));
    EXPECT_EQ(mainwindow::FindKeyOwner(QKeySequence(Qt::CTRL | Qt::Key_F4), picture->Picture1, *main).kind,
              KeyOwner::Nobody);   // the picture window's own close keeps its other key

    ASSERT_TRUE(main->runCommand(QStringLiteral("mnuRadioLink")));
    QApplication::processEvents();
    frmLink* link = frmLink::current();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(mainwindow::FindKeyOwner(ctrlP, link->Text1[0], *main).kind, KeyOwner::WindowHandler);
    const KeyOwner exportKey = mainwindow::FindKeyOwner(QKeySequence(Qt::CTRL | Qt::Key_F9), link->Picture1, *main);
    EXPECT_EQ(exportKey.kind, KeyOwner::WindowItem);
    const KeyOwner swap = mainwindow::FindKeyOwner(QKeySequence(Qt::ALT | Qt::Key_W), link->Picture1, *main);
    EXPECT_EQ(swap.kind, KeyOwner::WindowItem) << "the link window's S&wap, not the main window's &Window";
    EXPECT_EQ(mainwindow::FindKeyOwner(ctrlW, link->Picture1, *main).kind, KeyOwner::MainItem);

    QAction* world = main->menuItem(QStringLiteral("mnuViewWorld"));
    world->setEnabled(false);
    EXPECT_EQ(mainwindow::FindKeyOwner(ctrlW, picture->Picture1, *main).kind, KeyOwner::MainItem)
        << "a greyed item keeps its key from the toolkit";
    world->setEnabled(true);

    bool asked = false;
    testsupport::WhenModal<QDialog>([&](QDialog* d) {
        asked = true;
        EXPECT_EQ(mainwindow::FindKeyOwner(ctrlW, d, *main).kind, KeyOwner::Nobody);
        d->reject();
    });
    QDialog modal(main);
    modal.exec();
    EXPECT_TRUE(asked);
}

} // namespace
