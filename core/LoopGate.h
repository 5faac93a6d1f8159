#pragma once
// Nothing is freed under a loop it owns.
//
// A window that runs a nested event loop (a dialog's exec(), a file dialog,
// a message box, the city picker, a progress loop of its own) has a frame of
// its own code on the stack until the loop returns. Events handled inside
// that loop (the main window minimised, a menu title clicked) may ask to
// close the window; closed and deleted there, the window would be freed
// under its own frame. So every such loop marks its owner for as long as it
// runs, and a close asked meanwhile goes through the gate: done at once when
// no loop of the window runs, held otherwise. A held close is judged again
// once the outermost loop has returned and the code that ran it has
// finished (the next turn of the event loop): what it was asked for may no
// longer hold (the main window restored meanwhile), and then nothing
// happens.
//
//     bool frmThing::pickFile() {
//         const OwnedLoop running(this);         // held until the frame ends
//         const QString path = ShowOpenFileDialog(this, ...);
//         ...
//     }
//     CloseWhenFree(thing, [main] { return main->isMinimized(); }, [thing] { thing->close(); });
//
// The loops are counted on the owner and on everything up its chain of
// parents: a message box owned by the city picker also keeps the Map
// properties window that owns the picker, and an owner closing waits for
// the loops of the windows it owns.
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

// The loops running now that `object` or something it owns runs.
int LoopsRunningIn(const QObject* object);

// Closes `object` by `close` at once when no loop it owns runs, and returns
// true. Otherwise returns false: when the object's own close is asking the
// user (a Closing loop on it), nothing more is done; else the close is held.
// A held close runs once the last loop of the object has ended and the event
// loop has taken its next turn, and only if the object still exists, no new
// loop of it has begun meanwhile, and `stillWanted` (empty: always) says so
// then. Several closes held for one object run as one: the first still
// wanted.
bool CloseWhenFree(QObject* object, std::function<bool()> stillWanted, std::function<void()> close);

// True when a close of `object` is held.
bool CloseHeld(const QObject* object);
