/*
 * Answers which unit carries a call by bringing the index up to date and then making one hash
 * lookup. A changed unit count rebuilds everything; otherwise only renamed units move from one
 * list to another. Both ways keep each list in ascending order, which is why the front entry is
 * the lowest unit number.
 */
#include "live/UnitNameIndex.h"

#include <algorithm>

namespace live {

QString UnitNameKey(const QString& name) { return QStringView(name).trimmed().toString().toCaseFolded(); }

void UnitNameIndex::add(const QString& key, int unit) {
    std::vector<int>& list = units_[key];
    list.insert(std::lower_bound(list.begin(), list.end(), unit), unit);
}

void UnitNameIndex::remove(const QString& key, int unit) {
    const auto it = units_.find(key);
    if (it == units_.end()) return;
    std::vector<int>& list = it.value();
    const auto at = std::lower_bound(list.begin(), list.end(), unit);
    if (at != list.end() && *at == unit) list.erase(at);
    // An emptied list goes at once, so names no longer in use do not pile up in the hash.
    if (list.empty()) units_.erase(it);
}

void UnitNameIndex::catchUp(const network::Table<network::UnitRecord>& units) {
    const std::size_t entries = std::size_t(units.count()) + 1;
    if (kept_.size() != entries) {
        // A network of another size: indexed anew.
        kept_.assign(entries, QString());
        keys_.assign(entries, QString());
        units_.clear();
        for (int i = 1; i <= units.count(); ++i) {
            kept_[std::size_t(i)] = units[i].name.text();
            keys_[std::size_t(i)] = UnitNameKey(kept_[std::size_t(i)]);
            units_[keys_[std::size_t(i)]].push_back(i);   // in order: lowest first
        }
        return;
    }
    for (int i = 1; i <= units.count(); ++i) {
        const network::UnitRecord& u = units[i];
        if (u.name.stillShares(kept_[std::size_t(i)])) continue;
        QString& key = keys_[std::size_t(i)];
        kept_[std::size_t(i)] = u.name.text();
        QString now = UnitNameKey(kept_[std::size_t(i)]);
        // A change of padding or letter case only, such as "ab1" to "AB1 ", gives the same key:
        // kept_ moves on and the lists stay.
        if (now == key) continue;
        // The old key must still be in place here, as it names the list to leave.
        remove(key, i);
        key = std::move(now);
        add(key, i);
    }
}

int UnitNameIndex::find(const network::Table<network::UnitRecord>& units, const QString& call) {
    catchUp(units);
    const auto it = units_.constFind(UnitNameKey(call));
    if (it == units_.constEnd() || it.value().empty()) return -1;
    return it.value().front();
}

} // namespace live
