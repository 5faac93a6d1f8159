#pragma once
// A number box where every number means something (a unit conversion, a
// rotation angle, a colour scale's thresholds): it has no range, so it turns
// red only for a text that is no number. A box must say so; the walk that
// types into every number box counts a box with no range that does not say
// so as one that never turns red for a number it cannot use.
#include <QVariant>
#include <QObject>

inline constexpr char kAnyNumberProperty[] = "vltAnyNumber";

inline void DeclareAnyNumberBox(QObject* box) { box->setProperty(kAnyNumberProperty, true); }

inline bool TakesAnyNumber(const QObject* box) { return box->property(kAnyNumberProperty).toBool(); }
