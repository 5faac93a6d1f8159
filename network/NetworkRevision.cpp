#include "network/NetworkRevision.h"

#include "network/NetworkModel.h"
#include "terrain/MapRevision.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <bit>
#include <map>
#include <tuple>
#include <utility>

namespace network {

namespace detail {

// Set while a look is posted to the watchers and has not run yet (or while
// the revision copies the tables): later accesses cost one test.
bool tablesAwaitLook = false;

} // namespace detail

namespace {

std::uint64_t& revision() {
    static std::uint64_t r = 1;
    return r;
}

std::map<int, std::function<void()>>& watchers() {
    static std::map<int, std::function<void()>> w;
    return w;
}

void tellWatchers() {
    detail::tablesAwaitLook = false;
    // A watcher may stop watching from its call: the handles are taken first.
    std::vector<int> handles;
    for (const auto& [handle, look] : watchers()) handles.push_back(handle);
    for (const int handle : handles)
        if (const auto w = watchers().find(handle); w != watchers().end() && w->second) {
            const std::function<void()> look = w->second;
            look();
        }
}

// Compared by their bits: a value that is no number (a file may hold one)
// equals itself, or every look would find the network changed.
bool same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
template <class T>
bool same(const T& a, const T& b) {
    return a == b;
}
template <class... A, std::size_t... I>
bool sameFields(const std::tuple<A...>& a, const std::tuple<A...>& b, std::index_sequence<I...>) {
    return (same(std::get<I>(a), std::get<I>(b)) && ...);
}
template <class... A>
bool sameFields(const std::tuple<A...>& a, const std::tuple<A...>& b) {
    return sameFields(a, b, std::index_sequence_for<A...>{});
}

// Field by field, every field: a field added to a record without being
// added here stops the build (the bindings count the fields).
bool same(const UnitRecord& a, const UnitRecord& b) {
    const auto& [a1, a2, a3, a4, a5, a6, a7, a8, a9] = a;
    const auto& [b1, b2, b3, b4, b5, b6, b7, b8, b9] = b;
    return sameFields(std::tie(a1, a2, a3, a4, a5, a6, a7, a8, a9), std::tie(b1, b2, b3, b4, b5, b6, b7, b8, b9));
}
bool same(const SystemRecord& a, const SystemRecord& b) {
    const auto& [a1, a2, a3, a4, a5, a6] = a;
    const auto& [b1, b2, b3, b4, b5, b6] = b;
    return sameFields(std::tie(a1, a2, a3, a4, a5, a6), std::tie(b1, b2, b3, b4, b5, b6));
}
bool same(const NetRecord& a, const NetRecord& b) {
    const auto& [a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14] = a;
    const auto& [b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14] = b;
    return sameFields(std::tie(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14),
                      std::tie(b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14));
}
// The identity is compared too: a unit replaced by another is a change.
bool same(const UnitExtra& a, const UnitExtra& b) {
    const auto& [a1, a2, a3, a4, a5, a6, a7] = a;
    const auto& [b1, b2, b3, b4, b5, b6, b7] = b;
    return sameFields(std::tie(a1, a2, a3, a4, a5, a6, a7), std::tie(b1, b2, b3, b4, b5, b6, b7));
}
bool same(const SystemExtra& a, const SystemExtra& b) {
    const auto& [a1, a2] = a;
    const auto& [b1, b2] = b;
    return sameFields(std::tie(a1, a2), std::tie(b1, b2));
}

template <class T>
bool sameTable(const Table<T>& a, const Table<T>& b) {
    if (a.count() != b.count()) return false;
    for (int i = 0; i <= a.count(); ++i)
        if (!same(*a.at(i), *b.at(i))) return false;
    return true;
}
template <class T>
bool sameTable(const NetUnitTable<T>& a, const NetUnitTable<T>& b) {
    if (a.nets() != b.nets() || a.units() != b.units()) return false;
    for (int u = 0; u <= a.units(); ++u)
        for (int n = 0; n <= a.nets(); ++n)
            if (!same(*a.at(n, u), *b.at(n, u))) return false;
    return true;
}

// What a link's figures hang on, as the revision saw it last.
struct Seen {
    NetworkTables tables;
    NetworkStyle style;
};

bool sameFigures(const Seen& seen, const NetworkState& s) {
    const NetworkTables& t = seen.tables;
    return seen.style == s.style && sameTable(t.units, s.units) && sameTable(t.systems, s.systems) &&
           sameTable(t.nets, s.nets) && sameTable(t.membership, s.membership) &&
           sameTable(t.systemNumber, s.systemNumber) && sameTable(t.antennaHeight_m, s.antennaHeight_m) &&
           sameTable(t.antennaAzimuth, s.antennaAzimuth) && sameTable(t.antennaElevation, s.antennaElevation) &&
           sameTable(t.unitExtras, s.unitExtras) && sameTable(t.systemExtras, s.systemExtras) &&
           sameTable(t.additionalLossPercent, s.additionalLossPercent);
}

} // namespace

namespace detail {

void FirstTableAccess() {
    if (watchers().empty() || !QCoreApplication::instance()) return;
    tablesAwaitLook = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), tellWatchers, Qt::QueuedConnection);
}

} // namespace detail

std::uint64_t NetworkRevision() {
    static Seen seen;
    static bool looked = false;
    // Its own copy is no access of the network's: kept from telling anyone.
    const bool posted = detail::tablesAwaitLook;
    detail::tablesAwaitLook = true;
    const NetworkState& s = state();
    if (!looked || !sameFigures(seen, s)) {
        seen.tables = s;
        seen.style = s.style;
        looked = true;
        ++revision();
    }
    detail::tablesAwaitLook = posted;
    // A new map moves every link over it: the map's own revision is part of it.
    return revision() + terrain::MapRevision();
}

void NoteLinkOptionChange() { ++revision(); }

void MarkNetworkModified() { state().NetworkModified = true; }

int WatchNetworkTables(std::function<void()> look) {
    static int last = 0;
    watchers().emplace(++last, std::move(look));
    return last;
}

void StopWatchingNetworkTables(int handle) { watchers().erase(handle); }

} // namespace network
