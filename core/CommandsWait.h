#pragma once
// Whether the main window's commands wait for the work in hand. TaskCode
// says "busy" for three kinds of work: a task (BeginTask to EndTask), a loop
// that keeps TaskCode as its go-on flag, and a flight that plays, which keeps
// its play state there without being a task.

// While one of these lives, the TaskCode of a flight playing holds no
// command back: a command the user runs meanwhile goes ahead, and one that
// begins a task ends the playback with it.
class FlightPlaybackHoldsTaskCode {
public:
    FlightPlaybackHoldsTaskCode();
    ~FlightPlaybackHoldsTaskCode();
    FlightPlaybackHoldsTaskCode(const FlightPlaybackHoldsTaskCode&) = delete;
    FlightPlaybackHoldsTaskCode& operator=(const FlightPlaybackHoldsTaskCode&) = delete;
};

// The main window's commands (menus, toolbar) wait, Stop aside: a task is
// open, or a loop holds TaskCode as its go-on flag. A flight playing is
// neither.
bool CommandsWait();
