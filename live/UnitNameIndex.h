#pragma once
// Units by name, for the APRS link: every report of a busy feed asks for the
// unit of its call, and its path's digipeaters too. Comparing the call with
// each of up to 2 000 padded names made that the feed's largest cost. The
// index keeps each name's trimmed, case-folded form; before it answers it
// checks, by identity rather than by content, that no name changed since,
// and re-indexes only the units whose names did. Whoever changes a name
// (editors, file readers, the link itself) needs to tell nobody.
#include "network/NetworkModel.h"

#include <QHash>
#include <QString>

#include <vector>

namespace live {

class UnitNameIndex {
public:
    // The first unit whose trimmed name equals the trimmed call, letter case
    // ignored; -1 when none.
    int find(const network::Table<network::UnitRecord>& units, const QString& call);

private:
    void catchUp(const network::Table<network::UnitRecord>& units);
    void add(const QString& key, int unit);
    void remove(const QString& key, int unit);

    // Per unit (index 0 unused): the name as last indexed, sharing its text,
    // and the key it was indexed under.
    std::vector<QString> kept_;
    std::vector<QString> keys_;
    // Key -> the units of that name, lowest first (blank names are many).
    QHash<QString, std::vector<int>> units_;
};

// The key a name or call is found by.
QString UnitNameKey(const QString& name);

} // namespace live
