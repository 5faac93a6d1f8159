#include "core/LoopGate.h"

#include <QMetaObject>
#include <QObject>

#include <unordered_map>
#include <utility>

namespace {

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

void runHeld(QObject* object);

// The held closes of `object` are looked at on the next turn of the event
// loop: by then the frame that ran the loop has returned. A queued call tied
// to the object is dropped when the object goes first.
void postHeld(QObject* object, Marks& m) {
    if (m.posted || m.held.empty()) return;
    m.posted = true;
    QMetaObject::invokeMethod(object, [object] { runHeld(object); }, Qt::QueuedConnection);
}

void runHeld(QObject* object) {
    auto& t = table();
    const auto it = t.find(object);
    if (it == t.end()) return;
    Marks& m = it->second;
    m.posted = false;
    // A loop begun since (a second dialog after the first) holds the close
    // again; its end posts it anew.
    if (m.loops > 0) return;
    const std::vector<HeldClose> held = std::exchange(m.held, {});
    for (const HeldClose& h : held) {
        if (h.stillWanted && !h.stillWanted()) continue;
        if (h.close) h.close();
        return;
    }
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

int LoopsRunningIn(const QObject* object) {
    const auto& t = table();
    const auto it = t.find(object);
    return it == t.end() ? 0 : it->second.loops;
}

bool CloseWhenFree(QObject* object, std::function<bool()> stillWanted, std::function<void()> close) {
    if (!object) return false;
    if (LoopsRunningIn(object) == 0) {
        if (close) close();
        return true;
    }
    Marks& m = marksOf(object);
    if (m.closing > 0) return false;
    m.held.push_back(HeldClose{std::move(stillWanted), std::move(close)});
    return false;
}

bool CloseHeld(const QObject* object) {
    const auto& t = table();
    const auto it = t.find(object);
    return it != t.end() && !it->second.held.empty();
}
