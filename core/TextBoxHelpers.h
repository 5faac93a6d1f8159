#pragma once
// Helpers of numeric text boxes: every numeric box validates its text on each
// change, turns red when the value is out of range and is clamped.
#include <QString>
#include <QVariant>

class QLineEdit;

// The box's text as a number (ParseUserNumber: "." or "," as the decimal
// point; 0 when it is empty or no number), clamped to [min, max]; the text turns red
// outside the range and when it is no number.
double ClampTextValue(double min, double max, QLineEdit* box);

// The box shows the value as trimmed text, all of it selected.
void SetTextSelectAll(const QVariant& value, QLineEdit* box);
