#include "views/BoxNumber.h"

#include "core/TextBoxHelpers.h"

#include <QLineEdit>

namespace views {

std::optional<double> BoxNumber(const QLineEdit* box) { return NumberBoxValue(box); }

} // namespace views
