/*
 * Joins the live-position code to the main window, the poll timer and the map pictures by storing
 * functions in their shared hook tables. ConnectLiveSources does it in one pass: calls from the
 * live code go out to the status lights, the poll state and the unit drawing, while the poll timer
 * and picture mouse call back into the live code. The tables are reached by reference, so each
 * assignment replaces what the hook held before. Menu commands are connected last.
 */
#include "app/LiveConnections.h"

#include "core/TaskControl.h"
#include "live/AprsLink.h"
#include "live/AprsPathDrawing.h"
#include "live/AprsStations.h"
#include "live/LivePositions.h"
#include "live/LiveSources.h"
#include "live/frmAPRS.h"
#include "live/frmDebug.h"
#include "live/frmGPS.h"
#include "pictures/MapOverlays.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/PollTimer.h"
#include "mainwindow/StatusLights.h"
#include "pictures/PictureMouse.h"
#include "overlays/UnitMarkers.h"
#include "pictures/UnitOverlayHooks.h"

#include <QCoreApplication>

namespace app {

namespace {

QColor lightColour(live::LightColour c) {
    switch (c) {
    case live::LightColour::Bright: return mainwindow::kLightLit;
    case live::LightColour::Dim: return mainwindow::kLightDim;
    // Shares the off colour; fillLight below handles DarkRed itself and never passes it here.
    case live::LightColour::DarkRed: break;
    }
    return mainwindow::kLightOff;
}

} // namespace

void ConnectLiveSources(frmMain* main) {
    live::LiveHooks& l = live::liveHooks();
    l.showLight = [](live::Light light, bool visible) {
        mainwindow::StatusLights::instance().setShown(int(light), visible);
    };
    l.fillLight = [](live::Light light, live::LightColour c) {
        if (c == live::LightColour::DarkRed)
            mainwindow::DarkenStatusLamp(int(light));
        else
            mainwindow::StatusLights::instance().setColor(int(light), lightColour(c));
    };
    l.dimAfter = [](live::Light light, double seconds, bool onlyWhenLater) {
        // A reference into the shared poll state, so the assignment at the end changes the stored
        // switch-off time.
        double& off = mainwindow::pollState().LedOffTime[std::size_t(light)];
        const double until = mainwindow::PollClock() + seconds;
        // Keeps a later switch-off time already set: at clock 100 with 2 seconds, until is 102, so
        // a stored 105 stays and a stored 101 becomes 102. Comparing as float makes times closer
        // than float precision count as equal, which also leaves the stored one.
        if (onlyWhenLater && float(until) <= float(off)) return;
        off = until;
    };
    l.letWindowsRun = [] { LetWindowsCatchUp(); };
    l.drawUnits = overlays::DrawUnits;
    l.clearMapOverlays = pictures::ClearMapOverlays;
    l.resetSchedule = [] { mainwindow::pollState().schedule = mainwindow::LiveSchedule{}; };

    mainwindow::PollHooks& p = mainwindow::pollHooks();
    p.pollGpsInput = live::PollGpsInput;
    p.parseNmeaSentence = live::ParseNmeaSentence;
    p.pollMulticast = live::PollMulticast;
    p.sendUnitPosition = [](int unit) { live::SendUnitPosition(unit); };
    p.playbackFile = live::PlaybackFile;
    p.endPlayback = live::EndPlayback;
    p.pollPacketNode = live::PollPacketNode;

    live::AprsHooks& a = live::aprsHooks();
    a.drawUnits = overlays::DrawUnits;
    a.drawPath = live::DrawAprsPath;
    a.setUnitPosition = overlays::SetUnitPosition;
    pictures::PictureMouseHooks& mouse = pictures::pictureMouseHooks();
    // Tests the lowest bit alone: mode 3 gives true, mode 2 false.
    mouse.aprsLinkEnabled = [] { return (live::settings().AprsMode & 1) != 0; };
    // Builds a new list of call and text pairs at each call, so later changes to the station table
    // don't reach a list already returned.
    mouse.aprsStations = [] {
        std::vector<std::pair<QString, QString>> stations;
        for (const live::AprsStation& st : live::AprsStationTable()) stations.emplace_back(st.call, st.text);
        return stations;
    };

    // With a null main the hooks are still set and only the menu commands are left out. The
    // lambdas keep the bare pointer, so the window must outlive its connections.
    if (main)
    {
        main->connectCommand(QStringLiteral("mnuMonitor"), [main] { live::ShowChannelMonitor(main); });
        main->connectCommand(QStringLiteral("mnuAPRS"), [main] {
            // Lives on the stack: exec blocks until the dialog closes, and each opening starts
            // with a new one.
            live::frmAPRS dialog(main);
            dialog.exec();
        });
        main->connectCommand(QStringLiteral("mnuGPS"), [main] {
            live::frmGPS dialog(main);
            dialog.exec();
        });
    }

    pictures::unitOverlayHooks().sendUnitPosition = [](std::int16_t unit) { live::SendUnitPosition(unit); };
}

} // namespace app
