#pragma once
// A walk through the program as a user would take it: every item of the
// main window's menus is chosen in the started program, and every window or
// dialog the command opens is handed to a visitor while it stands (a modal
// one inside its own loop). Then the walk clicks through the window as its
// user does: each option button and check box in turn, each tab of its tab
// bars, each of its other buttons (the page buttons, and the buttons that
// offer another window, which is visited in turn) and each item of its menu
// bar, leaving alone only those that end the window or start a long work.
// Then the window is closed. The walk knows every form of the source tree
// (the files named frm*.h): a test asks it which forms it never reached.
#include "mainwindow/frmMain.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QAbstractButton;
class QAction;
class QLineEdit;
class QTabBar;
class frmPic;

namespace programwalk {

// The form's class without its namespace ("coverage::frmRoute" -> "frmRoute").
// A form without its own meta-object is named by its C++ type.
QString FormClass(const QWidget* w);

// A control's name among its siblings: its object name (its class when it
// has none), with "[i]" when siblings of the same class share that name, as
// the boxes of a control array do.
QString NameAmongSiblings(const QWidget* w);

// The dialogs of the toolkit itself (files, colours, fonts, questions):
// not windows of the program, they are answered "Cancel".
bool IsToolkitDialog(const QWidget* w);

// Every form class of the source tree: the files named frm*.h outside the
// tests and the build folders.
QStringList SourceForms();

// The menu items of the main window that run a command: "mnuCov(3)" keys
// with the name and index to run them by.
struct MenuCommand {
    QString name;
    int index;
    QString key;
};
std::vector<MenuCommand> MenuCommands();

// The box as the user types into it: it gets the focus, the text is
// replaced at once (as a paste would) and the focus moves on.
void TypeInto(QLineEdit* box, const QString& text);

// A button the walk never clicks: one that ends its window (OK, Cancel,
// Close), or starts a long work or a link to the world outside (Draw,
// Compute, a serial port). Its caption is read without access keys.
bool LeftAlone(const QAbstractButton* button);
// The same for a caption of a button or a menu item.
bool LeftAloneCaption(const QString& caption);

// Called for a window as it opens (`how`: the menu item or the click that
// opened it).
using Visitor = std::function<void(QWidget* window, const QString& how)>;
// Called for a standing window after each click of the walk on it (`how`
// ends with the click, "after a click on "Style"").
using ClickVisitor = std::function<void(QWidget* window, const QString& how)>;

class ShowFilter;

// Windows listed at one moment, each held by a guarded pointer: one freed
// since reads as null and is never taken for another window made later at
// the same address.
class WindowList {
public:
    void add(QWidget* w) { m_windows.emplace_back(w); }
    bool contains(const QWidget* w) const;
    // Each window as listed: null once freed.
    const std::vector<QPointer<QWidget>>& entries() const { return m_windows; }

private:
    std::vector<QPointer<QWidget>> m_windows;
};

class Walker {
public:
    Walker(frmMain* main, Visitor visit);
    ~Walker();

    // From now on a dialog that asks for a file to save is answered, as a
    // user names a file, with a new file in `folder` of the kinds it offers
    // in turn: the first showing of a dialog of that caption takes the
    // first kind, the next the next. Without it every file dialog is
    // cancelled.
    void answerSaveDialogsIn(const QString& folder) { m_saveFolder = folder; }
    // The menu commands whose save dialog offered a kind of file not yet
    // saved: chosen again, the dialog answers with the next kind.
    std::vector<MenuCommand> commandsWithKindsLeft() const;
    // A dialog that asks for a file to open is answered with the file the
    // walk saved last of a kind it offers; with none, it is cancelled and
    // its menu command is one of these, chosen again at the walk's end.
    std::vector<MenuCommand> commandsToOpenAgain() const;

    // After each click of the walk on a window, `after_click` is called
    // while the window stands.
    void setClickVisitor(ClickVisitor after_click) { m_afterClick = std::move(after_click); }

    // Without clicking through, a window is left as the visitor left it and
    // then closed: for a test that leaves each window by its own button and
    // needs the world the same for every window it opens (clicking through
    // the unit window clears and moves units, which greys the coverage
    // windows' Draw for want of a common net).
    void setClicksThrough(bool on) { m_clicksThrough = on; }

    // Every modal window the walk meets (the program's, and the toolkit's
    // questions and file dialogs) is handed to `at_modal` inside its own
    // loop, before the walk visits or answers it.
    void setModalVisitor(Visitor at_modal) { m_atModal = std::move(at_modal); }

    // Once the walk has clicked through a window, `before_close` is called
    // while the window still stands, before the walk closes it.
    void setClosingVisitor(Visitor before_close) { m_beforeClose = std::move(before_close); }

    // Runs the menu command; every window it opens is visited, clicked
    // through and closed.
    void runCommand(const MenuCommand& c);

    // Triggers the action of a standing window (a window it opens is
    // visited and closed as a command's is).
    void trigger(QAction* action, const QString& how);

    // Clicks the button of a standing window (a window it opens is visited
    // and closed as a command's is).
    void click(QAbstractButton* button, const QString& how);

    // Clicks the tab of a tab bar with the mouse, as a user does.
    void clickTab(QTabBar* tabs, int index, const QString& how);

    // Chooses the menu item of a standing window (a window it opens is
    // visited and closed as a command's is).
    void triggerItem(QAction* action, const QString& how);

    // A window opened by the test (a program of its own, such as the path
    // viewer): visited, clicked through and closed.
    void open(const QString& how, const std::function<QWidget*()>& opener);

    // A window that stands for the whole walk (the main window, the map
    // picture): visited, left open.
    void look(QWidget* w, const QString& how);

    // The form classes visited so far, and those shown and closed again by
    // an action while it ran.
    QSet<QString> reached() const;

    // Runs `action` (a click, a tab, a menu item, work that waited for the
    // main loop) as `how`, answering the modal windows it shows and visiting
    // every window it opens.
    void act(const QString& how, const std::function<void()>& action);

private:
    WindowList openWindows() const;
    void visitNewWindows(const WindowList& before);
    bool isMdiChild(const QWidget* w) const;
    void markVisited(QWidget* w);
    bool answerFileDialog(QWidget* modal);
    void lookAtPictureProperties(QWidget* picture);
    void pollModal();
    void visitShownMeanwhile();
    void handle(QWidget* w);
    void clickThrough(QWidget* w, const QString& how);
    void close(QWidget* w);

    frmMain* m_main;
    Visitor m_visit;
    ClickVisitor m_afterClick;
    Visitor m_beforeClose;
    Visitor m_atModal;
    QTimer m_poll;
    std::unique_ptr<ShowFilter> m_showFilter;
    QString m_how;
    std::set<QWidget*> m_visited;
    // Windows whose visit runs now (nested loops of their own poll too).
    std::set<QWidget*> m_handling;
    // A visited modal window still standing as the active one: since when.
    QPointer<QWidget> m_standing;
    QElapsedTimer m_standingSince;
    // The windows standing as each action running now began, the innermost last.
    std::vector<WindowList> m_before;
    long long m_visits = 0;   // windows visited, toolkit dialogs included
    QString m_saveFolder;
    std::map<QString, int> m_saveAnswers;     // per dialog caption: showings answered
    MenuCommand m_command;                    // the menu command running
    std::map<QString, MenuCommand> m_kindsLeft;   // by key: commands to choose again
    QStringList m_savedFiles;                     // the files the walk saved, the last last
    std::map<QString, MenuCommand> m_openAgain;   // by key: commands that found nothing to open
    std::set<int> m_pictureKinds;                 // the kinds of picture whose properties were opened
    QSet<QString> m_reached;
    QSet<QString> m_shownByActions;
    // The forms being clicked through now, the innermost last: a form a
    // click offers again inside itself is visited, not clicked through.
    QStringList m_clicking;
    bool m_clicksThrough = true;
    // For each form, its buttons ("frmUnit/Command13") whose click opened a
    // window: clicked again only while that window has not been reached.
    std::map<QString, QSet<QString>> m_offers;
};

// The windows the program shows as it starts (the splash), before any
// menu can be chosen: each is handed to `visit` while it stands. Watches
// from its making to its end.
class StartWatcher : public QObject {
public:
    explicit StartWatcher(Visitor visit);
    ~StartWatcher() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The form classes seen.
    const QSet<QString>& reached() const { return m_reached; }

private:
    Visitor m_visit;
    QSet<QString> m_reached;
    QSet<QString> m_shownByActions;
};

// Menu items the walk leaves alone: the end of the program, the help and
// web commands that hand over to programs outside, and the flight, which
// plays until the user stops it.
bool NotChosen(const QString& name);

// Menu items that need the world as the program started with it: chosen
// before the rest. The radio link window offers its flight only for a link
// it computes, and the other windows move the walked units off the map.
bool ChosenFirst(const QString& name);

// Menu items that replace the map or the networks the other windows work
// on: chosen after the rest.
bool ChosenLast(const QString& name);

// The main window's menu commands in the walk's order: the radio link
// window first, those that replace the network or the map last, without
// those the walk never chooses (Exit, the help, View > Flight).
std::vector<MenuCommand> WalkOrder();

// Makes `picture` the one the main window's picture commands act on again,
// as a click on it does: the current picture and the picture area's active
// window. Nothing when the picture is gone.
void BackToThePicture(frmMain* main, frmPic* picture);

// The whole walk: every enabled item of the main program's menus (those
// that replace the map or the networks last), each window they open clicked
// through with the windows its buttons offer, then the radio path viewer,
// every item of its menus and the window itself. `picture` is the map
// picture the commands work on (a command may close it); the print window
// prints into a PDF file at `pdf_path`. The caller restores the printer
// service afterwards.
void WalkBothPrograms(Walker& walk, frmMain* main, QPointer<frmPic>& picture, const QString& pdf_path);

} // namespace programwalk
