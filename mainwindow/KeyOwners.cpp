#include "mainwindow/KeyOwners.h"

#include "core/WindowKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace mainwindow {

namespace {

// The item among `actions` and their submenus whose shortcut is `key`.
QAction* itemWithKey(const QList<QAction*>& actions, const QKeySequence& key) {
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        if (QMenu* sub = a->menu()) {
            if (QAction* found = itemWithKey(sub->actions(), key)) return found;
            continue;
        }
        if (a->shortcuts().contains(key)) return a;
    }
    return nullptr;
}

// The shown menu title of `bar` whose access key is `key` (Alt+W for "S&wap").
QAction* titleWithAccessKey(const QMenuBar* bar, const QKeySequence& key) {
    for (QAction* a : bar->actions())
        if (!a->isSeparator() && a->isVisible() && QKeySequence::mnemonic(a->text()) == key) return a;
    return nullptr;
}

bool matchesAny(const QKeySequence& key, std::initializer_list<QKeySequence::StandardKey> standard) {
    for (QKeySequence::StandardKey s : standard)
        if (QKeySequence::keyBindings(s).contains(key)) return true;
    return false;
}

// A text box with the keyboard keeps the keys that edit its text: copy and
// select all always, cut, paste, undo and redo while it can be written.
bool keptByTextBox(const QKeySequence& key, QWidget* target) {
    bool editable = false;
    bool textBox = false;
    // A multi-line box has the keyboard on its inner area.
    for (QWidget* w : {target, target->parentWidget()}) {
        if (!w) continue;
        if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
            textBox = true;
            editable = !line->isReadOnly();
        } else if (const auto* text = qobject_cast<const QTextEdit*>(w)) {
            textBox = true;
            editable = !text->isReadOnly();
        } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
            textBox = true;
            editable = !plain->isReadOnly();
        }
        if (textBox) break;
    }
    if (!textBox) return false;
    if (matchesAny(key, {QKeySequence::Copy, QKeySequence::SelectAll})) return true;
    return editable &&
           matchesAny(key, {QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo});
}

bool ownedBy(const QWidget* window, const QWidget* owner) {
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (w == owner) return true;
    return false;
}

// An item the user could choose now: it, and each menu it lies in, shown
// and enabled.
bool canBeChosen(const QAction* item) {
    if (!item->isEnabled() || !item->isVisible()) return false;
    for (const QObject* p = item->parent(); p; p = p->parent()) {
        if (const auto* menu = qobject_cast<const QMenu*>(p)) {
            if (!menu->isEnabled() || !menu->menuAction()->isEnabled() || !menu->menuAction()->isVisible())
                return false;
        }
        if (p->isWidgetType() && static_cast<const QWidget*>(p)->isWindow()) break;
    }
    return true;
}

void run(const KeyOwner& owner, const std::function<void()>& refreshItems) {
    if (owner.shortcut) {
        emit owner.shortcut->activated();
        return;
    }
    if (owner.kind == KeyOwner::MainItem && refreshItems) refreshItems();
    if (!owner.item || !canBeChosen(owner.item)) return;
    if (owner.bar && owner.item->menu())
        owner.bar->setActiveAction(owner.item);
    else
        owner.item->trigger();
}

// Sees every key before the toolkit's shortcuts and the controls do.
class KeyRouter : public QObject {
public:
    KeyRouter(QMainWindow& main, std::function<void()> refreshItems)
        : QObject(&main), m_main(main), m_refreshItems(std::move(refreshItems)) {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
        auto* target = qobject_cast<QWidget*>(watched);
        if (!target) return false;
        const KeyOwner owner = FindKeyOwner(KeyOfEvent(*static_cast<QKeyEvent*>(event)), target, m_main);
        if (owner.kind == KeyOwner::Nobody) return false;
        if (type == QEvent::ShortcutOverride) {
            // Taken from the toolkit's shortcuts (and from the control's
            // own use of it): the key now comes as a key press.
            event->accept();
            return true;
        }
        if (owner.kind == KeyOwner::WindowHandler) return false;   // the window's key handler takes it
        event->accept();
        run(owner, m_refreshItems);
        return true;
    }

private:
    QMainWindow& m_main;
    std::function<void()> m_refreshItems;
};

} // namespace

QKeySequence KeyOfEvent(const QKeyEvent& event) {
    switch (event.key()) {
    case 0:
    case Qt::Key_unknown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return {};
    default: break;
    }
    return QKeySequence(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
}

KeyOwner FindKeyOwner(const QKeySequence& key, QWidget* target, QMainWindow& main) {
    if (key.isEmpty() || !target || QApplication::activePopupWidget()) return {};
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (DeclaredWindowKeys(w).contains(key)) return {KeyOwner::WindowHandler};
        if (w->isWindow()) break;
    }
    QWidget* window = target->window();
    if (window != &main) {
        for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
            if (bar->window() != window) continue;
            if (QAction* item = itemWithKey(bar->actions(), key)) return {KeyOwner::WindowItem, item};
            if (QAction* title = titleWithAccessKey(bar, key)) return {KeyOwner::WindowItem, title, bar};
        }
        for (QShortcut* own : window->findChildren<QShortcut*>()) {
            const auto* holder = qobject_cast<const QWidget*>(own->parent());
            if (own->isEnabled() && holder && holder->window() == window && own->keys().contains(key))
                return {KeyOwner::WindowItem, nullptr, nullptr, own};
        }
    }
    if (keptByTextBox(key, target)) return {};
    if (QApplication::activeModalWidget() || !ownedBy(window, &main)) return {};
    if (QAction* item = itemWithKey(main.menuBar()->actions(), key)) return {KeyOwner::MainItem, item};
    return {};
}

void RouteKeysToTheirOwners(QMainWindow& main, std::function<void()> refreshItems) {
    new KeyRouter(main, std::move(refreshItems));
}

} // namespace mainwindow
