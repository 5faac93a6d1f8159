// The antenna lists of the dialogs.
#include "antenna/AntennaCombo.h"

#include "antenna/AntennaPattern.h"
#include "core/ElidedCombo.h"
#include "core/ListItems.h"

namespace coverage {

namespace {
// The box's width in average characters: most pattern names show whole; a
// longer one is shortened in the box (whole in its tool-tip and in the open
// list) instead of widening the dialog past the screen.
constexpr int kPatternNameCharacters = 18;
} // namespace

void FillAntennaCombo(QComboBox* combo) {
    ElideComboText(combo, kPatternNameCharacters);
    for (const QString& name : AntennaPatternNames()) ListAddItem(combo, name);
}

} // namespace coverage
