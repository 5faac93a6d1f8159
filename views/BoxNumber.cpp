#include "views/BoxNumber.h"

#include "core/TextBoxHelpers.h"

#include <QLineEdit>

#include <limits>

namespace views {

namespace {
constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr double kHighest = std::numeric_limits<double>::max();
} // namespace

std::optional<double> BoxNumber(QLineEdit* box) { return ReadNumberBox(kLowest, kHighest, box); }

void BindBox(QLineEdit* box) { BindNumberBox(box, kLowest, kHighest); }

} // namespace views
