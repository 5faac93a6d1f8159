#include "core/WindowKeys.h"

#include <QVariant>
#include <QWidget>

namespace {

// Kept with the window itself, so that it goes with the window.
constexpr char kWindowKeysProperty[] = "vltWindowKeys";

} // namespace

void DeclareWindowKeys(QWidget* window, const QList<QKeySequence>& keys) {
    if (window) window->setProperty(kWindowKeysProperty, QVariant::fromValue(keys));
}

QList<QKeySequence> DeclaredWindowKeys(const QWidget* w) {
    if (!w) return {};
    return w->property(kWindowKeysProperty).value<QList<QKeySequence>>();
}
