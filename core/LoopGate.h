#pragma once
// Nothing is freed under a loop.
//
// Code that runs a nested event loop (a dialog's exec(), a file, colour,
// font or folder dialog, a message box, a menu's exec(), the city picker, a
// task yielding to the window system through its progress poll) has a frame
// of its own on the stack until the loop returns. Events handled inside
// that loop (the main window minimised, a menu title clicked) may ask to
// close a window; closed and deleted there, the window may be freed under a
// frame that still uses it, whoever owns the loop. So a close asked while
// any nested loop runs is held: it runs once the program is back in its
// main loop, and only if what it was asked for still holds then (the main
// window restored meanwhile: nothing happens).
//
// The gate knows by itself when a loop runs: Qt counts the event loops it
// runs (every exec() is one), TaskControl marks its yields to the window
// system, and the window layer tells it when a modal window or a popup is
// up (SetLoopProbe). No loop needs marking by hand.
//
//     CloseWhenFree(thing, [main] { return main->isMinimized(); }, [thing] { thing->close(); });
//
// OwnedLoop still marks the windows that own a loop, and their parents: a
// close held for them also waits for that loop to end, and a window's own
// close that asks the user (OwnedLoop::Kind::Closing) answers a close asked
// meanwhile instead of having it asked again.
#include <QPointer>

#include <functional>
#include <vector>

class QObject;

class OwnedLoop {
public:
    // What the loop is. A window's own close that asks the user (its close
    // handler runs a message box) is Closing: a close asked while it asks is
    // that same close, answered by the user, and is not held for later.
    enum class Kind { Loop, Closing };

    // Marks `owner` (nullptr: nothing) and its parents as running a loop
    // until this ends.
    explicit OwnedLoop(QObject* owner, Kind kind = Kind::Loop);
    ~OwnedLoop();
    OwnedLoop(const OwnedLoop&) = delete;
    OwnedLoop& operator=(const OwnedLoop&) = delete;

private:
    std::vector<QPointer<QObject>> m_marked;
    QPointer<QObject> m_closing;
};

// Marks code that lets the window system run from inside its own work (a
// task's progress poll, a wait): the program is not in its main loop while
// it runs. TaskControl marks every yield of a task with it.
class YieldingToEvents {
public:
    YieldingToEvents();
    ~YieldingToEvents();
    YieldingToEvents(const YieldingToEvents&) = delete;
    YieldingToEvents& operator=(const YieldingToEvents&) = delete;
};

// The depth of event loops at which the program's main loop runs: 0 until
// the program enters it (and in tests, which run none), 1 inside it.
void SetMainLoopLevel(int level);

// Something the window layer knows of a loop (a modal window or a popup
// up); empty: nothing.
void SetLoopProbe(std::function<bool()> probe);

// True while any loop runs above the program's main loop.
bool NestedLoopRuns();

// The loops running now that `object` or something it owns runs (marked by
// OwnedLoop).
int LoopsRunningIn(const QObject* object);

// Closes `object` by `close` at once when no nested loop runs and none that
// it owns, and returns true. Otherwise returns false: when the object's own
// close is asking the user (a Closing loop on it), nothing more is done;
// else the close is held. A held close runs once the program is back in its
// main loop with no loop of the object running, and only if the object
// still exists and `stillWanted` (empty: always) says so then. Several
// closes held for one object run as one: the first still wanted.
bool CloseWhenFree(QObject* object, std::function<bool()> stillWanted, std::function<void()> close);

// True when a close of `object` is held.
bool CloseHeld(const QObject* object);

// True when a close of any object is held.
bool AnyCloseHeld();

// Runs `work` at once when no nested loop runs, and returns true. Otherwise
// the work waits until the program is back in its main loop and then runs,
// in the order asked, as long as `context` still exists; returns false. For
// a command that must close windows (one that replaces the network) chosen
// while a loop runs beneath it, such as a flight's playback.
bool RunWhenFree(QObject* context, std::function<void()> work);

// True while work asked of RunWhenFree waits for the main loop.
bool WorkWaiting();
