// The main window's own commands: Stop, Exit, the toolbar chooser, the
// language switch, the coordinate and S-unit options, and the View, Window
// and Help menus.
#include "mainwindow/frmMain.h"

#include "coordinates/CoordinateState.h"
#include "coordinates/frmCoor.h"
#include "core/frmAbout.h"
#include "core/frmConversion.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "link/frmData.h"
#include "link/frmLink.h"
#include "link/frmReport.h"
#include "link/frmSunit.h"
#include "mainwindow/FitMapToUnits.h"
#include "mainwindow/MainWindowHooks.h"
#include "mainwindow/NetworkManagerCommand.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/ToolbarStrip.h"
#include "mainwindow/ToolbarTable.h"
#include "mainwindow/WindowArrange.h"
#include "network/NetworkRevision.h"
#include "network/frmNet.h"
#include "network/frmUnit.h"
#include "pictures/CursorReadout.h"
#include "platform/RegistryStore.h"
#include "terrain/frmMapPro.h"
#include "terrain/MapHistory.h"
#include "terrain/MapState.h"
#include "views/frmHaat.h"
#include "views/frmHorizon.h"
#include "views/frmVisual.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QUrl>

using namespace mainwindow;

namespace {

// The mouse pointer shows the hourglass while it lives, whatever happens.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The read-out (and with it the grid viewer) at the cursor's last position.
void showCursorPosition() {
    const CoordinateState& st = coordinateState();
    ShowCursorPosition(st.CursorLon, st.CursorLat, 0);
}

// A command that only calls a hook: available once the hook is set.
template <class Hook>
std::function<bool()> when(const Hook& hook) {
    return [&hook] { return static_cast<bool>(hook); };
}

constexpr auto always = [] { return true; };

} // namespace

void frmMain::registerOwnCommands() {
    registerHookCommand(QString::fromLatin1(kStopItemName), [](int) { StopTask(); }, always);
    registerHookCommand(QStringLiteral("mnuFileExit"), [this](int) { close(); }, always);
    registerHookCommand(QStringLiteral("mnuTool"), [this](int) { showToolbarChooser(); }, always);
    registerHookCommand(QString::fromLatin1(kLanguageItemName), [this](int i) { switchLanguage(i); }, always);
    registerHookCommand(QStringLiteral("mnuFitMapUnits"), [this](int) { FitMapToUnits(this); }, always);
    registerHookCommand(QStringLiteral("mnuData"), [this](int) { radiolink::ShowDataOptions(this); }, always);
    // Toolbar button "Elevation grid": checks the View item (rather than
    // toggling it) and shows the viewer at the cursor.
    registerHookCommand(
        QString::fromLatin1(kShowGridCommand),
        [this](int) {
            menuItem(QStringLiteral("mnuViewGrid"))->setChecked(true);
            showCursorPosition();
        },
        always);
    registerHookCommand(
        QStringLiteral("mnuCoor"),
        [this](int) {
            frmCoor options(this, CaptionWithoutAccessKeys(menuItem(QStringLiteral("mnuViewStatusBar"))->text()));
            // The grid system brings its ellipsoid, on which links are measured.
            if (options.exec() == QDialog::Accepted) network::NoteLinkOptionChange();
        },
        always);
    // The radio link window on the link pair (F2).
    registerHookCommand(QStringLiteral("mnuRadioLink"), [this](int) { ShowRadioLinkWindow(this); }, always);
    // The link matrix of every net, then the network report over it.
    registerHookCommand(QStringLiteral("mnuReport"), [this](int) { ShowNetworkReport(this); }, always);
    registerHookCommand(QStringLiteral("mnuManager"), [this](int) { mainwindow::OpenNetworkManager(this); }, always);
    // The S-meter scale; the dialog stores it into the settings on OK.
    registerHookCommand(
        QStringLiteral("mnuSunit"),
        [this](int) {
            frmSunit options(this);
            options.exec();
        },
        always);
    // The networks window (Ctrl+N). It removes the network overlay while it
    // is open; afterwards the network is redrawn when "Networks autoRedraw"
    // is checked, else the overlays stay cleared.
    registerHookCommand(
        QStringLiteral("mnuFileNet"),
        [this](int) {
            ShowNetworksWindow(this);
            const MainWindowHooks& h = hooks();
            const QAction* autoRedraw = menuItem(QStringLiteral("mnuViewAutoRedraw"));
            if (autoRedraw && autoRedraw->isChecked()) {
                if (h.drawNetwork) h.drawNetwork(0);
            } else if (h.clearMapOverlays) {
                h.clearMapOverlays();
            }
        },
        always);
    // The units window on the current unit (Ctrl+U).
    registerHookCommand(QStringLiteral("mnuFileUnit"), [this](int) { ShowUnitsWindow(this); }, always);
    // The conversion tool as a free-standing calculator, with no box to fill.
    registerHookCommand(QStringLiteral("mnuMetric"), [this](int) { OpenConversionToolFromMenu(this); }, always);
    // Line of sight: visual coverage (F11), the visual horizon (F12), HAAT.
    registerHookCommand(QStringLiteral("mnuVisualCoverage"), [this](int) { OpenVisualCoverage(this); }, always);
    registerHookCommand(QStringLiteral("mnuHorizon"), [this](int) { OpenVisualHorizon(this); }, always);
    registerHookCommand(QStringLiteral("mnuHaat"), [this](int) { OpenHaat(this); }, always);
    registerMapCommands();
    registerViewCommands();
    registerWindowCommands();
    registerHelpCommands();
    registerCoverageCommands();
}

// Map properties and the map history. Previous map and Next map act only
// while their items are enabled (the first map enables them), because their
// toolbar buttons run them whatever the items' state; the buttons look greyed
// at the ends of the history.
void frmMain::registerMapCommands() {
    registerHookCommand(QStringLiteral("mnuFileMap"), [this](int) { terrain::ShowMapProperties(this); }, always);
    const auto step = [this](const char* item, std::int16_t mode) {
        if (menuItem(QString::fromLatin1(item))->isEnabled()) terrain::RecordMapHistory(mode);
    };
    registerHookCommand(
        QStringLiteral("mnuFileMapPrev"), [step](int) { step("mnuFileMapPrev", terrain::HistoryMode::Previous); },
        always);
    registerHookCommand(
        QStringLiteral("mnuFileMapNext"), [step](int) { step("mnuFileMapNext", terrain::HistoryMode::Next); }, always);
    terrain::ConnectMapHistoryToDialog(this);
    connect(&terrain::MapNotifier::instance(), &terrain::MapNotifier::historyChanged, this,
            [this](int current, int count) {
                if (count > 0) {
                    menuItem(QStringLiteral("mnuFileMapPrev"))->setEnabled(true);
                    menuItem(QStringLiteral("mnuFileMapNext"))->setEnabled(true);
                }
                m_greyedButtons[kPreviousMapButton] = current <= 1;
                m_greyedButtons[kNextMapButton] = current >= count;
                toolbarStrip()->update();
            });
}

void frmMain::registerViewCommands() {
    MainWindowHooks& h = hooks();
    registerHookCommand(QStringLiteral("mnuViewGrid"), [](int) { showCursorPosition(); }, always);
    registerHookCommand(QStringLiteral("mnuViewWorld"), [](int) { hooks().showWorldMap(false); }, when(h.showWorldMap));
    registerHookCommand(QStringLiteral("mnuSwapWmap"), [](int) { hooks().showWorldMap(true); }, when(h.showWorldMap));
    const auto findElevation = [this](bool lowest) {
        hooks().findPeakElevation(activeChild(), lowest);
        hooks().redrawMarkersAllForms(CaptionWithoutAccessKeys(
            menuItem(lowest ? QStringLiteral("mnuLow") : QStringLiteral("mnuPeak"))->text()));
    };
    const auto findAvailable = [&h] { return h.findPeakElevation && h.redrawMarkersAllForms; };
    registerHookCommand(QStringLiteral("mnuPeak"), [findElevation](int) { findElevation(false); }, findAvailable);
    registerHookCommand(QStringLiteral("mnuLow"), [findElevation](int) { findElevation(true); }, findAvailable);
    registerHookCommand(QStringLiteral("mnuShowNet"), [](int mode) { hooks().drawNetwork(mode); }, when(h.drawNetwork));
    registerHookCommand(QStringLiteral("mnuViewHideNet"), [](int) { hooks().clearMapOverlays(); },
                        when(h.clearMapOverlays));
    registerHookCommand(QStringLiteral("mnuViewAutoRedraw"), [](int) {}, always);   // the check is the setting
    registerHookCommand(QStringLiteral("mnuViewFlight"), [](int) { hooks().playFlight(3); }, when(h.playFlight));
    registerHookCommand(
        QStringLiteral("mnuViewToolbar"),
        [this](int) { toolbarStrip()->setVisible(menuItem(QStringLiteral("mnuViewToolbar"))->isChecked()); }, always);
    registerHookCommand(
        QStringLiteral("mnuViewStatusBar"),
        [this](int) { statusPanel()->setVisible(menuItem(QStringLiteral("mnuViewStatusBar"))->isChecked()); },
        always);
    registerHookCommand(QStringLiteral("mnuMouseCoor"), [](int) {}, always);   // picture windows read the check
    registerHookCommand(
        QStringLiteral("mnuViewFull"),
        [this](int) {
            QWidget* picture = activeChild();
            if (!picture || picture->objectName() != QLatin1String("frmPic")) return;
            CloseToolWindows();
            const WaitCursor hourglass;
            hooks().showFullScreen(picture);
        },
        when(h.showFullScreen));
}

void frmMain::registerWindowCommands() {
    const std::pair<const char*, Arrangement> items[] = {
        {"mnuWindowCascade", Arrangement::Cascade},
        {"mnuWindowTileHorizontal", Arrangement::TileHorizontal},
        {"mnuWindowTileVertical", Arrangement::TileVertical},
        {"mnuWindowArrangeIcons", Arrangement::ArrangeIcons},
    };
    for (const auto& [name, arrangement] : items)
        registerHookCommand(
            QString::fromLatin1(name), [this, a = arrangement](int) { ArrangeChildWindows(m_mdiArea, a); }, always);
}

void frmMain::registerHelpCommands() {
    MainWindowHooks& h = hooks();
    registerHookCommand(QStringLiteral("mnuHelpContents"), [this](int) { openHelp(QString()); }, always);
    registerHookCommand(QStringLiteral("mnuHelpSearch"), [this](int) { openHelp(QStringLiteral("index")); }, always);
    registerHookCommand(QStringLiteral("mnuHelpCheck"), [](int) { hooks().checkWebVersion(-1); },
                        when(h.checkWebVersion));
    registerHookCommand(
        QStringLiteral("mnuHelpAbout"),
        [this](int) {
            ShowAboutBox(this);
            show();
            activateWindow();
        },
        always);
}

// Help is an HTML page that the desktop's browser shows; "Search" opens it at
// its keyword index.
void frmMain::openHelp(const QString& fragment) {
    if (!QFileInfo(HelpFile).isFile()) {
        SetStatusText(tr("Help file not found: %1").arg(HelpFile));
        return;
    }
    QUrl url = QUrl::fromLocalFile(HelpFile);
    if (!fragment.isEmpty()) url.setFragment(fragment);
    if (openHelpPage && openHelpPage(url)) return;
    // Without a web browser nothing shows the page: the user is told where
    // it is, to open it by hand.
    SetStatusText(tr("No program to show the help file %1").arg(HelpFile));
    ShowMessage(tr("The help cannot be shown: no program to show web pages was found.\n\n"
                   "The help is the page %1 in the program folder %2; open it with a web browser.")
                    .arg(QFileInfo(HelpFile).fileName(), QDir::toNativeSeparators(QFileInfo(HelpFile).absolutePath())),
                MsgStyle::Exclamation);
}

void frmMain::refreshWindowList() {
    QMenu* menu = m_menus.menus[6];
    for (QAction* a : m_windowListActions) {
        menu->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty()) return;
    m_windowListActions.append(menu->addSeparator());
    QMdiSubWindow* current = m_mdiArea->currentSubWindow();
    int number = 0;
    for (QMdiSubWindow* w : windows) {
        QString title = w->windowTitle();
        title.replace(QLatin1Char('&'), QLatin1String("&&"));
        ++number;
        const QString prefix = number < 10 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number);
        QAction* a = menu->addAction(prefix + title);
        a->setCheckable(true);
        a->setChecked(w == current);
        connect(a, &QAction::triggered, this, [this, w] { m_mdiArea->setActiveSubWindow(w); });
        m_windowListActions.append(a);
    }
}

void frmMain::switchLanguage(int index) {
    const int current = languageState().LangueIndex;
    // The checks follow the language in use until the switch is confirmed.
    for (auto it = m_menus.items.cbegin(); it != m_menus.items.cend(); ++it)
        if (it.key().startsWith(QLatin1String(kLanguageItemName) + QLatin1Char('(')))
            it.value()->setChecked(it.key() == MenuItemKey(QString::fromLatin1(kLanguageItemName), current));
    if (index == current) return;
    const QAction* item = menuItem(MenuItemKey(QString::fromLatin1(kLanguageItemName), index));
    if (!item) return;
    const QString question = QStringLiteral("Switch to ") + item->text() + QStringLiteral(" ?\r\n\r\n") +
                             QStringLiteral("** Must close and re-open the program **");
    if (ShowMessage(question, MsgStyle::Question | MsgStyle::YesNo) != MsgResult::Yes) return;
    close();
    if (ExitCancelled) return;
    // The language index always lives in the per-user store, also when the
    // settings file is in use.
    platform::RegistryWrite(ProductTitle(), QString::fromLatin1(kSettingsSection), QStringLiteral("LangueIndex"),
                            QString::number(index));
    if (hooks().restartProgram) {
        hooks().restartProgram();
        return;
    }
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    QCoreApplication::exit(0);
}
