#include "mainwindow/frmMain.h"

#include "core/FormTranslation.h"
#include "core/FrameMargins.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/CommandsWait.h"
#include "core/TaskControl.h"
#include "core/WindowCloseGate.h"
#include "live/LivePositions.h"
#include "mainwindow/frmMenu.h"
#include "mainwindow/KeyOwners.h"
#include "mainwindow/MainWindowHooks.h"
#include "mainwindow/MapArea.h"
#include "mainwindow/PollTimer.h"
#include "mainwindow/RecentFiles.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/StatusLights.h"
#include "mainwindow/ToolbarIcons.h"
#include "mainwindow/ToolbarStrip.h"
#include "mainwindow/UnitIcons.h"
#include "mainwindow/WindowPlacement.h"
#include "pictures/CursorReadout.h"
#include "pictures/frmGrid.h"
#include "pictures/NeighbourLinks.h"
#include "platform/ProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace mainwindow;

namespace {

frmMain* g_mainForm = nullptr;

inline const QColor kMdiBackground(128, 128, 128);
inline constexpr char kHelpFileName[] = "vlteng.html";

// "mnuCov(3)" -> ("mnuCov", 3); "mnuFileNet" -> ("mnuFileNet", -1).
std::pair<QString, int> splitItemKey(const QString& key) {
    const qsizetype open = key.indexOf(QLatin1Char('('));
    if (open < 0 || !key.endsWith(QLatin1Char(')'))) return {key, -1};
    bool ok = false;
    const int index = key.mid(open + 1, key.size() - open - 2).toInt(&ok);
    return ok ? std::pair<QString, int>{key.left(open), index} : std::pair<QString, int>{key, -1};
}

} // namespace

frmMain* MainForm() { return g_mainForm; }

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    g_mainForm = this;
    setObjectName(QStringLiteral("frmMain"));
    openHelpPage = [](const QUrl& page) { return QDesktopServices::openUrl(page); };

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_strip = new ToolbarStrip(central);
    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setBackground(kMdiBackground);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_status = new StatusBar(central);
    column->addWidget(m_strip);
    column->addWidget(m_mdiArea, 1);
    column->addWidget(m_status);
    setCentralWidget(central);

    m_menus = BuildMenuTree(menuBar());
    m_menus.menus[1]->setToolTipsVisible(true);   // the recent files show their full path
    showButtonPicturesInMenus();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer1, &QTimer::timeout, this, [] { PollTimerTick(); });

    connect(m_strip, &ToolbarStrip::buttonClicked, this, &frmMain::runToolbarButton);
    connect(m_strip, &ToolbarStrip::chooserRequested, this, [this] {
        if (!CommandsWait()) showToolbarChooser();
    });
    connect(m_strip, &ToolbarStrip::landCoverClicked, this, &frmMain::toggleLandCover);
    m_greyedButtons[kPreviousMapButton] = m_greyedButtons[kNextMapButton] = true;
    m_strip->setCommandAvailable([this](int k) {
        const ToolbarButton& b = ToolbarButtons()[k];
        return !m_greyedButtons[k] && commandAvailable(QString::fromLatin1(b.command), b.commandIndex);
    });
    connect(m_status, &StatusBar::lightDoubleClicked, this, [this](int light) {
        runCommand(light == kGpsLight ? QStringLiteral("mnuGPS") : QStringLiteral("mnuMonitor"));
    });
    connect(&RecentFiles::instance(), &RecentFiles::changed, this, [this] {
        refreshRecentFiles();
        setWindowTitle(NetworkWindowCaption(hooks().projectFile ? hooks().projectFile() : QString()));
    });

    registerOwnCommands();
    connectMenus();
    connectTaskControl();
    connectPictureWindows();
    connectCursorReadout();
    RouteKeysToTheirOwners(*this, [this] { refreshCommandStates(); });
    Load();
}

frmMain::~frmMain() {
    if (g_mainForm != this) return;
    g_mainForm = nullptr;
    pictures::NeighbourLinks& links = pictures::neighbourLinks();
    links.childState = {};
    links.setChildState = {};
    links.cursorReadout = {};
    links.setCursorReadout = {};
    links.mainWindowClosing = {};
    links.mainWindow = {};
    links.activeChild = {};
    links.documentArea = {};
    links.mapAreaPixels = {};
    live::pollTimerSwitch().run = {};
    cursorReadoutHooks().gridViewerWanted = {};
    terrain::DisconnectGridViewer();
}

// The read-out shows in the progress panel; the grid viewer follows the
// cursor while View > "Elevation grid" is checked.
void frmMain::connectCursorReadout() {
    connect(&CursorNotifier::instance(), &CursorNotifier::readoutChanged, this, &frmMain::showCursorReadout);
    cursorReadoutHooks().gridViewerWanted = [this] { return menuItem(QStringLiteral("mnuViewGrid"))->isChecked(); };
    terrain::ConnectGridViewer(this, menuItem(QStringLiteral("mnuViewGrid")));
}

// The picture windows take their window state from ChildState, write the
// cursor read-out into the status bar, and know when the main window closes.
void frmMain::connectPictureWindows() {
    pictures::NeighbourLinks& links = pictures::neighbourLinks();
    links.childState = [this] { return static_cast<int>(ChildState); };
    links.setChildState = [this](int state) { ChildState = static_cast<std::int16_t>(state); };
    links.cursorReadout = [this] { return m_status->progressLabel(); };
    links.setCursorReadout = [this](const QString& text) { m_status->setProgressLabel(text); };
    links.mainWindowClosing = [this] { return m_closing; };
    links.mainWindow = [this]() -> QWidget* { return this; };
    links.activeChild = [this] { return activeChild(); };
    links.documentArea = [this] { return m_mdiArea; };
    links.mapAreaPixels = [this] { return mainwindow::MapAreaPixels(*this, *toolbarStrip(), *statusPanel()); };
    live::pollTimerSwitch().run = [this](bool on) { setTimer1Interval(on ? mainwindow::kPollInterval_ms : 0); };
}

void frmMain::Load() {
    TranslateForm(this);
    setWindowTitle(ProductTitle());
    setWindowIcon(ProgramIcon());
    if (HelpFile.isEmpty()) HelpFile = QString::fromLatin1(kHelpFileName);
    if (QDir::isRelativePath(HelpFile)) HelpFile = platform::ProgramFile(HelpFile);
    placeWindow();
    LoadToolbarSetting();
    LoadUnitIconFolder(platform::ProgramFile(QStringLiteral("icon")));
    m_useLandCover = ReadSettingBool(QStringLiteral("UseLandCover"), true);
    for (const char* item : {"mnuViewGrid", "mnuViewToolbar", "mnuViewStatusBar", "mnuMouseCoor"})
        menuItem(QString::fromLatin1(item))->setChecked(true);
    menuItem(QStringLiteral("mnuViewAutoRedraw"))
        ->setChecked(ReadSettingBool(QStringLiteral("NetAutoRedraw"), false));
    buildLanguageMenu();
    refreshRecentFiles();
    refreshCommandStates();
}

namespace {

// The cursor read-out of the fields shown by default (position, grid
// cell, map elevation) at its widest: what the first window shows whole.
QString WidestDefaultReadout() {
    const QString deg = DegreeSign();
    return QStringLiteral("88") + deg + QStringLiteral("88'88\"N  188") + deg +
           QStringLiteral("88'88\"W   x=8888 y=8888 Map= -888.8m");
}

} // namespace

void frmMain::placeWindow() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screen_px = screen ? screen->geometry().size() : QSize(1024, 768);
    const QSizeF screen_twips(PixelsToTwipsX(screen_px.width()), PixelsToTwipsY(screen_px.height()));
    const QRect free_px = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), screen_px);
    const QRectF free_twips(PixelsToTwipsX(free_px.left()), PixelsToTwipsY(free_px.top()),
                            PixelsToTwipsX(free_px.width()), PixelsToTwipsY(free_px.height()));
    const StoredBounds_twips stored = MainBoundsStored()
                                          ? ReadStoredMainBounds()
                                          : FirstStartBounds(free_twips, m_status->windowWidthShowing_twips(
                                                                             WidestDefaultReadout()));
    const MainPlacement placement = ChooseMainPlacement(stored, screen_twips);
    ChildState = placement.childState;
    const StoredBounds_twips& b = placement.bounds;
    // The stored corner is the frame's (as it was saved), the size the
    // client area's.
    resize(TwipsToPixelsX(b.width), TwipsToPixelsY(b.height));
    MoveFrameTo(this, QPoint(TwipsToPixelsX(b.left), TwipsToPixelsY(b.top)));
    if (ChildState == kWindowMaximised) setWindowState(Qt::WindowMaximized);
}

void frmMain::buildLanguageMenu() {
    QAction* language = menuItem(QString::fromLatin1(kLanguageMenuName));
    if (!language || language->isVisible()) return;
    const int current = languageState().LangueIndex;
    if (current < 1) return;
    const QStringList& names = languageState().LanguageNames;
    const int upper = static_cast<int>(names.size()) - 1;
    for (int i = 1; i <= upper - 1; ++i) {
        const QString key = MenuItemKey(QString::fromLatin1(kLanguageItemName), i);
        QAction* item = m_menus.item(key);
        if (!item) {
            item = language->menu()->addAction(names[i]);
            item->setObjectName(key);
            item->setCheckable(true);
            m_menus.items.insert(key, item);
            connectItem(item, key);
        }
        item->setText(names[i]);
        item->setChecked(i == current);
    }
    language->setVisible(true);
}

// Each menu item that a toolbar button runs shows the button's picture, so
// the two are easy to match up.
void frmMain::showButtonPicturesInMenus() {
    for (int k = 0; k < kToolbarButtonCount; ++k) {
        const ToolbarButton& b = ToolbarButtons()[k];
        QAction* item = menuItem(MenuItemKey(QString::fromLatin1(b.command), b.commandIndex));
        // Stop keeps its caption in the menu bar.
        if (!item || item == m_menus.stop || item->isCheckable() || !item->icon().isNull()) continue;
        QIcon icon;
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(ToolbarIconPixmap(k, ratio, menuBar()->palette().color(QPalette::Window)));
        item->setIcon(icon);
    }
}

void frmMain::connectTaskControl() {
    TaskNotifier& n = TaskNotifier::instance();
    connect(&n, &TaskNotifier::commandsLocked, this, &frmMain::lockCommands);
    connect(&n, &TaskNotifier::progressChanged, m_status, &StatusBar::setProgressPercent);
    connect(&n, &TaskNotifier::progressLabelChanged, m_status, &StatusBar::setProgressLabel);
    connect(&n, &TaskNotifier::statusTextChanged, m_status, &StatusBar::setStatusText);
    connect(&n, &TaskNotifier::layoutRequested, this, &frmMain::MDIForm_Resize);
}

void frmMain::connectMenus() {
    for (auto it = m_menus.items.cbegin(); it != m_menus.items.cend(); ++it) {
        QAction* action = it.value();
        if (action->isSeparator() || action->menu()) continue;
        connectItem(action, it.key());
    }
    for (int m = 1; m <= kMenuCount; ++m) {
        connect(m_menus.menus[m], &QMenu::aboutToShow, this, [this] {
            CloseToolWindows();
            refreshCommandStates();
        });
    }
    connect(m_menus.menus[6], &QMenu::aboutToShow, this, &frmMain::refreshWindowList);
}

void frmMain::connectItem(QAction* action, const QString& key) {
    const auto [name, index] = splitItemKey(key);
    // Qt has already inverted a checkable item's check when it reports the
    // click, so the command runs without toggling again. The bindings are
    // copied by name: clang 14 does not capture structured bindings.
    connect(action, &QAction::triggered, this, [this, name = name, index = index] {
        if (name != QLatin1String(kStopItemName) && taskRunning()) return;
        if (commandAvailable(name, index)) findCommand(name)->run(index);
    });
}

QAction* frmMain::menuItem(const QString& key) const { return m_menus.item(key); }

QMenu* frmMain::topMenu(int index) const {
    return index >= 1 && index <= kMenuCount ? m_menus.menus[index] : nullptr;
}

QWidget* frmMain::activeChild() const {
    QMdiSubWindow* sub = m_mdiArea->currentSubWindow();
    if (!sub) return nullptr;
    if (sub->objectName().startsWith(QLatin1String("frm")) || !sub->widget()) return sub;
    return sub->widget();
}

const frmMain::Command* frmMain::findCommand(const QString& name) const {
    const auto it = m_commands.constFind(name);
    return it == m_commands.cend() ? nullptr : &it.value();
}

void frmMain::connectCommand(const QString& name, std::function<void()> handler) {
    connectCommand(name, std::function<void(int)>([h = std::move(handler)](int) { h(); }));
}

void frmMain::connectCommand(const QString& name, std::function<void(int)> handler) {
    m_commands.insert(name, Command{std::move(handler), {}, {}});
    refreshCommandStates();
}

void frmMain::registerHookCommand(const QString& name, std::function<void(int)> run,
                                  std::function<bool()> available) {
    m_commands.insert(name, Command{std::move(run), std::move(available), {}});
}

bool frmMain::commandAvailable(const QString& name, int index) const {
    const Command* c = findCommand(name);
    if (c && c->run && c->availableAt) return c->availableAt(index);
    return c && c->run && (!c->available || c->available());
}

bool frmMain::runCommand(const QString& name, int index) {
    if (name != QLatin1String(kStopItemName) && taskRunning()) return false;
    if (!commandAvailable(name, index)) return false;
    if (QAction* item = menuItem(MenuItemKey(name, index)); item && item->isCheckable()) item->toggle();
    findCommand(name)->run(index);
    return true;
}

void frmMain::refreshCommandStates() {
    for (auto it = m_menus.items.cbegin(); it != m_menus.items.cend(); ++it) {
        QAction* action = it.value();
        if (action->isSeparator() || action->menu() || action == m_menus.stop) continue;
        const auto [name, index] = splitItemKey(it.key());
        // Items that start disabled are enabled and disabled by their owner
        // once their command is connected.
        if (m_menus.ownerManaged.contains(it.key()) && findCommand(name)) continue;
        action->setEnabled(commandAvailable(name, index));
    }
    m_strip->update();
}

void frmMain::refreshRecentFiles() {
    const RecentFiles& files = RecentFiles::instance();
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* item = menuItem(MenuItemKey(QString::fromLatin1(kMruItemName), i));
        const QString entry = files.entry(i);
        item->setText(MruMenuCaption(i, entry));
        item->setToolTip(entry);
        item->setStatusTip(entry);
        item->setVisible(!entry.isEmpty());
    }
}

bool frmMain::taskRunning() const { return m_locked || CommandsWait(); }

void frmMain::lockCommands(bool locked) {
    m_locked = locked;
    for (int m = 1; m <= kMenuCount; ++m) m_menus.menus[m]->menuAction()->setEnabled(!locked);
    m_menus.stop->setEnabled(locked);
    MDIForm_Resize();
}

void frmMain::MDIForm_Resize() {
    if (isMinimized()) {
        CloseToolWindows();
        return;
    }
    m_strip->setLandCoverOn(useLandCover());
    // Only a task begun through BeginTask (which locked the commands) takes
    // the toolbar down to Stop. TaskCode alone also carries other states
    // (a flight's play and pause, a dialog's "go on"): laid out as a task,
    // the toolbar kept empty slots and a Stop that acts on nothing until
    // the next resize, long after the flight ended.
    m_strip->layOut(width(), ToolbarShown(), m_locked);
    m_status->layOut(PixelsToTwipsX(OuterFrameOf(this).width()), windowState() == Qt::WindowNoState);
    // Commands whose part has plugged in since the last layout come alive
    // here too (the end of start-up lays the window out).
    refreshCommandStates();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) MDIForm_Resize();
    // Enabling the window enables each menu, and a menu enables its entry
    // in the menu bar with itself: during a task (a picture named on the
    // command line decoding while the start-up lets the window take Stop)
    // the menus stay greyed.
    if (event->type() == QEvent::EnabledChange && m_locked)
        for (int m = 1; m <= kMenuCount; ++m) m_menus.menus[m]->menuAction()->setEnabled(false);
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    setWindowIcon(ProgramIcon());
    MDIForm_Resize();
}

// Esc stops a running task from the main window too, not only from a
// picture window: a picture decoding has no window of its own yet.
void frmMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && TaskGoesOn()) {
        StopTask();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // One exit at a time: a close that arrives while an exit is asking (its
    // question, the save dialog, the grace wait) joins that exit, which the
    // user's answer decides. It neither asks again nor ends the program.
    if (m_exitInHand) {
        event->ignore();
        return;
    }
    m_exitInHand = true;
    // The window manager's close (the title bar's button, Alt+F4) goes to
    // the window itself. While a close begun by the program (File > Exit)
    // is under way, the toolkit lets it past the question's modality and
    // takes it as done without asking this window, which then ended the
    // program with no answer: it is turned back at the window here.
    const QPointer<QWindow> handle = windowHandle();
    if (handle) handle->installEventFilter(this);
    bool refuse = false;
    m_closing = true;   // picture windows closed meanwhile do not stop a task
    if (hooks().queryUnload) {
        refuse = hooks().queryUnload();
    } else if (CommandsWait()) {
        StopTask();   // the running task stops at its next progress poll
        refuse = true;
    }
    if (handle) handle->removeEventFilter(this);
    m_exitInHand = false;
    ExitCancelled = refuse;
    if (refuse) {
        m_closing = false;
        event->ignore();
        return;
    }
    m_timer1->stop();
    event->accept();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (m_exitInHand && event->type() == QEvent::Close && watched == windowHandle()) {
        event->ignore();   // joins the exit that is asking
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::CloseToolWindows() {
    static const char* const kToolWindows[] = {"frmGrid", "frmLink", "frmMapPro", "frmCustom", "frmObject",
                                               "frmDebug"};
    // While any dialog, menu, picker or task loop runs, whoever owns it, no
    // tool window is closed under it: the close waits until the program is
    // back in its main loop, and is then judged again. A close asked by a
    // minimise is dropped once the main window is restored; the object
    // editor closes only while it still adds points.
    const QPointer<frmMain> self(this);
    const bool byMinimise = isMinimized();
    auto addingPoints = [] { return hooks().objectAddMode && hooks().objectAddMode(); };
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const char* name : kToolWindows) {
        const bool editor = qstrcmp(name, "frmObject") == 0;
        if (editor && !addingPoints()) continue;
        for (QWidget* w : windows) {
            if (w->objectName() != QLatin1String(name) || !w->isVisible()) continue;
            CloseWindowWhenFree(w, [self, byMinimise, editor, addingPoints] {
                if (byMinimise && !(self && self->isMinimized())) return false;
                return !editor || addingPoints();
            });
        }
    }
}

void frmMain::showToolbarChooser() {
    frmMenu chooser(ToolbarShown(), CaptionWithoutAccessKeys(menuItem(QStringLiteral("mnuViewToolbar"))->text()), this);
    chooser.exec();
    MDIForm_Resize();
}

void frmMain::runToolbarButton(int button) {
    CloseToolWindows();
    const ToolbarButton& b = ToolbarButtons()[button];
    runCommand(QString::fromLatin1(b.command), b.commandIndex);
}

bool frmMain::useLandCover() const {
    return hooks().useLandCover ? hooks().useLandCover() : m_useLandCover;
}

void frmMain::toggleLandCover() {
    CloseToolWindows();
    const bool on = !useLandCover();
    if (hooks().setUseLandCover)
        hooks().setUseLandCover(on);
    else
        m_useLandCover = on;
    MDIForm_Resize();
    if (hooks().refreshLandCover) hooks().refreshLandCover(false);
}

void frmMain::setTimer1Interval(int interval_ms) {
    if (interval_ms <= 0)
        m_timer1->stop();
    else
        m_timer1->start(interval_ms);
}

void frmMain::showCursorReadout(const QString& text, const QString& decLat, const QString& decLon) {
    m_status->setProgressLabel(text);
    DecLat = decLat;
    DecLon = decLon;
}
