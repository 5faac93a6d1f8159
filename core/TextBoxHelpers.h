#pragma once
// Helpers of numeric text boxes: every numeric box validates its text on each
// change, turns red when the value is out of range and is clamped.
#include <QString>
#include <QVariant>

class QLineEdit;

// The box's text as a number in the user's format (0 when it does not
// convert), clamped to [min, max]; the text turns red outside the range.
double ClampTextValue(double min, double max, QLineEdit* box);

// The box shows the value as trimmed text, all of it selected.
void SetTextSelectAll(const QVariant& value, QLineEdit* box);
