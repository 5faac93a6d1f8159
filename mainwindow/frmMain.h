#pragma once
// The main window: a multiple-document frame in which every picture is a
// child window. Its menus and toolbar start every command of the program; its
// status bar shows the live-link lights, the progress of the running task and
// the status text; its Timer1 drives the poll loop.
//
// Other parts of the program reach the one main window through MainForm().
// They connect their commands by menu item name:
//     MainForm()->connectCommand("mnuFileOpenNet", [] { ... });
//     MainForm()->connectCommand("mnuCov", [](int i) { ... });   // all of mnuCov(0..6)
// A connected item is enabled (unless it starts disabled and its owner
// enables it) and the toolbar button that runs it comes alive.
#include "mainwindow/MenuTree.h"

#include <QHash>
#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>

class QAction;
class QMdiArea;
class QMenu;
class QTimer;
class QUrl;

namespace mainwindow {
class StatusBar;
class ToolbarStrip;
} // namespace mainwindow

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Window state of the main window at load and of every new picture
    // window: 0 normal, 2 maximised.
    std::int16_t ChildState = 0;
    // The outcome of the last close request: true when it was refused.
    bool ExitCancelled = false;
    // The help page, made absolute (program folder) when the window loads.
    QString HelpFile;
    // Hands the help page to the desktop (its web browser); false when
    // nothing could show it. Tests replace it.
    std::function<bool(const QUrl& page)> openHelpPage;
    // The cursor position as decimal text, "." as separator and a leading
    // blank when not negative (DecLat, DecLon).
    QString DecLat = QStringLiteral("0");
    QString DecLon = QStringLiteral("0");

    QMdiArea* mdiArea() const { return m_mdiArea; }
    // The child window the commands work on (the current picture window's
    // form); nullptr when none is open.
    QWidget* activeChild() const;

    // Menu items by name ("mnuViewGrid", "mnuCov(3)", "mnuStop"); nullptr
    // for an unknown name.
    QAction* menuItem(const QString& key) const;
    // menu(1) .. menu(7).
    QMenu* topMenu(int index) const;

    // Commands. A handler of a plain item gets index -1; a handler given for
    // a control array name serves every item of the array with its index.
    void connectCommand(const QString& name, std::function<void()> handler);
    void connectCommand(const QString& name, std::function<void(int index)> handler);
    // Runs the command as a click on its item would; false when nothing ran
    // (no handler, or commands locked by a running task).
    bool runCommand(const QString& name, int index = -1);
    // True when the command has a handler that can run now.
    bool commandAvailable(const QString& name, int index = -1) const;

    // Lays toolbar and status bar out again (the window's resize handler;
    // also after a task ends, after the chooser closes, after the land-cover
    // switch).
    void MDIForm_Resize();

    // Closes the tool windows that opening a menu closes: the elevation grid
    // viewer, the radio link window, the map properties, the calibration
    // dialog, the object editor while it adds points, and the multicast
    // monitor.
    void CloseToolWindows();

    // The toolbar chooser, modal, then the toolbar laid out again.
    void showToolbarChooser();

    // The poll timer: interval 0 stops it.
    QTimer* Timer1() const { return m_timer1; }
    void setTimer1Interval(int interval_ms);

    // The cursor read-out shows its text in the progress panel.
    void showCursorReadout(const QString& text, const QString& decLat, const QString& decLon);

    mainwindow::ToolbarStrip* toolbarStrip() const { return m_strip; }
    mainwindow::StatusBar* statusPanel() const { return m_status; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Command {
        std::function<void(int)> run;
        std::function<bool()> available;   // empty: available while it has a handler
        std::function<bool(int)> availableAt;   // per item of a control array, when set
    };

    void Load();
    void placeWindow();
    void buildLanguageMenu();
    void connectTaskControl();
    void connectPictureWindows();
    void connectCursorReadout();
    void showButtonPicturesInMenus();
    void connectMenus();
    void connectItem(QAction* action, const QString& key);
    void registerOwnCommands();
    void registerMapCommands();
    void registerViewCommands();
    void registerWindowCommands();
    void registerHelpCommands();
    void registerCoverageCommands();
    void registerHookCommand(const QString& name, std::function<void(int)> run,
                             std::function<bool()> available);
    void refreshCommandStates();
    void refreshRecentFiles();
    void refreshWindowList();
    void lockCommands(bool locked);
    void runToolbarButton(int button);
    void toggleLandCover();
    void switchLanguage(int index);
    void openHelp(const QString& fragment);
    bool useLandCover() const;
    bool taskRunning() const;
    const Command* findCommand(const QString& name) const;

    QMdiArea* m_mdiArea = nullptr;
    mainwindow::ToolbarStrip* m_strip = nullptr;
    mainwindow::StatusBar* m_status = nullptr;
    QTimer* m_timer1 = nullptr;
    mainwindow::MenuTree m_menus;
    QHash<QString, Command> m_commands;   // by item name without index
    QList<QAction*> m_windowListActions;
    // Buttons drawn greyed although their command runs: Previous map and
    // Next map at the ends of the map history (greyed until a map exists).
    static constexpr int kPreviousMapButton = 9;
    static constexpr int kNextMapButton = 10;
    std::array<bool, 64> m_greyedButtons{};
    bool m_locked = false;
    bool m_closing = false;               // while a close request runs and after it was accepted
    bool m_exitInHand = false;            // a close request is asking or waiting now
    bool m_useLandCover = true;           // kept here until the map owns it
};

// The one main window; nullptr before it is created and after it is gone.
frmMain* MainForm();
