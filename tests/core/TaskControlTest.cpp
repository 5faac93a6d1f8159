// Long-task control: progress, the protocol's signals, pause, slow mode and
// stop through real key events, and stop from inside the computation
// library's own loop.
#include "core/CommandsWait.h"
#include "core/ComputationLibrary.h"
#include "core/Language.h"
#include "core/TaskControl.h"
#include "core/TaskControlForTests.h"
#include "tests/support/TestSupport.h"
#include "vltdlx32/VectorState.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// What the windows would see of the task.
struct Observed {
    std::vector<int> percents;
    std::vector<QString> labels;
    std::vector<QString> statuses;
    std::vector<bool> locks;
    int overlayClears = 0;
    int repaints = 0;
    int ended = 0;
    int layouts = 0;
};

class TaskControl : public ::testing::Test {
protected:
    void SetUp() override {
        taskState() = TaskState{};
        taskScales() = TaskScales{};
        SetTaskClock([this] { return clock_s; });
        TaskNotifier& n = TaskNotifier::instance();
        QObject::connect(&n, &TaskNotifier::progressChanged, &context, [this](int p) { seen.percents.push_back(p); });
        QObject::connect(&n, &TaskNotifier::progressLabelChanged, &context,
                         [this](const QString& t) { seen.labels.push_back(t); });
        QObject::connect(&n, &TaskNotifier::statusTextChanged, &context,
                         [this](const QString& t) { seen.statuses.push_back(t); });
        QObject::connect(&n, &TaskNotifier::commandsLocked, &context, [this](bool l) { seen.locks.push_back(l); });
        QObject::connect(&n, &TaskNotifier::overlaysClearRequested, &context, [this] { ++seen.overlayClears; });
        QObject::connect(&n, &TaskNotifier::currentPictureRepaintRequested, &context, [this] { ++seen.repaints; });
        QObject::connect(&n, &TaskNotifier::taskEnded, &context, [this] { ++seen.ended; });
        QObject::connect(&n, &TaskNotifier::layoutRequested, &context, [this] { ++seen.layouts; });
    }
    void TearDown() override {
        SetTaskClock({});
        taskState() = TaskState{};
        taskScales() = TaskScales{};
        // The library keeps the progress function of the last task; tests end
        // with the program's own registered.
        complib::Callback(reinterpret_cast<std::intptr_t>(&ProgressCallback));
    }
    int lastPercent() const { return seen.percents.empty() ? -1 : seen.percents.back(); }

    double clock_s = 1000.0;
    QObject context;
    Observed seen;
};

// ------------------------------------------------------------- progress

struct ProgressCase {
    const char* name;
    float total;
    double value;
    int percent;   // 0: the bar is hidden
};

class ProgressScale : public TaskControl, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressScale, ValueBecomesAPercentage) {
    const ProgressCase& c = GetParam();
    taskState().ProgressTotal = c.total;
    SetProgress(0.3);   // something drawn before, so that hiding shows
    SetProgress(c.value);
    EXPECT_EQ(lastPercent(), c.percent);
    if (c.percent > 0) {
        EXPECT_EQ(seen.labels.back(), QString::number(c.percent) + "%");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgressScale,
    ::testing::Values(ProgressCase{"start_of_any_task", 1000, 0.0001, 1},
                      ProgressCase{"beyond_the_total", 1000, 5000, 100},
                      ProgressCase{"no_total_takes_a_fraction", 0, 0.5, 50},
                      ProgressCase{"half_of_the_rows", 400, 200, 50},
                      ProgressCase{"halves_go_to_even_down", 0, 0.125, 12},
                      ProgressCase{"halves_go_to_even_up", 0, 0.135, 14},
                      ProgressCase{"zero_hides", 100, 0, 0}, ProgressCase{"negative_hides", 100, -5, 0},
                      ProgressCase{"nan_hides", 100, std::nan(""), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskControl, SamePercentageIsRedrawnAtMostTwiceASecond) {
    SetProgress(0.5);
    EXPECT_EQ(seen.percents.size(), 1u);
    clock_s += 0.2;
    SetProgress(0.5);
    EXPECT_EQ(seen.percents.size(), 1u);   // same percent, too soon
    SetProgress(0.6);
    EXPECT_EQ(seen.percents.size(), 2u);   // a new percent draws at once
    clock_s += 0.51;
    SetProgress(0.6);
    EXPECT_EQ(seen.percents.size(), 3u);
    clock_s = 0.1;   // past midnight the clock starts again
    SetProgress(0.6);
    EXPECT_EQ(seen.percents.size(), 4u);
}

TEST_F(TaskControl, HiddenBarIsDrawnAgainAtItsNextValue) {
    SetProgress(0.01);
    SetProgress(0);
    SetProgress(0.01);   // same percent, within half a second
    EXPECT_EQ(seen.percents, (std::vector<int>{1, 0, 1}));
}

// ---------------------------------------------------- ProgressCallback

TEST_F(TaskControl, OnlyEveryEighthCountMovesTheBarButEveryCountYields) {
    SetTaskCodeForTests(Task::Draw2DMap);
    taskState().ProgressTotal = 100;
    bool delivered = false;
    QTimer::singleShot(0, &context, [&] { delivered = true; });
    EXPECT_EQ(ProgressCallback(7), 1);
    EXPECT_TRUE(seen.percents.empty());
    EXPECT_TRUE(delivered);
    EXPECT_EQ(ProgressCallback(-8), 1);
    EXPECT_EQ(ProgressCallback(0), 1);
    EXPECT_EQ(ProgressCallback(48), 1);
    EXPECT_EQ(lastPercent(), 48);
    StopTask();
    EXPECT_EQ(ProgressCallback(49), 0);
}

struct CallbackCase {
    const char* name;
    std::int16_t code;
    float total;
    std::int32_t tilesDone, tileCount, count;
    int percent;
};

class CallbackConversion : public TaskControl, public ::testing::WithParamInterface<CallbackCase> {};

TEST_P(CallbackConversion, CountIsTakenByTaskCode) {
    const CallbackCase& c = GetParam();
    taskScales().gridLastRow = [] { return 200; };
    taskScales().gridLastColumn = [] { return 100; };
    TaskState& st = taskState();
    SetTaskCodeForTests(c.code);
    st.ProgressTotal = c.total;
    st.TilesDone = c.tilesDone;
    st.TileCount = c.tileCount;
    EXPECT_EQ(ProgressCallback(c.count), 1);
    EXPECT_EQ(lastPercent(), c.percent);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CallbackConversion,
    ::testing::Values(
        CallbackCase{"rows_of_a_map", Task::Draw2DMap, 200, 0, 0, 80, 40},
        CallbackCase{"clutter_counts_tiles", Task::ExtractClutter, 10, 3, 10, 16, 30},
        // one finished tile of four, 48 of 100 columns of the current one
        CallbackCase{"dted_tiles_and_columns", Task::ExtractDted, 4, 1, 4, 48, 37},
        // second pass: half the scale done already
        CallbackCase{"observation_two_passes", Task::DrawObservation, 200, 1, 0, 40, 70},
        CallbackCase{"srtm_one_tile_by_rows", Task::ExtractSrtm, 1, 0, 1, 80, 40},
        CallbackCase{"srtm_many_tiles", Task::ExtractSrtm, 3, 2, 3, 80, 67}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskControl, StereoPictureGrowsOnTheScreen) {
    SetTaskCodeForTests(Task::DrawStereo);
    taskState().ProgressTotal = 100;
    ProgressCallback(16);
    ProgressCallback(17);
    EXPECT_EQ(seen.repaints, 1);
    EXPECT_EQ(lastPercent(), 16);
}

// ------------------------------------------------------ begin and end

TEST_F(TaskControl, BeginTaskLocksTheWindowsAndSetsTheScaleOfItsCode) {
    TaskScales& s = taskScales();
    s.gridLastRow = [] { return 400; };
    s.gridLastColumn = [] { return 300; };
    s.unitCount = [] { return 25; };
    s.mergeTargetHeight = [] { return 512; };
    s.currentPictureWidth = [] { return 1000; };
    s.currentPictureHeight = [] { return 300; };
    struct Case {
        std::int16_t code;
        float total;
    };
    for (const Case& c : {Case{Task::Draw2DMap, 400}, Case{Task::OpenMapFile, 512}, Case{Task::MapStatistics, 300},
                          Case{Task::ExtractDted, 4}, Case{Task::Draw3DMap, 120000}, Case{Task::MergePictures, 512},
                          Case{Task::ForceGrayScale, 8}, Case{Task::Download, 100}, Case{Task::NetworkLinks, 25},
                          // the task sets its own scale
                          Case{Task::DrawObservation, 77}, Case{Task::ComputeCoverage, 77}}) {
        taskState() = TaskState{};
        taskState().TileCount = 4;
        taskState().ProgressTotal = 77;
        seen = Observed{};
        BeginTask(c.code);
        EXPECT_EQ(taskState().ProgressTotal, c.total) << c.code;
        EXPECT_TRUE(TaskRuns(c.code));
        EXPECT_EQ(taskState().StatusText, TaskStatusText(c.code));
        EXPECT_EQ(seen.locks, std::vector<bool>{true});
        EXPECT_EQ(lastPercent(), 1) << c.code;
    }
    EXPECT_EQ(TaskStatusText(Task::Draw2DMap), QStringLiteral("Drawing 2D map picture..."));
    EXPECT_EQ(TaskStatusText(Task::NetworkLinks),
              QStringLiteral("Extracting elevation data and computing network links..."));
    EXPECT_EQ(TaskStatusText(8), QString());
}

TEST_F(TaskControl, CoverageDecodingAndNestedTasksKeepOverlaysAndTileCounts) {
    taskState().TilesDone = 5;
    BeginTask(Task::ComputeCoverage);
    EXPECT_EQ(seen.overlayClears, 0);
    EXPECT_EQ(taskState().TilesDone, 0);   // reset from idle
    EndTask();
    // Decoding a picture changes nothing drawn: the overlays stay too.
    BeginTask(Task::DecodePicture);
    EXPECT_EQ(seen.overlayClears, 0);
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Decoding picture..."));
    EndTask();

    BeginTask(Task::ExtractSrtm);
    EXPECT_EQ(seen.overlayClears, 1);
    taskState().TilesDone = 3;
    BeginTask(Task::Draw2DMap);   // the next step of the same task
    EXPECT_EQ(seen.overlayClears, 1);
    EXPECT_EQ(taskState().TilesDone, 3);
    EXPECT_EQ(taskState().StatusText, TaskStatusText(Task::Draw2DMap));
}

TEST_F(TaskControl, EndTaskReportsCompletedOrStopped) {
    BeginTask(Task::Draw2DMap);
    taskState().JobSlow = true;
    EndTask();
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Completed."));
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_EQ(seen.locks, (std::vector<bool>{true, false}));
    EXPECT_EQ(seen.labels.back(), QStringLiteral("Ready"));
    EXPECT_EQ(lastPercent(), 0);
    EXPECT_EQ(seen.ended, 1);
    EXPECT_EQ(seen.layouts, 1);

    BeginTask(Task::Draw2DMap);
    EXPECT_FALSE(taskState().JobSlow);   // cleared by every BeginTask
    StopTask();
    EndTask();
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Stopped by user."));
}

// A Stop pressed in one step of a task that goes on with another step
// (a picture decoded while a network opens, then the network drawn) is the
// task's last word, whatever step ends it; the next task starts afresh.
TEST_F(TaskControl, AStopInOneStepIsTheLastWordOfTheWholeTask) {
    struct Case {
        const char* name;
        std::function<void()> run;   // from idle to the end of the task
        QString last;
    };
    const std::vector<Case> cases{
        {"stop, then a later step that completes", [] {
             BeginTask(Task::Draw2DMap);
             StopTask();
             BeginTask(Task::NetworkLinks);
             EXPECT_TRUE(TaskRuns(Task::NetworkLinks));   // the step itself runs
             EXPECT_TRUE(TaskStoppedByUser());
             EndTask();
         }, TaskStoppedText()},
        {"stop, then a step that fails with its own word", [] {
             BeginTask(Task::Draw2DMap);
             StopTask();
             BeginTask(Task::DecodePicture);
             EndTask(QStringLiteral("the decoder failed"));
         }, TaskStoppedText()},
        {"stop in the last step", [] {
             BeginTask(Task::OpenMapFile);
             BeginTask(Task::Draw2DMap);
             StopTask();
             EndTask();
         }, TaskStoppedText()},
        {"no stop: nested steps complete", [] {
             BeginTask(Task::OpenMapFile);
             BeginTask(Task::Draw2DMap);
             EndTask();
         }, TaskCompletedText()},
        // A code set by hand is no task begun: a stop of it is not kept
        // for the next task.
        {"a stop of a code set by hand", [] {
             SetTaskCodeForTests(1);
             StopTask();
             EXPECT_FALSE(TaskStoppedByUser());
             BeginTask(Task::Draw2DMap);
             EndTask();
         }, TaskCompletedText()},
        {"a quiet task stopped", [] {
             BeginQuietTask(Task::Draw2DMap);
             StopTask();
             EXPECT_TRUE(TaskOpen());
             EndTask();
         }, TaskStoppedText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        EXPECT_EQ(taskState().StatusText, c.last);
        EXPECT_FALSE(TaskGoesOn());
        EXPECT_FALSE(TaskOpen());
        EXPECT_FALSE(TaskStoppedByUser());
        // The next task knows nothing of it.
        BeginTask(Task::MapStatistics);
        EndTask();
        EXPECT_EQ(taskState().StatusText, TaskCompletedText());
    }
}

// The start-up's task: the commands locked down to Stop, nothing written on
// the status line or the bar until it ends.
TEST_F(TaskControl, AQuietTaskLocksTheCommandsAndShowsNothing) {
    SetStatusText(QStringLiteral("before"));
    seen = Observed{};
    BeginQuietTask(Task::Draw2DMap);
    EXPECT_TRUE(TaskRuns(Task::Draw2DMap));
    EXPECT_TRUE(TaskOpen());
    EXPECT_EQ(seen.locks, std::vector<bool>{true});
    EXPECT_TRUE(seen.statuses.empty());
    EXPECT_TRUE(seen.percents.empty());
    EXPECT_TRUE(seen.labels.empty());
    EXPECT_EQ(seen.overlayClears, 0);
    EndTask();
    EXPECT_EQ(seen.locks, (std::vector<bool>{true, false}));
    EXPECT_EQ(taskState().StatusText, TaskCompletedText());
    EXPECT_FALSE(TaskOpen());
}

TEST_F(TaskControl, YieldWritesTheModeAndForgetsAPauseWithoutTask) {
    TaskState& st = taskState();
    st.JobPaused = true;
    JobYield(true);
    EXPECT_FALSE(st.JobPaused);
    EXPECT_TRUE(seen.statuses.empty());

    SetTaskCodeForTests(Task::Draw2DMap);
    JobYield(true);
    EXPECT_EQ(st.StatusText, ProductTitle() + " normal");
    st.JobSlow = true;
    JobYield(false);
    EXPECT_EQ(st.StatusText, ProductTitle() + " slow");
    EXPECT_FALSE(HandleTaskKey(Qt::Key_A));
}

// --------------------------------------------------- keys of the user

// A window that forwards its keys to the task, as picture windows do: Esc
// stops, Space and S go to HandleTaskKey.
class TaskWindow : public QWidget {
public:
    int* callbackCount = nullptr;
    int countAtStop = -1;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && TaskGoesOn()) {
            countAtStop = callbackCount ? *callbackCount : -1;
            StopTask();
            return;
        }
        if (!HandleTaskKey(event->key())) QWidget::keyPressEvent(event);
    }
};

void pressKey(QWidget* window, int key, const QString& text = QString()) {
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

TEST_F(TaskControl, SpacePausesTheTaskUntilSpaceComesAgain) {
    TaskWindow window;
    window.show();
    BeginTask(Task::Draw2DMap);
    int callbacks = 0;
    int callbacksWhilePaused = -1;
    bool pausedSeen = false;
    QString statusWhilePaused;
    pressKey(&window, Qt::Key_Space, " ");
    QTimer::singleShot(150, &context, [&] {
        callbacksWhilePaused = callbacks;
        pausedSeen = taskState().JobPaused;
        statusWhilePaused = taskState().StatusText;
        pressKey(&window, Qt::Key_Space, " ");
    });
    for (int row = 0; row < 20; ++row) {
        ++callbacks;
        ASSERT_EQ(ProgressCallback(row), 1);
    }
    EXPECT_TRUE(pausedSeen);
    EXPECT_EQ(callbacksWhilePaused, 1);   // held inside the first callback
    EXPECT_EQ(statusWhilePaused, ProductTitle() + " normal paused");
    EXPECT_FALSE(taskState().JobPaused);
    // The pause text stays until the task sets its own again.
    EXPECT_EQ(taskState().StatusText, ProductTitle() + " normal");
    EndTask();
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Completed."));
}

TEST_F(TaskControl, SKeyTogglesSlowMode) {
    TaskWindow window;
    window.show();
    BeginTask(Task::Draw2DMap);
    pressKey(&window, Qt::Key_S, "s");
    ProgressCallback(1);
    EXPECT_TRUE(taskState().JobSlow);
    EXPECT_EQ(taskState().StatusText, ProductTitle() + " slow");
    pressKey(&window, Qt::Key_S, "S");
    ProgressCallback(2);
    EXPECT_FALSE(taskState().JobSlow);
    EXPECT_EQ(taskState().StatusText, ProductTitle() + " normal");
    EndTask();
}

TEST_F(TaskControl, StopWhilePausedEndsTheWaitAndTheTask) {
    TaskWindow window;
    window.show();
    BeginTask(Task::Draw2DMap);
    pressKey(&window, Qt::Key_Space, " ");
    QTimer::singleShot(150, &context, [&] { pressKey(&window, Qt::Key_Escape); });
    int rows = 0;
    while (rows < 1000 && ProgressCallback(rows) == 1) ++rows;
    EXPECT_EQ(rows, 0);   // stopped inside the first, paused, callback
    EndTask();
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Stopped by user."));
}

TEST_F(TaskControl, KeysWithoutTaskDoNothing) {
    TaskWindow window;
    window.show();
    pressKey(&window, Qt::Key_Space, " ");
    pressKey(&window, Qt::Key_S, "s");
    QCoreApplication::processEvents();
    EXPECT_FALSE(taskState().JobPaused);
    EXPECT_FALSE(taskState().JobSlow);
    EXPECT_TRUE(seen.statuses.empty());
}

// ------------------------------------------- the computation library

TEST_F(TaskControl, LibraryLoopRunsToItsEndWhileTheTaskRuns) {
    BeginTask(Task::ComputeCoverage);
    taskState().ProgressTotal = 200;
    ASSERT_EQ(complib::ProgressLoop(200).value_or(-1), 200);
    EXPECT_EQ(lastPercent(), 96);   // count 192, the last multiple of 8
    EndTask();
}

TEST_F(TaskControl, LibraryLoopStopsInTheCallbackThatSawTheStop) {
    TaskWindow window;
    window.show();
    BeginTask(Task::ComputeCoverage);
    pressKey(&window, Qt::Key_Escape);
    // BeginTask registered ProgressCallback: its first call delivers the Esc.
    EXPECT_EQ(complib::ProgressLoop(100000).value_or(-1), 1);
    EndTask();
    EXPECT_EQ(taskState().StatusText, QStringLiteral("Stopped by user."));
}

// The library's calls, seen on their way to ProgressCallback.
struct LibraryCalls {
    int calls = 0;
    int lastCount = -1;
    int firstStopAnswer = -1;
};
LibraryCalls g_libraryCalls;

extern "C" std::int32_t recordingProgress(std::int32_t count) {
    ++g_libraryCalls.calls;
    g_libraryCalls.lastCount = count;
    const std::int32_t answer = ProgressCallback(count);
    if (answer == 0 && g_libraryCalls.firstStopAnswer < 0) g_libraryCalls.firstStopAnswer = count;
    return answer;
}

TEST_F(TaskControl, LibraryStopsWithinOneCallbackOfAStopMidRun) {
    TaskWindow window;
    window.show();
    window.callbackCount = &g_libraryCalls.lastCount;
    g_libraryCalls = LibraryCalls{};
    BeginTask(Task::ComputeCoverage);
    complib::Callback(reinterpret_cast<std::intptr_t>(&recordingProgress));
    // Slow mode makes each call last; the Stop comes in the middle of the loop.
    pressKey(&window, Qt::Key_S, "s");
    QTimer::singleShot(80, &context, [&] { pressKey(&window, Qt::Key_Escape); });
    const std::int32_t calls = complib::ProgressLoop(100000).value_or(-1);
    ASSERT_GT(window.countAtStop, 0);
    EXPECT_EQ(g_libraryCalls.firstStopAnswer, window.countAtStop);
    EXPECT_EQ(calls, window.countAtStop + 1);
    EXPECT_EQ(g_libraryCalls.calls, calls);   // no call after the stop
    EndTask();
}

} // namespace

// ------------------------------------------------- the vector state

namespace {

// Every way a task hands the thread to the window system, which paints and
// so leaves the upper halves of the vector registers dirty, comes back with
// them cleared: the loops that follow run clean (vltdlx32/VectorState.h).
TEST_F(TaskControl, EveryYieldComesBackWithTheVectorStateCleared) {
    if (!vltdlx32::CanReadStateInUse()) GTEST_SKIP() << "this processor does not tell which register states are in use";
    // A window that dirties the state whenever it paints, as Qt's raster
    // painting does.
    struct Dirtying : QWidget {
        void paintEvent(QPaintEvent*) override { vltdlx32::MakeUpperVectorsDirty(); }
    } window;
    window.resize(40, 30);
    window.show();
    BeginTask(Task::ComputeCoverage);
    const struct {
        const char* what;
        std::function<void()> yield;
    } ways[] = {
        {"JobYield", [] { JobYield(false); }},
        {"ProgressCallback", [] { ProgressCallback(8); }},
        {"SetProgress", [this] { clock_s += 1; SetProgress(0.5); }},
        {"SetStatusText", [] { SetStatusText(QStringLiteral("working")); }},
        {"LetWindowsCatchUp", [] { LetWindowsCatchUp(); }},
        {"WaitSeconds", [] { WaitSeconds(0.001); }},
        {"EndTask", [] { EndTask(); }},
    };
    for (const auto& way : ways) {
        window.update();
        vltdlx32::MakeUpperVectorsDirty();
        way.yield();
        EXPECT_FALSE(vltdlx32::UpperVectorsInUse()) << way.what;
    }
}

// ------------------------------------------- flights, loops and questions

// A flight playing or paused is no task: commands go on, and a task begun
// meanwhile ends the playback first (its overlays are cleared as from idle).
TEST_F(TaskControl, ATaskBegunWhileAFlightPlaysEndsThePlayback) {
    for (const bool paused : {false, true}) {
        taskState() = TaskState{};
        seen = Observed{};
        const FlightPlaybackHoldsTaskCode playback;
        if (paused) PauseFlight();
        EXPECT_TRUE(FlightOpen());
        EXPECT_EQ(FlightPlays(), !paused);
        EXPECT_EQ(FlightPaused(), paused);
        EXPECT_FALSE(CommandsWait());
        EXPECT_FALSE(RefusedWhileBusy());
        EXPECT_TRUE(seen.statuses.empty()) << "a flight refused a command";
        EXPECT_FALSE(TaskRuns(Task::Draw2DMap)) << "the flight counted as task 1";

        BeginTask(Task::Draw2DMap);
        EXPECT_EQ(seen.overlayClears, 1) << "paused " << paused;
        EXPECT_FALSE(FlightOpen());
        EXPECT_TRUE(CommandsWait());
        EXPECT_TRUE(TaskRuns(Task::Draw2DMap));
        EndTask();
        EXPECT_EQ(seen.statuses.back(), TaskCompletedText()) << "the flight's end read as a stop";
        EXPECT_FALSE(FlightOpen()) << "the playback came back after the task";
        EXPECT_FALSE(CommandsWait());
    }
}

// The animation window follows every change of its playback at once,
// whoever makes it; a change that leaves the playback as it was, or a task
// with no playback open, tells it nothing.
TEST_F(TaskControl, EveryChangeOfAPlaybackIsToldAtOnce) {
    int told = 0;
    SetFlightStateListener([&] { ++told; });
    {
        std::optional<FlightPlaybackHoldsTaskCode> playback;
        struct Step {
            const char* name;
            std::function<void()> act;
            int told;
        };
        const Step steps[] = {
            {"opened", [&] { playback.emplace(); }, 1},
            {"paused", [] { PauseFlight(); }, 1},
            {"paused again", [] { PauseFlight(); }, 0},
            {"played on", [] { PlayFlightOn(); }, 1},
            {"stopped", [] { StopTask(); }, 1},
            {"Play after a stop", [] { PlayFlightOn(); }, 0},
            {"closed after its stop", [&] { playback.reset(); }, 0},
            {"opened again", [&] { playback.emplace(); }, 1},
            {"a task begun", [] { BeginTask(Task::Draw2DMap); }, 1},
            {"the task's end", [] { EndTask(); }, 0},
            {"closed after the task", [&] { playback.reset(); }, 0},
            {"opened once more", [&] { playback.emplace(); }, 1},
            {"a stoppable loop", [] { const StoppableLoop loop; }, 1},
            {"closed after the loop", [&] { playback.reset(); }, 0},
            {"opened and closed while playing", [&] { playback.emplace(); playback.reset(); }, 2},
            {"a task with no playback", [] { BeginTask(Task::Draw2DMap); EndTask(); }, 0},
        };
        for (const Step& step : steps) {
            told = 0;
            step.act();
            EXPECT_EQ(told, step.told) << step.name;
        }
        // A playback closed while it plays takes its play state with it.
        EXPECT_FALSE(TaskGoesOn());
        EXPECT_FALSE(FlightOpen());
    }
    SetFlightStateListener({});
}

// Every question about the task state, and every call that reads it, with
// a flight playing, paused at its end and ended by a key with its window
// still open: each answers and acts as with no flight at all, idle and
// inside a task. The flight's own questions alone tell the flight's state.
// (Readers once heard "a task goes on" for a flight: Space in a picture
// window ran a pause loop under the playback, the APRS link dropped every
// report, the redraw of the networks ended the playback.)
TEST_F(TaskControl, NoQuestionAboutTasksAnswersForAFlight) {
    enum class Flight { None, Playing, PausedAtItsEnd, EndedByAKey };
    const char* const names[] = {"no flight", "a flight playing", "a flight paused at its end",
                                 "a flight ended by a key, its window open"};
    // What the readers of the task state answer and do.
    struct Answers {
        bool goesOn, stopAsked, runs1, runs2, open, commandsWait, refused, stoppedByUser;
        bool spaceUsed, sUsed, paused, slow;
        std::int32_t progress;
        QString status;
        bool operator==(const Answers&) const = default;
    };
    const auto ask = [&] {
        Answers a{};
        seen.statuses.clear();
        a.goesOn = TaskGoesOn();
        a.stopAsked = StopAsked();
        a.runs1 = TaskRuns(1);   // the code a playing flight once held
        a.runs2 = TaskRuns(2);   // and a paused one
        a.open = TaskOpen();
        a.commandsWait = CommandsWait();
        a.refused = RefusedWhileBusy();
        a.stoppedByUser = TaskStoppedByUser();
        // Space twice (a pause loop would hold the first until the second),
        // S twice: each key used for the task or left to the window.
        bool spaceAgain = false;
        QTimer again;
        again.setSingleShot(true);
        QObject::connect(&again, &QTimer::timeout, [&] { spaceAgain = HandleTaskKey(Qt::Key_Space); });
        again.start(30);
        a.spaceUsed = HandleTaskKey(Qt::Key_Space);
        again.stop();
        if (a.spaceUsed && !spaceAgain) HandleTaskKey(Qt::Key_Space);
        a.paused = taskState().JobPaused;
        a.sUsed = HandleTaskKey(Qt::Key_S);
        a.slow = taskState().JobSlow;
        if (a.sUsed) HandleTaskKey(Qt::Key_S);
        JobYield(true);
        a.progress = ProgressCallback(8);
        HoldStatusText(QStringLiteral("held"));
        SetStatusText(QStringLiteral("a window's own text"));
        ReleaseStatusText();
        a.status = taskState().StatusText;
        return a;
    };
    for (const bool inTask : {false, true}) {
        std::optional<Answers> without;
        for (const Flight flight : {Flight::None, Flight::Playing, Flight::PausedAtItsEnd, Flight::EndedByAKey}) {
            const std::string what = std::string(names[int(flight)]) + (inTask ? ", a task begun after it" : "");
            taskState() = TaskState{};
            std::optional<FlightPlaybackHoldsTaskCode> playback;
            if (flight != Flight::None) playback.emplace();
            if (flight == Flight::PausedAtItsEnd) PauseFlight();
            if (flight == Flight::EndedByAKey) StopTask();
            EXPECT_EQ(FlightOpen(), flight == Flight::Playing || flight == Flight::PausedAtItsEnd) << what;
            EXPECT_EQ(FlightPlays(), flight == Flight::Playing) << what;
            EXPECT_EQ(FlightPaused(), flight == Flight::PausedAtItsEnd) << what;
            if (inTask) {
                BeginTask(Task::ComputeCoverage);
                EXPECT_FALSE(FlightOpen()) << what << ": the task left the playback open";
            }
            const Answers answers = ask();
            if (inTask) EndTask();
            if (!without) {
                without = answers;
                continue;
            }
            EXPECT_EQ(answers.goesOn, without->goesOn) << what;
            EXPECT_EQ(answers.stopAsked, without->stopAsked) << what;
            EXPECT_EQ(answers.runs1, without->runs1) << what;
            EXPECT_EQ(answers.runs2, without->runs2) << what;
            EXPECT_EQ(answers.open, without->open) << what;
            EXPECT_EQ(answers.commandsWait, without->commandsWait) << what;
            EXPECT_EQ(answers.refused, without->refused) << what;
            EXPECT_EQ(answers.stoppedByUser, without->stoppedByUser) << what;
            EXPECT_EQ(answers.spaceUsed, without->spaceUsed) << what << ": Space";
            EXPECT_EQ(answers.paused, without->paused) << what << ": Space";
            EXPECT_EQ(answers.sUsed, without->sUsed) << what << ": S";
            EXPECT_EQ(answers.slow, without->slow) << what << ": S";
            EXPECT_EQ(answers.progress, without->progress) << what << ": the progress function";
            EXPECT_EQ(answers.status, without->status) << what << ": the status line";
        }
        // The answers themselves: idle, and inside a task.
        EXPECT_EQ(without->goesOn, inTask);
        EXPECT_EQ(without->spaceUsed, inTask);
        EXPECT_FALSE(without->paused);
        EXPECT_EQ(without->progress, inTask ? 1 : 0);
    }
}

// Stop ends a playback; StopFlight ends only a playback, never a task.
TEST_F(TaskControl, StopEndsAPlaybackAndStopFlightLeavesATaskAlone) {
    {
        const FlightPlaybackHoldsTaskCode playback;
        StopTask();
        EXPECT_FALSE(FlightOpen());
        PlayFlightOn();
        EXPECT_FALSE(FlightOpen()) << "Play revived a stopped playback";
    }
    BeginTask(Task::Draw2DMap);
    StopFlight();
    EXPECT_TRUE(TaskGoesOn());
    EXPECT_TRUE(TaskRuns(Task::Draw2DMap));
    EndTask();
}

// A window's stoppable loop: commands wait and say why, Stop ends it, and a
// loop inside a task leaves the task as it was.
TEST_F(TaskControl, AStoppableLoopHoldsCommandsUntilItEndsOrIsStopped) {
    {
        const FlightPlaybackHoldsTaskCode playback;
        StoppableLoop loop;
        EXPECT_FALSE(FlightOpen()) << "the loop did not end the playback";
        EXPECT_TRUE(CommandsWait());
        EXPECT_TRUE(TaskGoesOn());
        EXPECT_TRUE(RefusedWhileBusy());
        EXPECT_EQ(taskState().StatusText, BusyRefusalText());
        StopTask();
        EXPECT_TRUE(StopAsked());
        EXPECT_TRUE(CommandsWait()) << "a stopped loop that goes on still holds the commands";
        loop.StopHeard();
        EXPECT_TRUE(TaskGoesOn());
    }
    EXPECT_FALSE(CommandsWait());
    EXPECT_FALSE(TaskGoesOn());
    EXPECT_FALSE(FlightOpen());

    BeginTask(Task::MergePictures);
    {
        const StoppableLoop inside;
        EXPECT_TRUE(TaskRuns(Task::MergePictures));
    }
    EXPECT_TRUE(TaskRuns(Task::MergePictures));
    EXPECT_TRUE(TaskOpen());
    EndTask();
    EXPECT_FALSE(CommandsWait());
}

} // namespace
