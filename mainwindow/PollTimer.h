#pragma once
// The program's main loop for everything that happens without a user action:
// one tick every 200 ms on the window thread (the main window's Timer1).
// In this order a tick
//   1. resets the schedules when the clock went back (a replaced clock),
//   2. dims the status lights whose on-time is over,
//   3. remembers the tick's time,
//   4. hides picture tool-tips older than 20 s,
//   5. plays back the GPS log, or takes GPS input, drains the UDP position
//      channel and sends my position every GPStx seconds,
//   6. redraws the networks every GPSdraw seconds when a position changed,
//   7. drains the APRS link,
//   8. closes elevation tile files idle for more than 5 s.
// The live sources, overlays, link window and tile readers belong to other
// parts of the program; they plug in through PollHooks. A hook left empty
// counts as "nothing there" (no input, nothing open, nothing to draw).
#include "mainwindow/PollState.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QIODevice;

namespace mainwindow {

inline constexpr int kPollInterval_ms = 200;
inline constexpr double kPictureTooltipLife_s = 20.0;
inline constexpr double kTileFileIdle_s = 5.0;

// GPSstatus bits the tick reads.
namespace GpsStatusBit {
inline constexpr std::int32_t Playback = 0x2;          // play a recorded GPS log back
inline constexpr std::int32_t SendMyPosition = 0x8;    // send my unit every GPStx seconds
inline constexpr std::int32_t RedrawPeriodically = 0x20;  // draw positions every GPSdraw seconds only
inline constexpr std::int32_t LeaveTrace = 0x100;      // redraw my unit leaving a trace
} // namespace GpsStatusBit
// AprsMode bit: the APRS link is enabled.
inline constexpr std::int16_t kAprsLinkEnabled = 0x1;

// The state of the tick (PollState, LiveSchedule) is in mainwindow/PollState.h.

// The settings of the live sources that the tick reads, as they stand now.
struct LiveTimerSettings {
    std::int32_t GPSstatus = 0;
    std::int16_t GPSunit = 0;      // my unit, 0 = none
    float GPStx_s = 60;
    float GPSdraw_s = 10;
    float GPSplay_s = 2;
    std::int16_t AprsMode = 0;
};

// A tile file an elevation reader keeps open between reads.
struct CachedTileFile {
    std::function<bool()> isOpen;
    std::function<double()> lastAccess_s;   // s on the poll clock
    std::function<void()> close;            // closes and forgets it; its failure is ignored
};
enum TileFileSlot : int { kSrtmTileFile = 0, kDtedTileFile = 1, kGtopo30TileFile = 2, kLandCoverTileFile = 3 };

struct PollHooks {
    // Live positions.
    std::function<LiveTimerSettings()> liveSettings;
    std::function<QIODevice*()> playbackFile;          // the open GPS log being played back
    std::function<void()> endPlayback;                 // clears the play-back bit and closes the log
    std::function<bool(QString& sentence)> parseNmeaSentence;
    std::function<bool()> pollGpsInput;                // true when a sentence was taken
    std::function<bool()> pollMulticast;               // true while a datagram was there
    std::function<void(int unit)> sendUnitPosition;
    std::function<bool()> pollPacketNode;              // true while APRS data came
    std::function<bool()> positionsChanged;            // PositionsChanged
    std::function<void()> clearPositionsChanged;
    // Overlays and the radio link window.
    std::function<void(int unit, int mode)> drawUnits; // mode 1 clears the overlay first, 2 leaves a trace
    std::function<void(int mode)> drawNetwork;
    std::function<void()> refreshLinkProfile;          // the link window's "&Profile", when it is shown
    // Picture windows: hide their unit tool-tip. Empty: every child window
    // named "frmPic" hides its child named "Label1".
    std::function<void()> hidePictureTooltips;
    // Elevation readers, in the order SRTM, DTED, GTOPO30, land cover.
    std::array<CachedTileFile, 4> tileFiles;
    // Lets the window system run between two datagrams or packets. Empty:
    // the task control's yield (LetWindowsCatchUp).
    std::function<void()> letWindowsRun;
};
PollHooks& pollHooks();

// One tick at the given time of the poll clock. Ticks do not nest: a tick that arrives
// while one runs (through the event processing of the drains) is skipped.
void PollTick(double now_s);

// One tick at the poll clock's time: what Timer1 runs.
void PollTimerTick();

// The clock of the tick: seconds on the monotonic clock
// (platform::MonotonicSeconds); tests replace it. An empty function restores
// the monotonic clock.
void SetPollClock(std::function<double()> clock);
double PollClock();

} // namespace mainwindow
