#include "app/Startup.h"

#include "app/SettingConversions.h"
#include "app/StartupFiles.h"
#include "app/StartupSettings.h"
#include "app/SubsystemConnections.h"
#include "coordinates/CoordinateState.h"
#include "coordinates/GridSystems.h"
#include "core/ComputationLibrary.h"
#include "core/FixElevThreshold.h"
#include "core/frmSplash.h"
#include "core/Language.h"
#include "core/MessageBox.h"
#include "core/ProgramSettings.h"
#include "core/SettingReadings.h"
#include "core/Settings.h"
#include "core/StartupState.h"
#include "core/SystemText.h"
#include "core/DialogOwnerKeys.h"
#include "core/LoopGate.h"
#include "core/WindowCloseGate.h"
#include "core/TaskControl.h"
#include "core/TaskBarHint.h"
#include "core/WindowsKeptOnScreen.h"
#include "core/WorkFiles.h"
#include "internet/UnzipPasswordPrompt.h"
#include "internet/ZipExtraction.h"
#include "live/LivePositions.h"
#include "mainwindow/FileCommands.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/MainWindowHooks.h"
#include "mainwindow/RecentFiles.h"
#include "mainwindow/RecoveryCopy.h"
#include "mainwindow/Shutdown.h"
#include "network/NetworkModel.h"
#include "network/NewNetwork.h"
#include "pictures/ColorScales.h"
#include "pictures/CursorReadout.h"
#include "pictures/frmPic.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureWindows.h"
#include "platform/GuessedLines.h"
#include "platform/MachineInfo.h"
#include "platform/NativeNames.h"
#include "platform/OutsideText.h"
#include "platform/ProgramFolder.h"
#include "platform/RegistryStore.h"
#include "platform/SafeFileWrite.h"
#include "terrain/MapState.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <exception>

namespace {

// A step after the library check that fails is passed over: the failure is
// logged and the next step runs.
template <class Step>
void runStep(int number, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        qWarning("start-up step %d failed: %s", number, e.what());
    }
}

// The language index lives in the per-user store in both settings modes.
void readLanguageIndex() {
    QString error;
    const std::optional<QString> stored = platform::RegistryRead(
        ProductTitle(), QString::fromLatin1(kSettingsSection), QStringLiteral("LangueIndex"), &error);
    if (!error.isEmpty()) ReportSettingsReadError(error);
    ConvertNumValue(stored.value_or(QStringLiteral("1")), languageState().LangueIndex);
}

// The installation identifier: made once per settings store and kept.
void makeInstallationId() {
    QString& id = startupState().AppId;
    id = ReadSetting(QStringLiteral("AppId"), QString());
    if (!id.isEmpty()) return;
    id = MachineIdHex();
    if (IsWine()) id += QLatin1Char('L');
    WriteSetting(QStringLiteral("AppId"), id);
}

template <class Hook>
void callHook(const Hook& hook) {
    if (hook) hook();
}

void readLandCover() {
    ReadLandCoverAndTerrainSettings();
    const StartupNeighbours& n = startupNeighbours();
    callHook(n.setLandCoverGrid);
    callHook(n.initLandCoverColors);
    callHook(n.resetClutterHeights);
}

void readOptionalFiles() {
    ImagerySettings& imagery = programSettings().imagery;
    const std::array<QString, kMapLinkHostCount + 1> hosts =
        ReadMapLinkHosts(platform::ProgramFile(QString::fromLatin1(kMapLinkFileName)));
    std::copy(hosts.begin(), hosts.end(), imagery.MapLinkHosts.begin());
    programSettings().coverage.AntennaFolder = ChooseAntennaFolder(platform::ProgramFolder());
}

void checkWebVersion() {
    if (!programSettings().imagery.WWWstart || !mainwindow::hooks().checkWebVersion) return;
    LetWindowsCatchUp();
    mainwindow::hooks().checkWebVersion(0);
}

// The last network kept for other regional settings that a start has named:
// this run's code page and the file, so that it is named once under them.
constexpr char kLastNetworkNamedKey[] = "LastProjectKeptNamed";

// The settings name a last network: one was opened or saved in an earlier run.
bool lastNetworkStored() { return !ReadSetting(QStringLiteral("LastProject"), QString()).trimmed().isEmpty(); }

// The network the start-up opens and names itself should its file be gone
// (one named on the command line, or the last network the settings name);
// "" when there is none.
QString networkTheStartupNames(const QString& commandLine) {
    QString projectFile = network::state().ProjectFile;
    const StartupFile file = ChooseStartupFile(commandLine, projectFile);
    if (file.kind != StartupFile::Kind::Network || !(file.fromCommandLine || lastNetworkStored())) return {};
    return file.path;
}

bool sameNetworkFile(const QString& a, const QString& b) {
    // The recent files are kept in lower case.
    return QDir::cleanPath(a.trimmed()).compare(QDir::cleanPath(b.trimmed()), Qt::CaseInsensitive) == 0;
}

// Recent networks whose files are gone leave the File menu; the user is told
// which, rather than finding them missing one day. The network the start-up
// is about to open is left to its own message ("<file>: the file does not
// exist"), which would otherwise name it a second time.
// Those whose names were read by a guessed code page, in a settings file
// that does not say which, and that the regional settings of another common
// code page find, stay: the message says under which settings each is
// found. A name that no page finds is gone like any other: named once, and
// taken off the menu.
void loadRecentFiles(const QString& commandLine) {
    QList<mainwindow::RecentFiles::FoundElsewhere> elsewhere;
    QStringList gone = mainwindow::RecentFiles::instance().loadFromSettings(&elsewhere);
    if (const QString opened = networkTheStartupNames(commandLine); !opened.isEmpty()) {
        const auto isOpened = [&opened](const QString& path) { return sameNetworkFile(path, opened); };
        gone.removeIf(isOpened);
        // An entry kept for other regional settings is the last network when
        // it is the same file, not when its name only reads the same here.
        QString openedFile = opened;
        if (!QFileInfo(opened).isFile() && commandLine.trimmed().isEmpty())
            if (const std::optional<SettingReading> other = SettingFileUnderOtherSettings(QStringLiteral("LastProject")))
                openedFile = other->value.trimmed();
        elsewhere.removeIf([&openedFile](const mainwindow::RecentFiles::FoundElsewhere& entry) {
            return sameNetworkFile(entry.foundAs, openedFile);
        });
    }
    QStringList parts;
    if (!gone.isEmpty())
        parts << QStringLiteral("These recent networks no longer exist and were taken off the File menu:\n%1")
                     .arg(gone.join(QLatin1Char('\n')));
    if (!elsewhere.isEmpty()) {
        QStringList lines;
        for (const auto& entry : elsewhere)
            lines << QStringLiteral("%1 (%2 under %3)")
                         .arg(entry.path, entry.foundAs, platform::CodePageInWords(entry.codePage));
        parts << QStringLiteral("These recent networks were not found under this session's regional settings. "
                                "Their names were written under other regional settings, which find them, so "
                                "they stay on the File menu:\n%1")
                     .arg(lines.join(QLatin1Char('\n')));
    }
    if (parts.isEmpty()) return;
    ShowMessage(parts.join(QStringLiteral("\n\n")), MsgStyle::Exclamation);
}

// Opens the network or picture the start-up opens. Gives the start-up's last
// word for the status line when it is not "Completed." (a picture that could
// not be opened), else "".
QString openStartupFile(frmMain* main, const QString& commandLine) {
    const StartupFile file = ChooseStartupFile(commandLine, network::state().ProjectFile);
    // A file named on the command line that could not be reached says why
    // (no alias could be made for its name, a loop of links), rather than
    // being looked for under a spelling that names no file.
    if (file.fromCommandLine) {
        if (const QStringList problems = platform::ArgumentProblems(); !problems.isEmpty()) {
            ShowMessage(problems.join(QLatin1Char('\n')), MsgStyle::Exclamation);
            return {};
        }
    }
    QString lastWord;
    switch (file.kind) {
    case StartupFile::Kind::Nothing:
        break;
    case StartupFile::Kind::Network:
        // A last network whose name was read by a guessed code page and
        // that the regional settings of another code page find is named,
        // with those settings, and the setting stays for a start under
        // them. One that no page finds is gone, and is named as such below.
        if (!file.fromCommandLine && !QFileInfo(file.path).isFile()) {
            if (const std::optional<SettingReading> other =
                    SettingFileUnderOtherSettings(QStringLiteral("LastProject"))) {
                // The empty network in memory does not take that name: it
                // reads wrong in this session, and a save would make a file
                // of it. The caption says so before the message is read.
                network::state().ProjectFile = NetworkNameWithoutLastNetwork();
                main->setWindowTitle(mainwindow::NetworkWindowCaption(network::state().ProjectFile));
                // Named once under these regional settings, as a gone one
                // is: the next start under them opens the empty network
                // without the same word again, until another file is kept.
                const QString named = QStringLiteral("%1 %2").arg(QString::number(platform::RegionalAnsiCodePage()),
                                                                  other->value.trimmed());
                if (ReadSetting(QString::fromLatin1(kLastNetworkNamedKey), QString()) == named) break;
                WriteSetting(QString::fromLatin1(kLastNetworkNamedKey), named);
                ShowMessage(QStringLiteral("%1: the last network was not found under this session's regional "
                                           "settings. Its name was written under other regional settings: it is %2 "
                                           "under %3. It is kept for a start under those settings.")
                                .arg(file.path, other->value.trimmed(), platform::CodePageInWords(other->codePage)),
                            MsgStyle::Exclamation);
                break;
            }
        }
        // The main window takes input while the network loads (its questions
        // and the pictures it opens).
        main->setEnabled(true);
        // The last network may have gone since; a file named on the command
        // line was asked for and its absence is reported.
        // The last network the settings name (one was opened or saved: the
        // setting is written then) is named when it is gone too; only the
        // built-in default, which no one asked for, is passed over quietly.
        mainwindow::LoadNetworkAndNoteFiles(file.path, file.fromCommandLine || lastNetworkStored()
                                                           ? network::MissingFile::Report
                                                           : network::MissingFile::Quiet);
        main->setEnabled(false);
        break;
    case StartupFile::Kind::Picture:
        main->setWindowTitle(QString());
        // A large picture decodes for a while: Stop (menu, button, Esc)
        // answers meanwhile, as for any other picture.
        main->setEnabled(true);
        if (const frmPic* window = pictures::LoadPictureFile(file.path, 0)) NoteWorkFile(window->filename);
        // Refused: the status line names the picture and why, and keeps
        // saying so once the start-up ends (its end would say "Completed.",
        // which the picture is not). A Stop says "Stopped by user." anyway.
        else if (!TaskStoppedByUser())
            lastWord = taskState().StatusText;
        main->setEnabled(false);
        break;
    }
    return lastWord;
}

void giveFirstPictureTheChildState(const frmMain* main) {
    const std::vector<frmPic*> windows = pictures::PictureWindows();
    if (!windows.empty()) windows.front()->setWindowStateCode(main->ChildState);
}

// A picture opened during the start-up opened into a disabled main window,
// where it could not become the active window: commands that act on the
// active picture (Save picture as) found none until it was clicked.
void activateOpenedPicture(frmMain* main) {
    if (main->activeChild()) return;
    const std::vector<frmPic*> windows = pictures::PictureWindows();
    if (windows.empty()) return;
    main->mdiArea()->setActiveSubWindow(windows.back());
}

void setStartupSignalColors() {
    const std::array<QRgb, 12> ramp = StartupSignalRamp();
    auto& table = pictures::colorScales().SignalColorTable;
    for (std::size_t i = 0; i < ramp.size(); ++i)
        table[i] = pictures::ScaleRgb(qRed(ramp[i]), qGreen(ramp[i]), qBlue(ramp[i]));
}

} // namespace

StartupNeighbours& startupNeighbours() {
    static StartupNeighbours hooks;
    return hooks;
}

StartupWaits& startupWaits() {
    static StartupWaits waits;
    return waits;
}

int RunMainLoop() {
    int code = 0;
    if (!mainwindow::SessionEnded()) {
        // From here on the program's main loop is the first event loop: a
        // close asked in a loop deeper than that waits until it is back there.
        SetMainLoopLevel(1);
        code = QApplication::exec();
    }
    // Ended without questions, the main window was left standing (or closed
    // with its deletion still posted): it goes now, with every window it owns.
    if (mainwindow::SessionEnded()) delete MainForm();
    return code;
}

QString ProcessCommandLine() { return platform::SpellableArguments().join(QLatin1Char(' ')); }

StartupFile ChooseStartupFile(const QString& commandLine, QString& projectFile) {
    StartupFile file;
    QString path;
    if (commandLine.trimmed().isEmpty()) {
        path = projectFile;
    } else {
        path = commandLine;
        projectFile.clear();
        file.fromCommandLine = true;
    }
    path.remove(QLatin1Char('"'));
    path = path.trimmed();
    if (path.isEmpty()) return file;
    const QString ending = path.right(3).toLower();
    file.kind = ending == QLatin1String("net") || ending == QLatin1String("csv") ? StartupFile::Kind::Network
                                                                                  : StartupFile::Kind::Picture;
    file.path = path;
    return file;
}

bool Main(const QString& commandLine) {
    StartupState& st = startupState();
    st.StartupDone = false;
    // Every message of the run is shown by the real box.
    InstallMessageBox();
    // Windows open and grow whole on the screen, whatever frame the manager adds.
    KeepWindowsOnScreen();
    // Only the main window has a button in the task bar.
    KeepTaskBarToTheRule();
    // No window is freed under a loop that may still run its code.
    KeepWindowsWhileLoopsRun();
    // A dialog's window has the keyboard again once the dialog closes.
    GiveKeysBackToDialogOwners();
    internet::SetUnzipPasswordPrompt(internet::AskUnzipPassword);

    // 1. Where the settings live, decided once for the whole run.
    ChooseSettingsStore(platform::ProgramFolder());
    // Both stores are their owner's alone before anything is read or shown.
    KeepSettingsStoresPrivate();
    // A save killed part-way in an earlier run leaves its temporary file
    // beside the target: the program's own folders are cleared of them.
    platform::RemoveStrayTempFiles(platform::ProgramFolder());
    platform::RemoveStrayTempFiles(QFileInfo(platform::RegistryFilePath(ProductTitle())).absolutePath());
    SetSettingsErrorHandler([](const QString& message) { ShowMessage(message, MsgStyle::Exclamation); });
    // 2-3.
    readLanguageIndex();
    SetIsMainProgram(true);

    // 4-5. The splash; its first tick runs the language set-up. A message box
    // closes and deletes it, hence the guarded pointer.
    QPointer<frmSplash> splash = new frmSplash;
    splash->show();
    WaitSeconds(startupWaits().splash_s);

    // 6. Without the computation library at the right version nothing else
    // works: say which file and what is wrong, then end with nothing written.
    const QString libraryProblem = complib::CheckInterfaceVersion();
    if (!libraryProblem.isEmpty()) {
        ShowMessage(libraryProblem, MsgStyle::Exclamation);
        delete splash.data();
        return false;
    }

    // 7. From here on a step that fails is passed over.
    runStep(8, [] { SetGridSystem(ReadSetting(QStringLiteral("Coor"), QStringLiteral("QRA"))); });
    runStep(9, [&st] {
        coordinateState().HemisphereLetters = {QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("E"),
                                               QStringLiteral("W")};
        st.WorldMapCaption = QStringLiteral("World Map");
    });
    // 10. The main window's load puts the help file in the program folder.

    // 11. The main window, disabled until the start-up ends; the start-up
    // counts as a running task meanwhile, whose Stop is the one command
    // left when the window takes input (a picture decoding).
    auto* main = new frmMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->setEnabled(false);
    BeginQuietTask(Task::Draw2DMap);
    ConnectSubsystems(main);
    main->show();
    WaitSeconds(startupWaits().mainWindow_s);
    if (IsWine()) WaitSeconds(startupWaits().mainWindow_s);

    runStep(12, [] { DeleteCoverageLog(platform::ProgramFolder()); });
    runStep(13, [] {
        FixElevThreshold() = ReadFixElevThreshold(platform::ProgramFile(QString::fromLatin1(kFixElevThresholdFileName)));
    });
    runStep(14, makeInstallationId);
    runStep(15, ReadHomeAndCursorSettings);
    runStep(16, readLandCover);
    runStep(17, [] { network::NewNetwork(false); });
    runStep(18, ReadFileAndDrawingSettings);
    runStep(19, [] {
        programSettings().imagery.MergeContrast = 1.0f;
        programSettings().imagery.MergeBrightness = 1.0f;
    });
    // 20. The elevation layers were read with the terrain switches (step 16).
    runStep(21, [&commandLine] { loadRecentFiles(commandLine); });
    runStep(22, readOptionalFiles);   // Map_Link.txt, then (23) the antenna folder
    runStep(24, checkWebVersion);
    QString lastWord;
    runStep(25, [main, &commandLine, &lastWord] { lastWord = openStartupFile(main, commandLine); });
    runStep(26, [main] { giveFirstPictureTheChildState(main); });
    runStep(27, [] {
        const terrain::MapHeader& map = terrain::state().mapHeader;
        ShowCursorPosition(map.lon, map.lat, 0);
    });
    runStep(28, ReadGpsSettings);
    runStep(29, [] {
        live::EnablePollTimer();
        live::StartGps();
    });
    runStep(30, [] {
        ReadAprsSettings();
        live::ConnectPacketNode();
    });
    runStep(31, setStartupSignalColors);
    runStep(32, [] { pictures::LoadColorFile(pictures::colorScales().SignalColorFile, pictures::ColorFileMode::Signal); });
    runStep(33, ReadLastSettings);
    // A Stop during the start-up (a picture decoding) left the task open
    // with no code: it ends all the same, saying so.
    runStep(34, [&lastWord] {
        if (TaskGoesOn() || TaskOpen()) EndTask(lastWord);
    });

    // 35-36.
    delete splash.data();
    main->setEnabled(true);
    main->activateWindow();
    main->raise();
    activateOpenedPicture(main);
    st.StartupDone = true;
    // A network kept when an earlier run was ended without questions is
    // offered once the main loop runs.
    QTimer::singleShot(0, main, [] {
        if (!mainwindow::SessionEnded()) mainwindow::OfferRecoveryCopy();
    });
    return true;
}
