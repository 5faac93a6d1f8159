#include "core/LoopGate.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <unordered_map>
#include <utility>

namespace {

// How often a held close looks whether the program is back in its main
// loop. Only while a close is held; a loop marked by OwnedLoop also hands
// its held closes on at once when it ends.
constexpr int kHeldPoll_ms = 20;

struct HeldClose {
    std::function<bool()> stillWanted;
    std::function<void()> close;
};

struct Marks {
    int loops = 0;
    int closing = 0;   // the object's own close asking the user
    bool posted = false;
    std::vector<HeldClose> held;
};

struct WaitingWork {
    QPointer<QObject> context;
    std::function<void()> work;
};

struct GateState {
    int mainLoopLevel = 0;
    std::vector<WaitingWork> waiting;   // RunWhenFree, in the order asked
    int yields = 0;   // YieldingToEvents alive now
    std::function<bool()> probe;
    QPointer<QTimer> poll;
};

GateState& gate() {
    static GateState state;
    return state;
}

// Keyed by the object; an entry goes when its object is destroyed, so that a
// later object at the same address starts afresh.
std::unordered_map<const QObject*, Marks>& table() {
    static std::unordered_map<const QObject*, Marks> marks;
    return marks;
}

Marks& marksOf(QObject* object) {
    auto& t = table();
    auto it = t.find(object);
    if (it == t.end()) {
        it = t.emplace(object, Marks{}).first;
        QObject::connect(object, &QObject::destroyed, [object] { table().erase(object); });
    }
    return it->second;
}

void runAllHeld();

// The poll runs while a close is held, in whatever loop runs then, and
// stops once none is.
void startPoll() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    GateState& g = gate();
    if (!g.poll) {
        g.poll = new QTimer(app);
        g.poll->setInterval(kHeldPoll_ms);
        QObject::connect(g.poll, &QTimer::timeout, runAllHeld);
    }
    if (!g.poll->isActive()) g.poll->start();
}

void runHeld(QObject* object) {
    auto& t = table();
    const auto it = t.find(object);
    if (it == t.end()) return;
    Marks& m = it->second;
    m.posted = false;
    // A loop still running, or begun since (a second dialog after the
    // first), holds the close on.
    if (m.loops > 0 || NestedLoopRuns()) return;
    const std::vector<HeldClose> held = std::exchange(m.held, {});
    for (const HeldClose& h : held) {
        if (h.stillWanted && !h.stillWanted()) continue;
        if (h.close) h.close();
        return;
    }
}

void runAllHeld() {
    if (!NestedLoopRuns()) {
        std::vector<QPointer<QObject>> waiting;
        for (const auto& [object, m] : table())
            if (!m.held.empty()) waiting.emplace_back(const_cast<QObject*>(object));
        for (const QPointer<QObject>& o : waiting)
            if (o) runHeld(o.data());
    }
    GateState& g = gate();
    // Work waiting for the main loop runs one piece at a time: a piece may
    // itself run a loop (a question), and the rest waits for its end.
    while (!g.waiting.empty() && !NestedLoopRuns()) {
        WaitingWork next = std::move(g.waiting.front());
        g.waiting.erase(g.waiting.begin());
        if (next.context && next.work) next.work();
    }
    if (g.poll && !AnyCloseHeld() && g.waiting.empty()) g.poll->stop();
}

// The held closes of `object` are looked at on the next turn of the event
// loop: by then the frame that ran its loop has returned. A queued call tied
// to the object is dropped when the object goes first.
void postHeld(QObject* object, Marks& m) {
    if (m.posted || m.held.empty()) return;
    m.posted = true;
    QMetaObject::invokeMethod(object, [object] { runHeld(object); }, Qt::QueuedConnection);
}

} // namespace

OwnedLoop::OwnedLoop(QObject* owner, Kind kind) {
    if (owner && kind == Kind::Closing) {
        m_closing = owner;
        ++marksOf(owner).closing;
    }
    for (QObject* o = owner; o; o = o->parent()) {
        ++marksOf(o).loops;
        m_marked.emplace_back(o);
    }
}

OwnedLoop::~OwnedLoop() {
    auto& t = table();
    if (m_closing) {
        const auto it = t.find(m_closing.data());
        if (it != t.end()) --it->second.closing;
    }
    for (const QPointer<QObject>& o : m_marked) {
        if (!o) continue;
        const auto it = t.find(o.data());
        if (it == t.end()) continue;
        Marks& m = it->second;
        if (--m.loops == 0) postHeld(o.data(), m);
    }
}

YieldingToEvents::YieldingToEvents() { ++gate().yields; }
YieldingToEvents::~YieldingToEvents() { --gate().yields; }

void SetMainLoopLevel(int level) { gate().mainLoopLevel = level; }

void SetLoopProbe(std::function<bool()> probe) { gate().probe = std::move(probe); }

bool NestedLoopRuns() {
    const GateState& g = gate();
    if (g.yields > 0) return true;
    if (QThread::currentThread()->loopLevel() > g.mainLoopLevel) return true;
    return g.probe && g.probe();
}

int LoopsRunningIn(const QObject* object) {
    const auto& t = table();
    const auto it = t.find(object);
    return it == t.end() ? 0 : it->second.loops;
}

bool CloseWhenFree(QObject* object, std::function<bool()> stillWanted, std::function<void()> close) {
    if (!object) return false;
    if (LoopsRunningIn(object) == 0 && !NestedLoopRuns()) {
        if (close) close();
        return true;
    }
    Marks& m = marksOf(object);
    if (m.closing > 0) return false;
    m.held.push_back(HeldClose{std::move(stillWanted), std::move(close)});
    startPoll();
    return false;
}

bool CloseHeld(const QObject* object) {
    const auto& t = table();
    const auto it = t.find(object);
    return it != t.end() && !it->second.held.empty();
}

bool RunWhenFree(QObject* context, std::function<void()> work) {
    if (!context || !work) return false;
    GateState& g = gate();
    if (g.waiting.empty() && !NestedLoopRuns()) {
        work();
        return true;
    }
    g.waiting.push_back(WaitingWork{context, std::move(work)});
    startPoll();
    return false;
}

bool WorkWaiting() { return !gate().waiting.empty(); }

bool AnyCloseHeld() {
    for (const auto& [object, m] : table())
        if (!m.held.empty()) return true;
    return false;
}
