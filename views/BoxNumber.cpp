#include "views/BoxNumber.h"

#include "core/TextBoxHelpers.h"

#include <QLineEdit>

#include <limits>

namespace views {

namespace {
constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr double kHighest = std::numeric_limits<double>::max();
} // namespace

std::optional<double> BoxNumber(QLineEdit* box) {
    // The colour follows the text; the number is the one the box holds, so
    // that a refused text leaves the number typed before it.
    ReadNumberBox(kLowest, kHighest, box);
    return NumberBoxValue(box);
}

void BindBox(QLineEdit* box) { BindNumberBox(box, kLowest, kHighest); }

} // namespace views
