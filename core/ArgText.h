#pragma once
// Messages fill all their place-holders in one QString::arg call. Chained
// calls (text.arg(path).arg(count)) fill the place-holders one by one, so a
// path like ".../Club%2C2024/..." put in by the first call has its "%2"
// taken by the second ("Club14C2024"). ArgText gives what a single arg call
// would put in for the same arguments (field width, number format, fill
// included), so any value can go into the one multi-argument call:
//   QStringLiteral("%1: line %2").arg(path, ArgText(line))
// scripts/check-arg-chains.py refuses chained calls.
#include <QString>

#include <utility>

template <typename... Args>
QString ArgText(Args&&... args) {
    return QStringLiteral("%1").arg(std::forward<Args>(args)...);
}
