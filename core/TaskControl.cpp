#include "core/TaskControl.h"

#include "core/CommandsWait.h"
#include "core/ComputationLibrary.h"
#include "core/TaskControlForTests.h"
#include "core/Language.h"
#include "core/LoopGate.h"
#include "core/ValueHelpers.h"
#include "platform/MachineInfo.h"
#include "platform/NativeNames.h"
#include "platform/UrlLogins.h"
#include "vltdlx32/VectorState.h"

#include <QEventLoop>
#include <QTimer>
#include <QCoreApplication>
#include <QThread>

#include <cmath>

// The one door to the task code: only this file has the key.
struct TaskCodeKeeper {
    static std::int16_t& code() { return taskState().TaskCode; }
};

namespace {

std::int16_t& rawCode() { return TaskCodeKeeper::code(); }

int flightPlaybacks = 0;   // FlightPlaybackHoldsTaskCode alive now
int loopHolds = 0;         // StoppableLoop alive now (outside a task)
// The open playback's play state. It is kept apart from the task code: a
// flight is no task, and whoever asks whether a task goes on (a loop, the
// live sources, the pause key) must never hear yes for a flight.
enum class FlightPlay { Ended, Playing, Paused };
FlightPlay flightPlay = FlightPlay::Ended;

// Who hears of every change of the playback's state (SetFlightStateListener).
std::function<void()>& flightStateListener() {
    static std::function<void()> listener;
    return listener;
}

void tellFlightState() {
    // A copy: the listener may set another while it runs.
    if (const std::function<void()> listener = flightStateListener()) listener();
}

// Whether a playback is open and whether it plays, before and after a
// change of the task state: the listener hears of a change at once (the
// animation window's Pause/Play caption, its frame timer), whoever made it.
class FlightWatch {
public:
    FlightWatch() : m_open(FlightOpen()), m_plays(FlightPlays()) {}
    ~FlightWatch() {
        if (flightPlaybacks > 0 || m_open)
            if (FlightOpen() != m_open || FlightPlays() != m_plays) tellFlightState();
    }
    FlightWatch(const FlightWatch&) = delete;
    FlightWatch& operator=(const FlightWatch&) = delete;

private:
    bool m_open, m_plays;
};

void setCode(std::int16_t code) { rawCode() = code; }

void setFlightPlay(FlightPlay play) {
    const FlightWatch watch;
    flightPlay = play;
}

// Only every eighth count of ProgressCallback moves the bar: the library
// calls it for every row.
constexpr std::int32_t kCountsPerProgressUpdate = 8;
// The bar is redrawn at most twice a second unless its percentage changes.
constexpr double kRedrawInterval_s = 0.5;
// A paused task polls for Space and Stop ten times a second; slow mode
// costs this much per yield.
constexpr unsigned long kPausePoll_ms = 100;
constexpr unsigned long kSlowModeDelay_ms = 10;
// BeginTask lets the windows settle (status bar, disabled menus) before the
// task's first row.
constexpr int kSettleRounds = 100;
// ProgressTotal of the download task: percent.
constexpr float kDownloadScale = 100;
constexpr float kOpenMapFileScale = 512;
// The object editor loading a long file ("Loading object file..."): the
// pictures keep their overlays. The editor begins it by this number.
constexpr std::int16_t kLoadObjectFileTask = 22;

// The redraw clock, in seconds: the monotonic clock, which is cheap to read
// and never jumps.
double monotonicSeconds() { return platform::MonotonicSeconds(); }

std::function<double()>& taskClock() {
    static std::function<double()> clock = monotonicSeconds;
    return clock;
}

// Every yield to the window system goes through here. Qt's painting and
// hashing leave the upper halves of the vector registers dirty; the task
// goes on with them cleared (vltdlx32/VectorState.h says why). The task's
// frames stay on the stack meanwhile: a window closed from these events
// waits for the program's main loop (core/LoopGate.h).
void processEvents() {
    const YieldingToEvents yielding;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    vltdlx32::ClearUpperVectors();
}

int scale(const std::function<int()>& f) { return f ? f() : 0; }

// Progress scale BeginTask sets for a code; false for the codes whose task
// sets its own scale.
bool progressTotalFor(std::int16_t code, float& total) {
    const TaskScales& s = taskScales();
    switch (code) {
    case Task::Draw2DMap:
    case Task::ExtractGtopo30:
    case Task::ExtractClutter:
    case Task::DrawStereo:
    case Task::ExtractGlobe:
    case Task::ExtractBil:
    case Task::Modify2DPicture: total = float(scale(s.gridLastRow)); return true;
    case Task::OpenMapFile: total = kOpenMapFileScale; return true;
    case Task::MapStatistics: total = float(scale(s.gridLastColumn)); return true;
    case Task::ExtractDted:
    case Task::ExtractSrtm: total = float(taskState().TileCount); return true;
    case Task::Draw3DMap: total = float(scale(s.gridLastColumn)) * float(scale(s.gridLastRow)); return true;
    case Task::MergePictures: total = float(scale(s.mergeTargetHeight)); return true;
    case Task::ForceGrayScale: {
        // One step per block of 256 x 256 pixels.
        constexpr int kBlock_px = 256;
        total = float((1 + scale(s.currentPictureWidth) / kBlock_px) *
                      (1 + scale(s.currentPictureHeight) / kBlock_px));
        return true;
    }
    case Task::Download: total = kDownloadScale; return true;
    case Task::NetworkLinks: total = float(scale(s.unitCount)); return true;
    default: return false;   // 9, 11 and unused codes: the task sets it
    }
}

// The count of a ProgressCallback as a value on the task's progress scale.
double progressValueOf(std::int32_t count) {
    const TaskState& st = taskState();
    const TaskScales& s = taskScales();
    switch (rawCode()) {
    case Task::ExtractClutter: return st.TilesDone;
    case Task::ExtractDted: {
        // Finished tiles plus the finished part of the current one.
        const int lastColumn = scale(s.gridLastColumn);
        const double part = lastColumn > 0 ? MinVar(1.0, double(count) / lastColumn) : 1.0;
        return MaxVar(0.001, part + st.TilesDone);
    }
    case Task::DrawObservation:
        // Two passes, each half of the scale.
        return count + double(st.ProgressTotal) * st.TilesDone * 0.5;
    case Task::ExtractSrtm:
        if (st.TileCount <= 1) {
            const int lastRow = scale(s.gridLastRow);
            return MaxVar(lastRow > 0 ? MinVar(1.0, double(count) / lastRow) : 1.0, 0.001);
        }
        return MaxVar(double(st.TilesDone), 0.001);
    default: return count;
    }
}

// The redraw time has passed, or the clock went back (only a clock a test
// put in place can).
bool redrawDue(double now, double nextRedraw) {
    if (float(now) >= float(nextRedraw)) return true;
    return now < nextRedraw - kRedrawInterval_s - 1.0;
}

// The pause and slow part of JobYield. Returns false when neither applies
// (and force is off), so that the caller decides about plain event
// processing.
bool yieldForUser(bool force) {
    TaskState& st = taskState();
    if (!(force || st.JobSlow || st.JobPaused)) return false;
    QString text = ProductTitle() + (st.JobSlow ? EditionText(" slow", "0020006C0065006E0074006F")
                                                : EditionText(" normal", "0020006E006F0072006D0061006C0065"));
    if (st.JobPaused) text += EditionText(" paused", "00200069006E002000700061007500730061");
    if (st.StatusText != text) SetStatusText(text);
    while (st.JobPaused && rawCode() > 0) {
        QThread::msleep(kPausePoll_ms);
        processEvents();
    }
    if (st.JobSlow) {
        processEvents();
        QThread::msleep(kSlowModeDelay_ms);
    }
    return true;
}

} // namespace

TaskState& taskState() {
    static TaskState state;
    return state;
}

TaskScales& taskScales() {
    static TaskScales scales;
    return scales;
}

TaskNotifier& TaskNotifier::instance() {
    static TaskNotifier notifier;
    return notifier;
}

void SetTaskClock(std::function<double()> clock) {
    taskClock() = clock ? std::move(clock) : monotonicSeconds;
}

QString TaskStatusText(std::int16_t code) {
    switch (code) {
    case 1: return EditionText("Drawing 2D map picture...", "00440069007300650067006E006F002000640065006C006C00610020006D0061007000700061002000320044002E002E002E");
    case 2: return EditionText("Extracting GTOPO30 data...", "00450073007400720061007A0069006F006E0065002000640065006900200064006100740069002000470054004F0050004F00330030002E002E002E");
    case 3: return EditionText("Opening map file...", "00410070006500720074007500720061002000640065006C002000660069006C0065002000640065006C006C00610020006D0061007000700061002E002E002E");
    case 4:
        return EditionText("Performing map statistics...", "00430061006C0063006F006C006F002000640065006C006C0065002000730074006100740069007300740069006300680065002000640065006C006C00610020006D0061007000700061002E002E002E");
    case 5:
        return EditionText("Extracting Clutter data...",
                           "00450073007400720061007A0069006F006E006500200064006500690020006400610074006900200064006900200063006F0070006500720074007500720061002000640065006C002000730075006F006C006F002E002E002E");
    case 6: return EditionText("Extracting DTED data...", "00450073007400720061007A0069006F006E006500200064006500690020006400610074006900200044005400450044002E002E002E");
    case 7: return EditionText("Drawing 3D map picture...", "00440069007300650067006E006F002000640065006C006C00610020006D0061007000700061002000330044002E002E002E");
    case 9:
        return EditionText("Drawing observation picture...", "00440069007300650067006E006F002000640065006C006C00610020007600690073007400610020006400690020006F007300730065007200760061007A0069006F006E0065002E002E002E");
    case 10: return EditionText("Merging pictures...", "0046007500730069006F006E0065002000640065006C006C006500200069006D006D006100670069006E0069002E002E002E");
    case 11: return EditionText("Computing coverage data...", "00430061006C0063006F006C006F00200064006500690020006400610074006900200064006900200063006F0070006500720074007500720061002E002E002E");
    case 12: return EditionText("Drawing 2D stereo picture...", "00440069007300650067006E006F002000640065006C006C00270069006D006D006100670069006E0065002000730074006500720065006F002000320044002E002E002E");
    case 14: return EditionText("Extracting SRTM data...", "00450073007400720061007A0069006F006E00650020006400650069002000640061007400690020005300520054004D002E002E002E");
    case 15: return EditionText("Forcing gray scale...", "0043006F006E00760065007200730069006F006E006500200069006E0020007300630061006C0061002000640069002000670072006900670069002E002E002E");
    case 16: return EditionText("Extracting GLOBE data...", "00450073007400720061007A0069006F006E006500200064006500690020006400610074006900200047004C004F00420045002E002E002E");
    case 17: return EditionText("Extracting BIL data...", "00450073007400720061007A0069006F006E0065002000640065006900200064006100740069002000420049004C002E002E002E");
    case 18: return EditionText("Modifying 2D picture...", "004D006F006400690066006900630061002000640065006C006C00270069006D006D006100670069006E0065002000320044002E002E002E");
    case 19: return EditionText("Getting file from internet...", "0053006300610072006900630061006D0065006E0074006F002000640065006C002000660069006C006500200064006100200069006E007400650072006E00650074002E002E002E");
    case 20:
        return EditionText("Extracting elevation data and computing network links...",
                           "00450073007400720061007A0069006F006E006500200064006500690020006400610074006900200064006900200065006C006500760061007A0069006F006E006500200065002000630061006C0063006F006C006F002000640065006900200063006F006C006C006500670061006D0065006E00740069002000640065006C006C006100200072006500740065002E002E002E");
    case 21: return EditionText("Decoding picture...", "");
    case 22: return EditionText("Loading object file...", "");
    default: return QString();
    }
}

QString TaskCompletedText() { return EditionText("Completed.", "0043006F006D0070006C0065007400610074006F002E"); }

QString TaskStoppedText() { return EditionText("Stopped by user.", "0049006E0074006500720072006F00740074006F002000640061006C006C0027007500740065006E00740065002E"); }

namespace {

void showStatusText(const QString& text) {
    // Downloads put their addresses here; a login in one is never shown.
    // A path into an alias folder of this run is shown as the real one
    // (platform::WithUserPaths), as in every message.
    taskState().StatusText = platform::WithoutLogins(platform::WithUserPaths(text)).trimmed();
    emit TaskNotifier::instance().statusTextChanged(taskState().StatusText);
    // A window may repaint at once on the signal (as after processEvents).
    vltdlx32::ClearUpperVectors();
}

} // namespace

void SetStatusText(const QString& text) {
    const TaskState& st = taskState();
    showStatusText(st.statusHolds > 0 && rawCode() == 0 ? st.heldStatusText : text);
}

void HoldStatusText(const QString& text) {
    TaskState& st = taskState();
    ++st.statusHolds;
    st.heldStatusText = text;
    if (rawCode() == 0) showStatusText(text);
}

void ReleaseStatusText() {
    TaskState& st = taskState();
    if (st.statusHolds > 0) --st.statusHolds;
}

void BeginTask(std::int16_t code) {
    TaskState& st = taskState();
    TaskNotifier& notifier = TaskNotifier::instance();
    processEvents();
    // Coverage draws on what is shown; a picture being decoded or an object
    // file loaded into the editor changes nothing that is drawn.
    // A flight playing is no task: the task ends its playback below.
    const bool fromIdle = rawCode() == 0;
    if (code != Task::ComputeCoverage && code != Task::DecodePicture && code != kLoadObjectFileTask && fromIdle)
        emit notifier.overlaysClearRequested();
    emit notifier.commandsLocked(true);
    processEvents();

    // The library's long calls report through ProgressCallback; a missing
    // library is the caller's concern, not the protocol's.
    complib::Callback(reinterpret_cast<std::intptr_t>(&ProgressCallback));

    if (fromIdle) st.TilesDone = 0;
    // A step begun inside a task the user stopped keeps the stop: the
    // task's end says "Stopped by user.", not "Completed.".
    if (!st.taskOpen) st.stoppedByUser = false;
    {
        const FlightWatch watch;
        st.taskOpen = true;
        rawCode() = code;
        flightPlay = FlightPlay::Ended;
    }
    SetStatusText(TaskStatusText(code));
    float total = 0;
    if (progressTotalFor(code, total)) st.ProgressTotal = total;
    st.JobSlow = false;
    st.JobPaused = false;
    SetProgress(0.0001);   // the bar shows at 1 %
    for (int i = 0; i < kSettleRounds; ++i) processEvents();
}

void BeginQuietTask(std::int16_t code) {
    TaskState& st = taskState();
    if (rawCode() == 0) st.TilesDone = 0;
    if (!st.taskOpen) st.stoppedByUser = false;
    {
        const FlightWatch watch;
        st.taskOpen = true;
        rawCode() = code;
        flightPlay = FlightPlay::Ended;
    }
    emit TaskNotifier::instance().commandsLocked(true);
}

bool TaskOpen() { return taskState().taskOpen; }

FlightPlaybackHoldsTaskCode::FlightPlaybackHoldsTaskCode() {
    const FlightWatch watch;
    ++flightPlaybacks;
    // Under a task (or a window's loop) the playback opens ended: the work
    // in hand would end it at once anyway.
    flightPlay = CommandsWait() ? FlightPlay::Ended : FlightPlay::Playing;
}
FlightPlaybackHoldsTaskCode::~FlightPlaybackHoldsTaskCode() {
    const FlightWatch watch;
    // The play state leaves with the last playback.
    if (--flightPlaybacks == 0) flightPlay = FlightPlay::Ended;
}

bool CommandsWait() {
    const TaskState& st = taskState();
    return st.taskOpen || loopHolds > 0 || rawCode() > 0;
}

QString BusyRefusalText() { return QStringLiteral("Not now: a task is running (Stop ends it)."); }

bool RefusedWhileBusy() {
    if (!CommandsWait()) return false;
    SetStatusText(BusyRefusalText());
    return true;
}

bool FlightOpen() { return flightPlaybacks > 0 && flightPlay != FlightPlay::Ended; }
bool FlightPlays() { return flightPlaybacks > 0 && flightPlay == FlightPlay::Playing; }
bool FlightPaused() { return flightPlaybacks > 0 && flightPlay == FlightPlay::Paused; }

void SetFlightStateListener(std::function<void()> listener) { flightStateListener() = std::move(listener); }

void PauseFlight() {
    if (FlightOpen()) setFlightPlay(FlightPlay::Paused);
}

void StopFlight() {
    if (FlightOpen()) setFlightPlay(FlightPlay::Ended);
}

void PlayFlightOn() {
    if (FlightOpen()) setFlightPlay(FlightPlay::Playing);
}

bool TaskGoesOn() { return rawCode() > 0; }
bool StopAsked() { return rawCode() <= 0; }
bool TaskRuns(std::int16_t code) { return code != Task::None && rawCode() == code; }

StoppableLoop::StoppableLoop() {
    if (taskState().taskOpen) return;
    m_own = true;
    // A flight playing ends here, as under a task.
    const FlightWatch watch;
    flightPlay = FlightPlay::Ended;
    if (loopHolds++ == 0) rawCode() = 1;
}

StoppableLoop::~StoppableLoop() {
    if (!m_own) return;
    if (--loopHolds == 0 && !taskState().taskOpen) rawCode() = Task::None;
}

void StoppableLoop::StopHeard() {
    if (m_own && !taskState().taskOpen) setCode(1);
}

void SetTaskCodeForTests(std::int16_t code) { setCode(code); }

bool TaskStoppedByUser() { return taskState().stoppedByUser; }

void EndTask() { EndTask(QString()); }

void EndTask(const QString& lastWord) {
    TaskState& st = taskState();
    TaskNotifier& notifier = TaskNotifier::instance();
    emit notifier.commandsLocked(false);
    // The task's own last word, even over a held text.
    const bool stopped = rawCode() == 0 || st.stoppedByUser;
    showStatusText(stopped ? TaskStoppedText() : !lastWord.isEmpty() ? lastWord : TaskCompletedText());
    emit notifier.progressLabelChanged(EditionText("Ready", "00500072006F006E0074006F"));
    SetProgress(0);
    processEvents();
    emit notifier.taskEnded();
    processEvents();
    // A playback open now was opened after the task's beginning ended the
    // last one (or by a caller that ends what it may not have begun): it
    // plays on.
    rawCode() = 0;
    st.taskOpen = false;
    st.stoppedByUser = false;
    emit notifier.layoutRequested();
}

extern "C" std::int32_t ProgressCallback(std::int32_t count) {
    processEvents();
    if (count % kCountsPerProgressUpdate == 0) {
        const double value = progressValueOf(count);
        if (rawCode() == Task::DrawStereo)
            emit TaskNotifier::instance().currentPictureRepaintRequested();
        SetProgress(value);
    }
    // Events were processed above; only pause and slow mode remain.
    yieldForUser(false);
    return rawCode() > 0 ? 1 : 0;
}

void SetProgress(double value) {
    TaskState& st = taskState();
    TaskNotifier& notifier = TaskNotifier::instance();
    if (!(value > 0)) {   // 0, negative or NaN hide the bar
        if (st.progressVisible) emit notifier.progressChanged(0);
        vltdlx32::ClearUpperVectors();
        st.progressVisible = false;
        // The next value shown draws the bar again, whatever its percentage.
        st.percentLastDrawn = -1;
        return;
    }
    if (st.ProgressTotal > 0) value /= st.ProgressTotal;
    const int percent = static_cast<int>(std::nearbyint(MaxVar(1.0, MinVar(100.0, value * 100))));
    const double now = taskClock()();
    if (!redrawDue(now, st.nextRedrawTime) && percent == st.percentLastDrawn) return;
    st.nextRedrawTime = now + kRedrawInterval_s;
    st.percentLastDrawn = percent;
    st.progressVisible = true;
    emit notifier.progressChanged(percent);
    emit notifier.progressLabelChanged(QString::number(percent) + QLatin1Char('%'));
    // The progress bar repaints at once on a new value (as after processEvents).
    vltdlx32::ClearUpperVectors();
}

void JobYield(bool force) {
    TaskState& st = taskState();
    if (rawCode() <= 0) {
        st.JobPaused = false;
        // No events run, but the caller may have painted: it goes on clean.
        vltdlx32::ClearUpperVectors();
        return;
    }
    // Outside pause and slow mode a yield still lets the window system run,
    // so that a loop yielding only through JobYield can be stopped.
    if (!yieldForUser(force)) processEvents();
}

void StopTask() {
    TaskState& st = taskState();
    // Only a task begun through BeginTask ends through EndTask, which
    // forgets the stop again.
    if (rawCode() > 0 && st.taskOpen) st.stoppedByUser = true;
    const FlightWatch watch;
    rawCode() = Task::None;
    flightPlay = FlightPlay::Ended;
}

void LeaveTask() { setCode(Task::None); }

void TakeTaskCode(std::int16_t code) { setCode(code); }

bool HandleTaskKey(int key) {
    TaskState& st = taskState();
    if (rawCode() == 0) return false;
    if (key == Qt::Key_Space) {
        st.JobPaused = !st.JobPaused;
    } else if (key == Qt::Key_S) {   // Qt reports both letter cases as Key_S
        st.JobSlow = !st.JobSlow;
    } else {
        return false;
    }
    JobYield(true);
    return true;
}

void LetWindowsCatchUp() { processEvents(); }

void WaitSeconds(double seconds) { WaitSeconds(seconds, platform::MonotonicSeconds); }

void WaitSeconds(double seconds, const std::function<double()>& clock_s) {
    // The slice of event processing between two looks at the clock.
    constexpr int kWaitSlice_ms = 20;
    const double start_s = clock_s();
    do {
        QEventLoop slice;
        QTimer::singleShot(kWaitSlice_ms, &slice, &QEventLoop::quit);
        slice.exec();
    } while (clock_s() - start_s < seconds);
    vltdlx32::ClearUpperVectors();
}
