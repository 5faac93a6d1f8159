#pragma once
// The number a dialog box holds, or nothing when its text is not a number,
// so that the setting behind the box can be left as it was.
#include <optional>

class QLineEdit;

namespace views {

// The number the box holds: its whole trimmed text when that is one number
// ("." or "," as the decimal point), else the number it held before (the
// box turns red), nothing when it never held one.
std::optional<double> BoxNumber(QLineEdit* box);

// Marks the box as one BoxNumber reads: red on every change while its text
// is no number.
void BindBox(QLineEdit* box);

} // namespace views
