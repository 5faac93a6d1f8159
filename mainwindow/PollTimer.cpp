#include "mainwindow/PollTimer.h"

#include "core/CommandsWait.h"
#include "core/TaskControl.h"
#include "live/ChannelLog.h"
#include "live/NmeaSentence.h"
#include "mainwindow/StatusLights.h"
#include "platform/MachineInfo.h"

#include <QApplication>
#include <QIODevice>
#include <QWidget>

#include <cmath>
#include <exception>

namespace mainwindow {

namespace {

std::function<double()>& pollClock() {
    static std::function<double()> clock = [] { return platform::MonotonicSeconds(); };
    return clock;
}

bool callBool(const std::function<bool()>& f) { return f && f(); }

// The window system runs between two datagrams or packets, through the
// task control's yield (a close asked meanwhile waits for the main loop).
void letWindowsRun() {
    const PollHooks& h = pollHooks();
    if (h.letWindowsRun)
        h.letWindowsRun();
    else
        LetWindowsCatchUp();
}

// Next time of a periodic step: one period on; when the tick fell behind by
// more than that, one period from now (missed periods are skipped, not
// caught up in a burst).
void advanceSchedule(double& next_s, double period_s, double now_s) {
    next_s += period_s;
    if (now_s > next_s) next_s = now_s + period_s;
}

// A task or a stoppable loop runs (a flight playing or paused is no task:
// the live sources and the APRS link go on meanwhile).
bool taskRunning() { return TaskGoesOn(); }

int drawMode(std::int32_t gpsStatus) { return (gpsStatus & GpsStatusBit::LeaveTrace) ? 2 : 1; }

void drawMyUnit(const LiveTimerSettings& live) {
    const PollHooks& h = pollHooks();
    if (live.GPSunit > 0 && h.drawUnits) h.drawUnits(live.GPSunit, drawMode(live.GPSstatus));
}

void hidePictureTooltipsInChildWindows() {
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->objectName() != QLatin1String("frmPic")) continue;
        if (auto* tip = w->findChild<QWidget*>(QStringLiteral("Label1"))) tip->hide();
    }
}

// Step 5, play-back branch. Returns false when the tick must end here.
bool playBack(LiveTimerSettings& live, double now_s) {
    const PollHooks& h = pollHooks();
    LiveSchedule& sched = pollState().schedule;
    if (!(live.GPSplay_s > 0 && now_s > sched.nextPlayback_s)) return true;
    advanceSchedule(sched.nextPlayback_s, live.GPSplay_s, now_s);

    QIODevice* file = h.playbackFile ? h.playbackFile() : nullptr;
    // A log that could not be opened counts as played to its end; left as it
    // is, every later tick would stop here and never reach the redraws, the
    // APRS link or the idle tile files.
    while (file && file->isOpen() && !file->atEnd()) {
        // A line of garbage is read only up to a bound, whatever its length.
        QString line;
        live::ReadBoundedLine(*file, line);
        // Each log line ends with characters that are not part of the
        // sentence (its checksum); a line shorter than four ends the tick,
        // and the next read goes on after it.
        if (line.size() < 4) return false;
        QString sentence = live::PlaybackSentence(line);
        if (h.parseNmeaSentence) h.parseNmeaSentence(sentence);
        if (!(live.GPSstatus & GpsStatusBit::RedrawPeriodically) && !taskRunning()) drawMyUnit(live);
        if (live::IsPositionSentence(line)) break;
    }
    if (!file || !file->isOpen() || file->atEnd()) {
        live.GPSstatus &= ~GpsStatusBit::Playback;
        if (h.endPlayback) h.endPlayback();
    }
    return true;
}

// Step 5, live branch.
void takeLiveInput(const LiveTimerSettings& live, double now_s) {
    const PollHooks& h = pollHooks();
    LiveSchedule& sched = pollState().schedule;
    if (callBool(h.pollGpsInput) && !taskRunning() && !(live.GPSstatus & GpsStatusBit::RedrawPeriodically))
        drawMyUnit(live);
    while (callBool(h.pollMulticast)) letWindowsRun();
    if (live.GPStx_s > 0 && now_s > sched.nextSend_s && (live.GPSstatus & GpsStatusBit::SendMyPosition)) {
        advanceSchedule(sched.nextSend_s, live.GPStx_s, now_s);
        if (live.GPSunit > 0 && h.sendUnitPosition) h.sendUnitPosition(live.GPSunit);
    }
}

// The redraw of the networks is a task of its own, which would end a flight
// playing or paused: it waits for the flight as for a task. Its schedule
// stays where it was meanwhile, so the first tick after the flight's end
// (its window closed, a key, Stop, a task begun) redraws once, with the
// units where they are then.
void redrawPeriodically(const LiveTimerSettings& live, double now_s) {
    const PollHooks& h = pollHooks();
    LiveSchedule& sched = pollState().schedule;
    if (!(live.GPSdraw_s > 0 && now_s > sched.nextRedraw_s && !taskRunning() && !FlightOpen() &&
          (live.GPSstatus & GpsStatusBit::RedrawPeriodically)))
        return;
    advanceSchedule(sched.nextRedraw_s, live.GPSdraw_s, now_s);
    if (!callBool(h.positionsChanged)) return;
    if (h.drawNetwork) h.drawNetwork(0);
    if (h.refreshLinkProfile) h.refreshLinkProfile();
    if (h.clearPositionsChanged) h.clearPositionsChanged();
}

void closeIdleTileFiles(double now_s) {
    for (const CachedTileFile& f : pollHooks().tileFiles) {
        if (!callBool(f.isOpen) || !f.lastAccess_s) continue;
        if (std::fabs(now_s - f.lastAccess_s()) > kTileFileIdle_s && f.close) f.close();
    }
}

void runTick(double now_s) {
    PollState& st = pollState();
    const PollHooks& h = pollHooks();

    // 1. The clock went back: only a replaced clock does (the program's own is
    // monotonic), and the times in the state belong to the old one.
    if (now_s < st.LastTickTime) {
        st.LedOffTime.fill(now_s);
        st.schedule = LiveSchedule{now_s, now_s, now_s};
    }
    // 2. Lights whose on-time is over go back to dim.
    for (int i = 0; i < kStatusLightCount; ++i) {
        if (st.LedOffTime[i] > 0 && now_s > st.LedOffTime[i]) {
            StatusLights::instance().setColor(i, kLightDim);
            st.LedOffTime[i] = 0;
        }
    }
    // 3.
    st.LastTickTime = now_s;
    // 4. Picture tool-tips.
    if (st.PicTooltipTime > 0 && std::fabs(st.PicTooltipTime - now_s) > kPictureTooltipLife_s) {
        if (h.hidePictureTooltips)
            h.hidePictureTooltips();
        else
            hidePictureTooltipsInChildWindows();
        st.PicTooltipTime = 0;
    }
    // 5. Position source.
    LiveTimerSettings live = h.liveSettings ? h.liveSettings() : LiveTimerSettings{};
    if (live.GPSstatus & GpsStatusBit::Playback) {
        if (!playBack(live, now_s)) return;
    } else {
        takeLiveInput(live, now_s);
    }
    // 6. Periodic redraw.
    redrawPeriodically(live, now_s);
    // 7. APRS.
    if (!taskRunning() && (live.AprsMode & kAprsLinkEnabled))
        while (callBool(h.pollPacketNode)) letWindowsRun();
    // 8. Idle tile files.
    closeIdleTileFiles(now_s);
}

} // namespace

PollState& pollState() {
    static PollState state;
    return state;
}

PollHooks& pollHooks() {
    static PollHooks hooks;
    return hooks;
}

void PollTick(double now_s) {
    static bool inTick = false;
    if (inTick) return;
    inTick = true;
    try {
        runTick(now_s);
    } catch (const std::exception& e) {
        // A failing step ends this tick; the next one starts afresh.
        qWarning("poll timer: tick ended early: %s", e.what());
    }
    inTick = false;
}

void PollTimerTick() { PollTick(PollClock()); }

void SetPollClock(std::function<double()> clock) {
    pollClock() = clock ? std::move(clock) : [] { return platform::MonotonicSeconds(); };
}

double PollClock() { return pollClock()(); }

} // namespace mainwindow
