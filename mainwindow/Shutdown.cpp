#include "mainwindow/Shutdown.h"

#include "core/DrawFont.h"
#include "core/FrameMargins.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/StartupState.h"
#include "core/TaskControl.h"
#include "core/CommandsWait.h"
#include "core/SessionEnd.h"
#include "core/UserMessages.h"
#include "internet/DownloadEngine.h"
#include "live/LivePositions.h"
#include "mainwindow/FileCommands.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/RecentFiles.h"
#include "mainwindow/RecoveryCopy.h"
#include "mainwindow/ToolbarTable.h"
#include "mainwindow/WindowPlacement.h"
#include "network/NetworkModel.h"
#include "pictures/ColorScales.h"
#include "pictures/PictureState.h"
#include "terrain/ElevationReaderCache.h"
#include "terrain/MapState.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

#include <array>
#include <charconv>

namespace mainwindow {
namespace {

// A single-precision value in its shortest form (0.1, not 0.100000001),
// with "." whatever the user's language: a settings file is read back the
// same under any language, and one carried to another machine too.
QString singleText(float value) {
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

QString integerText(long long value) { return QString::number(value); }
QString booleanText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// The main window's bounds in twips while it is normal; "0" for all four
// when it is maximised or minimised, so the next start opens maximised.
std::array<QString, 4> mainWindowBounds() {
    const frmMain* main = MainForm();
    if (!main || main->isMaximized() || main->isMinimized()) return {QStringLiteral("0"), QStringLiteral("0"),
                                                                     QStringLiteral("0"), QStringLiteral("0")};
    const QRect frame = OuterFrameOf(main);
    return {integerText(qRound(PixelsToTwipsX(frame.left()))), integerText(qRound(PixelsToTwipsY(frame.top()))),
            integerText(qRound(PixelsToTwipsX(main->width()))), integerText(qRound(PixelsToTwipsY(main->height())))};
}

bool autoRedrawChecked() {
    const frmMain* main = MainForm();
    const QAction* item = main ? main->menuItem(QStringLiteral("mnuViewAutoRedraw")) : nullptr;
    return item && item->isChecked();
}

void closeOpenFiles() {
    for (int slot = 0; slot < terrain::kReaderSlotCount; ++slot)
        terrain::CloseElevationReaderFile(terrain::ReaderSlot(slot));
}

// The files, the internet connection and the live sources close.
void closeFilesAndLinks() {
    closeOpenFiles();
    CloseInternet();
    live::CloseGpsSerialPort();
    live::CloseGpsSockets();
    live::StopPollTimerAndWinsock();
}

bool& sessionEnded() {
    static bool ended = false;
    return ended;
}

// What the exit keeps when no one can be asked: the settings, and a changed
// network in the recovery copy. A copy that cannot be written is said where
// the user may still read it, the terminal or the session's log.
void saveWithoutQuestions() {
    WriteExitSettings();
    QString error;
    if (!KeepRecoveryCopy(&error))
        qWarning("%s", qPrintable(QStringLiteral("The changed network could not be kept: %1").arg(error)));
}

} // namespace

double& ExitGraceSeconds() {
    static double seconds = 2.0;
    return seconds;
}

std::vector<std::pair<QString, QString>> ExitSettingValues() {
    const ProgramSettings& p = programSettings();
    const DrawFontState& font = drawFont();
    const live::LiveSettings& live = live::settings();
    const pictures::ColorScales& scales = pictures::colorScales();
    const pictures::PictureState& pictureState = pictures::state();
    const std::array<QString, 4> bounds = mainWindowBounds();

    return {
        {QStringLiteral("MainLeft"), bounds[0]},
        {QStringLiteral("MainTop"), bounds[1]},
        {QStringLiteral("MainWidth"), bounds[2]},
        {QStringLiteral("MainHeight"), bounds[3]},
        {QStringLiteral("UnitFontSize"), integerText(p.overlays.UnitFontSize)},
        {QStringLiteral("DrawFontName"), font.DrawFontName},
        {QStringLiteral("DrawFontSize"), integerText(font.DrawFontSize)},
        {QStringLiteral("DrawFontBold"), booleanText(font.DrawFontBold)},
        {QStringLiteral("DrawFontItalic"), booleanText(font.DrawFontItalic)},
        {QStringLiteral("DrawTransparent"), booleanText(p.overlays.DrawTransparent)},
        {QStringLiteral("DrawObject"), booleanText(p.overlays.DrawObject)},
        {QStringLiteral("AdrgDrive"), p.imagery.AdrgDrive},
        {QStringLiteral("ObjectDrive"), p.overlays.ObjectDrive},
        {QStringLiteral("Def_h1"), singleText(p.link.Def_h1_m)},
        {QStringLiteral("Def_h2"), singleText(p.link.Def_h2_m)},
        {QStringLiteral("GPSstatus"), integerText(live.GPSstatus)},
        {QStringLiteral("GPSserial"), integerText(live.GPSserial)},
        {QStringLiteral("GPSdevice"), live.GPSdevice},
        {QStringLiteral("GPSaccept"), live.GPSaccept},
        {QStringLiteral("GPSspeed"), integerText(live.GPSspeed)},
        {QStringLiteral("GPSunit"), integerText(live.GPSunit)},
        {QStringLiteral("GPSlog"), live.GPSlog},
        {QStringLiteral("GPSudp"), live.GPSudp},
        {QStringLiteral("GPSport"), integerText(live.GPSport)},
        {QStringLiteral("GPSTTL"), integerText(live.GPSTTL)},
        {QStringLiteral("GPStx"), singleText(live.GPStx_s)},
        {QStringLiteral("GPSdraw"), singleText(live.GPSdraw_s)},
        {QStringLiteral("GPSplay"), singleText(live.GPSplay_s)},
        {QStringLiteral("LocalGPSHost"), live.LocalGPSHost},
        {QStringLiteral("LocalGPSport"), integerText(live.LocalGPSport)},
        {QStringLiteral("AprsHost"), live.AprsHost},
        {QStringLiteral("AprsPort"), integerText(live.AprsPort)},
        {QStringLiteral("AprsMode"), integerText(live.AprsMode)},
        {QStringLiteral("AprsMinUnit"), integerText(live.AprsMinUnit)},
        {QStringLiteral("AprsFilter"), integerText(live.AprsFilter)},
        {QStringLiteral("AprsServerFilter"), live.APRSserverFilter},
        {QStringLiteral("AprsLog"), integerText(live.AprsLog)},
        {QStringLiteral("ColorFile"), scales.ElevationColorFile},
        {QStringLiteral("ColorFile2"), scales.SignalColorFile},
        {QStringLiteral("PngTransparency"), integerText(pictureState.PngOpacity)},
        {QStringLiteral("PngWhiteTrans"), booleanText(pictureState.PngWhiteTransparent)},
        {QStringLiteral("PngOptPallette"), booleanText(pictureState.PngOptimizePalette)},
        {QStringLiteral("KeepChoice"), integerText(pictureState.KeepChoice)},
        {QStringLiteral("UnitShowIfMember"), integerText(p.editors.UnitShowIfMember)},
        {QStringLiteral("NetHeight"), singleText(p.views.NetHeight_m)},
        {QStringLiteral("SU1"), singleText(p.link.SU1_uV)},
        {QStringLiteral("SU2"), singleText(p.link.SU2_dB)},
        {QStringLiteral("SU3"), singleText(p.link.SU3_uV)},
        {QStringLiteral("SU4"), singleText(p.link.SU4_dB)},
        {QStringLiteral("HomeLat"), singleText(p.home.HomeLat_deg)},
        {QStringLiteral("HomeLon"), singleText(p.home.HomeLon_deg)},
        {QStringLiteral("HomeSize"), singleText(p.home.HomeSize_km)},
        {QStringLiteral("CombSav"), integerText(p.coverage.CombSav)},
        {QStringLiteral("UseLandCover"), booleanText(terrain::state().UseLandCover)},
        {QStringLiteral("WmapMode"), integerText(p.overlays.WmapMode)},
        {QStringLiteral("RadioSysIndex"), integerText(network::state().RadioSysIndex)},
        {QStringLiteral("SetSlave"), booleanText(p.editors.SetSlave)},
        {QStringLiteral("NetAutoRedraw"), booleanText(autoRedrawChecked())},
    };
}

void WriteExitSettings() {
    for (const auto& [key, value] : ExitSettingValues()) WriteSetting(key, value);
    RecentFiles::instance().saveToSettings();
    SaveToolbarSetting();
    TellSettingsNotKept();
}

bool QueryUnload() {
    // Ended without questions: what it kept is all there is to do.
    if (sessionEnded()) return false;
    // A flight playing is no task: the close goes on and ends it.
    if (CommandsWait()) {
        StopTask();   // the task stops at its next progress poll
        return true;
    }
    if (!startupState().StartupDone) return true;
    // A flight playing or paused goes on while the user is asked; the save
    // step (CleanNet) ends it with the other windows.
    if (ShowMessage(QStringLiteral("Are you sure you want to terminate the program "),
                    MsgStyle::Question | MsgStyle::YesNo) != MsgResult::Yes)
        return !sessionEnded();
    // Ended while the question stood: the end has done the rest.
    if (sessionEnded()) return false;

    frmMain* main = MainForm();
    if (main) main->setTimer1Interval(0);
    SetStatusText(QStringLiteral("Saving settings..."));
    WriteExitSettings();

    if (CleanNet()) {
        if (sessionEnded()) return false;
        // Cancelled: the program goes on as it was. Nothing was closed yet,
        // so the poll timer (and with it the live sources) starts again.
        live::EnablePollTimer();
        SetStatusText(QString());
        return true;
    }

    // The user has decided about the network: a copy kept by an earlier
    // end without questions of this run is no longer wanted.
    DropRecoveryCopy();
    closeFilesAndLinks();
    if (main) main->hide();
    WaitSeconds(ExitGraceSeconds());
    return false;
}

bool SessionEnded() { return sessionEnded(); }

void EndWithoutQuestions(int signal) {
    static_cast<void>(signal);
    if (sessionEnded()) return;
    sessionEnded() = true;
    // A task's loop stops at its next progress poll, a flight at its next
    // frame; both then return to loops that end.
    if (CommandsWait()) StopTask();
    StopFlight();
    if (startupState().StartupDone) {
        frmMain* main = MainForm();
        if (main) main->setTimer1Interval(0);
        SetStatusText(QStringLiteral("Saving settings..."));
        saveWithoutQuestions();
        closeFilesAndLinks();
        if (main) main->hide();
    }
    // Every event loop ends, the one of a question that stood included, and
    // one begun from here on returns at once: no question is asked.
    QCoreApplication::exit(0);
}

bool AnswerSessionSave(bool mayAsk) {
    if (sessionEnded() || !startupState().StartupDone) return false;
    if (!mayAsk) {
        saveWithoutQuestions();
        return false;
    }
    const QPointer<frmMain> main = MainForm();
    if (!main) return false;
    // The close of File > Exit: its questions, its save, its answer. A close
    // that cannot run now (a dialog's loop holds it) cancels the session's
    // end too: the user is still working.
    const bool closed = main->close();
    return !closed && main && main->isVisible();
}

void EndSessionsAsExits() {
    AnswerSessionSaveRequests(AnswerSessionSave);
    EndOnTerminationSignals(EndWithoutQuestions);
}

} // namespace mainwindow
