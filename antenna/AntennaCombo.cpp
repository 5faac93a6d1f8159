// The antenna lists of the dialogs.
#include "antenna/AntennaCombo.h"

#include "antenna/AntennaPattern.h"
#include "core/ListItems.h"

namespace coverage {

void FillAntennaCombo(QComboBox* combo) {
    for (const QString& name : AntennaPatternNames()) ListAddItem(combo, name);
}

} // namespace coverage
