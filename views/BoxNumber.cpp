#include "views/BoxNumber.h"

#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace views {

std::optional<double> BoxNumber(const QLineEdit* box) {
    const QString text = box->text().trimmed();
    bool ok = false;
    double v = QLocale().toDouble(text, &ok);
    if (!ok) v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace views
