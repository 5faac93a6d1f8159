#pragma once
// The number a dialog box holds, or nothing when its text is not a number,
// so that the setting behind the box can be left as it was.
#include <optional>

class QLineEdit;

namespace views {

// The number the box holds, as its own check left it (clamped into the
// box's range, or the number held before a text that is none); nothing when
// it never held one. Reading never changes the box's range or colour.
std::optional<double> BoxNumber(const QLineEdit* box);

} // namespace views
