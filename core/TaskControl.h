#pragma once
// Long-task control: every long computation runs on the program's one thread
// between BeginTask and EndTask, one task at a time, named by its TaskCode.
// While it runs the main window is locked down to its Stop command, the status
// bar shows a progress bar and a status text, and the user can pause (Space),
// slow down ("s") or stop the task. The task's loop calls ProgressCallback (or
// JobYield and SetProgress) after every row, radial, tile or point and ends
// as soon as TaskCode is 0 or ProgressCallback answers 0; it then calls
// EndTask whether it finished or was stopped.
//
// Windows follow the task through TaskNotifier's signals; the scales some task
// codes need (grid size, unit count, ...) come from TaskScales, filled by the
// subsystems that own them.
//
// The user reaches a running task through StopTask (the Stop command, Esc in
// a picture window, closing the main window) and HandleTaskKey (Space pauses
// and resumes, "s" toggles slow mode), which the windows call from their key
// handlers.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

// Task codes in use.
namespace Task {
inline constexpr std::int16_t None = 0;
inline constexpr std::int16_t Draw2DMap = 1;
inline constexpr std::int16_t ExtractGtopo30 = 2;
inline constexpr std::int16_t OpenMapFile = 3;
inline constexpr std::int16_t MapStatistics = 4;
inline constexpr std::int16_t ExtractClutter = 5;
inline constexpr std::int16_t ExtractDted = 6;
inline constexpr std::int16_t Draw3DMap = 7;
inline constexpr std::int16_t DrawObservation = 9;
inline constexpr std::int16_t MergePictures = 10;
inline constexpr std::int16_t ComputeCoverage = 11;
inline constexpr std::int16_t DrawStereo = 12;
inline constexpr std::int16_t ExtractSrtm = 14;
inline constexpr std::int16_t ForceGrayScale = 15;
inline constexpr std::int16_t ExtractGlobe = 16;
inline constexpr std::int16_t ExtractBil = 17;
inline constexpr std::int16_t Modify2DPicture = 18;
inline constexpr std::int16_t Download = 19;
inline constexpr std::int16_t NetworkLinks = 20;
// A picture decoder that takes a while (see the picture decoder client):
// the picture overlays are kept, and no progress bar is shown.
inline constexpr std::int16_t DecodePicture = 21;
} // namespace Task

// The program-wide task state.
struct TaskState {
    float ProgressTotal = 0;      // full scale of the progress bar
    std::int32_t TilesDone = 0;   // tiles (or passes) finished by the task
    std::int32_t TileCount = 0;   // tiles the running tile task will read
    bool JobPaused = false;
    bool JobSlow = false;
    QString StatusText;           // the main window's status field
    // BeginTask ran and the EndTask that ends it has not yet: a task that
    // begins another step inside itself (BeginTask again) stays one task.
    bool taskOpen = false;
    // Stop was pressed during the open task, also in a step of it that
    // has ended (a picture decoded inside a network's opening): every
    // EndTask of the task says so, whatever step runs when it ends.
    bool stoppedByUser = false;
    int statusHolds = 0;          // HoldStatusText calls not yet released
    QString heldStatusText;       // what stays while held
    // SetProgress's memory between calls.
    int percentLastDrawn = -1;
    double nextRedrawTime = 0;    // seconds of the task clock
    bool progressVisible = false;

private:
    // 0 idle (or told to stop); 1..22 a task runs, or a stoppable loop
    // (1). A flight's play state is no part of it. Only the task control reads or
    // sets it: everyone else asks the questions below, so that "busy" means
    // the same everywhere.
    std::int16_t TaskCode = 0;
    friend struct TaskCodeKeeper;
};

TaskState& taskState();

// The work in hand goes on: the running task (or stoppable loop) has not
// been told to stop. A flight playing or paused is no task and makes no
// answer here yes (FlightOpen, FlightPlays and FlightPaused ask for it). A
// task's own loop asks this (or StopAsked) after every step.
bool TaskGoesOn();
// The running task was told to stop (Stop, Esc, the window closed), or
// nothing runs: its loop leaves now.
bool StopAsked();
// The task that runs is `code` (and has not been told to stop).
bool TaskRuns(std::int16_t code);

// A loop of a window's own that the Stop command (and Esc in a picture
// window) ends, with no status text and no progress bar of a task: while
// one lives, TaskGoesOn answers true until Stop, and the main window's
// commands wait (CommandsWait). Beginning one ends a flight playback, as
// BeginTask does. Inside an open task it changes nothing.
class StoppableLoop {
public:
    StoppableLoop();
    ~StoppableLoop();
    StoppableLoop(const StoppableLoop&) = delete;
    StoppableLoop& operator=(const StoppableLoop&) = delete;
    // The loop heard a Stop and goes on to a step of its own (what was read
    // so far is shown): Stop works again there.
    void StopHeard();

private:
    bool m_own = false;
};

// Sizes that BeginTask turns into ProgressTotal for some codes. Each owner
// sets its function when it exists; unset ones count as 0.
struct TaskScales {
    std::function<int()> gridLastRow;           // rows - 1 of the elevation grid
    std::function<int()> gridLastColumn;        // columns - 1
    std::function<int()> unitCount;             // size of the unit table
    std::function<int()> mergeTargetHeight;     // scale height of the merge target
    std::function<int()> currentPictureWidth;   // picture box of the current picture
    std::function<int()> currentPictureHeight;
};
TaskScales& taskScales();

// Signals that let windows follow the task protocol.
class TaskNotifier : public QObject {
    Q_OBJECT
public:
    static TaskNotifier& instance();
signals:
    // True from BeginTask: menus, toolbar and pictures refuse commands,
    // only Stop stays. False from EndTask.
    void commandsLocked(bool locked);
    // The progress bar at a percentage 1..100; hidden when percent is 0.
    void progressChanged(int percent);
    // The percentage label: "45%" during a task, "Ready" after it.
    void progressLabelChanged(const QString& text);
    void statusTextChanged(const QString& text);
    // BeginTask from idle, except for coverage and picture decoding: picture
    // overlays are cleared.
    void overlaysClearRequested();
    // EndTask: the main window lays its toolbar out again.
    void layoutRequested();
    // EndTask, after the windows were unlocked (closes cached connections).
    void taskEnded();
    // Task 12 repaints the current picture at every progress update.
    void currentPictureRepaintRequested();
};

void BeginTask(std::int16_t code);
// A task that shows nothing of its own while it runs (the start-up, whose
// splash says what happens): TaskCode is set and the commands are locked
// down to Stop, with no status text and no progress bar. EndTask ends it
// like any other.
void BeginQuietTask(std::int16_t code);
// A task was begun and has not been ended yet (also when it was told to
// stop and has not noticed).
bool TaskOpen();
// The user stopped the open task (Stop, Esc), also when a step begun inside
// it after the stop runs now; false once the task has ended. A task that
// goes on through several steps leaves the rest when this is set.
bool TaskStoppedByUser();
void EndTask();
// Ends the task with `lastWord` on the status line instead of "Completed."
// (a task that failed says why).
void EndTask(const QString& lastWord);

// The progress function: the computation library calls it during its long
// calls, the program's own loops with their row counters. Answers 1 to go on,
// 0 to stop. It has the plain C form the library expects.
extern "C" std::int32_t ProgressCallback(std::int32_t count);

// Progress in units of ProgressTotal (a fraction when it is 0); 0 or less
// hides the bar.
void SetProgress(double value);

// Lets the window system run; honours pause and slow mode. force: always
// write the pause/slow status text.
void JobYield(bool force);

// Runs the window events that are waiting (the busy pointer appearing, a
// dialog that just closed being repainted) outside a task. With JobYield the
// only places where the program yields to the window system.
void LetWindowsCatchUp();

// Waits the given seconds on the monotonic clock (platform::MonotonicSeconds)
// while the window system's events are processed (at least once); the time
// of day, midnight included, plays no part.
void WaitSeconds(double seconds);
// The same wait on another clock (tests).
void WaitSeconds(double seconds, const std::function<double()>& clock_s);

void SetStatusText(const QString& text);

// Keeps `text` on the status line while something the user started goes on
// outside a task (a print job followed until the queue is done with it):
// texts set meanwhile outside a task (a window's own text as it becomes
// active, the cursor read-out) do not replace it. A task's own texts still
// show; texts set after it are held again. ReleaseStatusText ends one hold;
// once none is left, the next SetStatusText shows as usual.
void HoldStatusText(const QString& text);
void ReleaseStatusText();

// Tells the running task to stop: TaskCode becomes 0. The task notices at
// its next ProgressCallback (or StopAsked), leaves its loop and calls
// EndTask, which reports "Stopped by user.". A flight playing or paused
// stops as well.
void StopTask();
// The running task leaves the steps it has left, as after Stop, though the
// user did not stop it (a step failed, or the task is done early): its
// loops see StopAsked, and its EndTask reports as after a stop unless it
// sets its own last word.
void LeaveTask();
// The work in hand runs as task `code` from here without BeginTask's show:
// a task whose step ran as a task of its own (a download, ended by its own
// EndTask) goes on under its code, or a task names the step it is in.
void TakeTaskCode(std::int16_t code);

// The pause and slow keys of the windows that forward their keys during a
// task (picture windows, splash): Space toggles the pause, S (either case)
// toggles slow mode, each while a task runs. With no task (a flight playing
// or paused included) they are not used here. A pause holds inside this call
// until Space comes again (or the task is stopped). Returns true when the
// key was used.
bool HandleTaskKey(int key);

// The status text BeginTask shows for a code ("" for unused codes).
QString TaskStatusText(std::int16_t code);

// The texts EndTask leaves: "Completed." and "Stopped by user.".
QString TaskCompletedText();
QString TaskStoppedText();

// The clock of the progress redraws, in seconds (platform::MonotonicSeconds);
// tests replace it. A replaced clock that goes back counts as passed.
void SetTaskClock(std::function<double()> clock);
