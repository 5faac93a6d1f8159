#pragma once
// The number a dialog box holds, or nothing when its text is not a number,
// so that the setting behind the box can be left as it was.
#include <optional>

class QLineEdit;

namespace views {

// The trimmed text in the user's number format, or with "." as decimal
// point; nothing for empty text or anything else.
std::optional<double> BoxNumber(const QLineEdit* box);

} // namespace views
