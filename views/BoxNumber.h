#pragma once
// The number a dialog box holds, or nothing when its text is not a number,
// so that the setting behind the box can be left as it was.
#include <optional>

class QLineEdit;

namespace views {

// The whole trimmed text as one number, "." or "," as the decimal point
// (ParseUserNumber); nothing for empty text or anything else, and the box
// turns red (ReadNumberBox over every number).
std::optional<double> BoxNumber(QLineEdit* box);

// Marks the box as one BoxNumber reads: red on every change while its text
// is no number.
void BindBox(QLineEdit* box);

} // namespace views
