#pragma once
// Helpers of numeric text boxes, the short forms of core/NumberBox.h: every numeric box validates its text on each
// change and turns red when the text is not wholly one number in its range;
// a text that is no number stores nothing, the box keeps its value.
//
// Every editable box of a window is one of two kinds, kept on the box as the
// property "vltBoxKind": "number" (read through the helpers below, which mark
// it) or "text" (MarkTextBox). A test walks every window and fails on a box of
// neither kind, so a box read as a number some other way is found.
#include "core/NumberBox.h"

#include <QString>
#include <QVariant>

#include <optional>

class QLineEdit;
class QWidget;


// The box's text as a number (ParseUserNumber: "." or "," as the decimal
// point), clamped to [min, max]: black inside the range, red outside it, and
// the clamped number is the box's value. A text that is not wholly one
// number (letters after it, "nan", "inf", beyond double, an emptied box)
// turns the box red and gives back the value the box held before the user
// began to type in it: nothing of the text is stored, not even a prefix that
// was a number on the way ("1e1" of "1e11x"). A box that never held a value
// gives 0 clamped into [min, max].
double ClampTextValue(double min, double max, QLineEdit* box);

// For a box whose value is only ever one the user typed: the number when the
// text is wholly one number in [min, max] (black); else none (red), the
// caller stores nothing and the box's value goes back to the one it held
// before the typing began. An empty box is no number unless emptyIsZero.
std::optional<double> ReadNumberBox(double min, double max, QLineEdit* box, bool emptyIsZero = false);

// Marks a box as numeric with its range before it is first read (a box the
// window reads only at some later step).
void MarkNumberBox(QLineEdit* box, double min, double max);

// Marks the box as numeric in [min, max] and checks it on every change as
// ReadNumberBox does (colour and last good value): for a box the window
// reads only at OK.
void BindNumberBox(QLineEdit* box, double min, double max, bool emptyIsZero = false);

// Marks the box as numeric in [min, max] and clamps it on every change as
// ClampTextValue does (red while outside, the range in its tool-tip, the
// clamped number held): for a box whose window computes with what it holds.
void BindClampedNumberBox(QLineEdit* box, double min, double max);

// BindNumberBox for a box of whole numbers (ports, counts): "1.5" is red.
void BindWholeNumberBox(QLineEdit* box, double min, double max);

// The value the box holds from now on, whatever its text (a window showing
// a record whose stored value the box cannot take).
void HoldNumberBoxValue(QLineEdit* box, double value);

// The setting behind a number box: the box shows the stored number when it
// is one in the box's range (a hand-edited setting that is not gives the
// default) and holds it, all of the text selected. The box is marked (its
// range set) first.
double LoadNumberBox(QLineEdit* box, const QString& key, double defaultValue);
// Saves the value the box holds, never its text: a refused text leaves the
// number held before it. Nothing is written for a box that never held one.
void SaveNumberBox(const QString& key, const QWidget* box);

// Marks a box whose text is not read as a number (names, files, addresses).
void MarkTextBox(QWidget* box);

// The last number in range the box held, none before its first.
std::optional<double> NumberBoxValue(const QWidget* box);

// What a window reads of a box: the number a number box holds (a refused
// text leaves the one before it), or for a box not yet marked numeric its
// whole text as one number (ParseUserNumber).
std::optional<double> HeldBoxNumber(const QLineEdit* box);

// The box shows the value as trimmed text, all of it selected.
void SetTextSelectAll(const QVariant& value, QLineEdit* box);

// Two boxes whose ranges bound each other (a minimum and a maximum) are one
// RangeBoxPair (core/RangeBoxPair.h).
