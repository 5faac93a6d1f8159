#pragma once
#include <QString>

#include <functional>
// Whether the main window's commands wait for the work in hand. Two kinds
// of work keep the task control busy: a task (BeginTask to EndTask) and a
// StoppableLoop. A flight that plays or is paused is no task: its play
// state is its own, asked only through FlightOpen, FlightPlays and
// FlightPaused, and no question about tasks answers for it.

// The flight player's playback (views/frmAnimate): it begins playing. While
// one lives, the flight holds no command back: a command the user runs
// meanwhile goes ahead, and one that begins a task (or a StoppableLoop)
// ends the playback first. Stop, a key in the animation window or closing
// it end it too.
class FlightPlaybackHoldsTaskCode {
public:
    FlightPlaybackHoldsTaskCode();
    ~FlightPlaybackHoldsTaskCode();

    FlightPlaybackHoldsTaskCode(const FlightPlaybackHoldsTaskCode&) = delete;
    FlightPlaybackHoldsTaskCode& operator=(const FlightPlaybackHoldsTaskCode&) = delete;
};

// The main window's commands (menus, toolbar) wait, Stop aside: a task is
// open, or a StoppableLoop runs. A flight playing or paused is neither.
bool CommandsWait();
// For a command outside the main window's menus (a tool window's button or
// key): when commands wait, says why on the status line and answers true;
// the caller then does nothing more. A flight playing or paused never
// refuses.
bool RefusedWhileBusy();
// The text it leaves.
QString BusyRefusalText();

// A flight playback is open (FlightPlaybackHoldsTaskCode lives, no task
// ended it and nobody stopped it), playing or paused.
bool FlightOpen();
bool FlightPlays();
bool FlightPaused();
// The open playback holds still (Pause, a frame that cannot be shown, the
// end of the flight) or goes on; nothing when none is open.
void PauseFlight();
// Ends the open playback (as Stop would); a task running is left alone.
void StopFlight();
void PlayFlightOn();

// Called at once whenever the open playback's state changes (it opens,
// ends, pauses or plays on), whoever changed it: its window, Stop, a task
// begun. The animation window follows it (its Pause/Play caption, its frame
// timer). One listener; empty: none.
void SetFlightStateListener(std::function<void()> listener);
