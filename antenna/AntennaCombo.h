#pragma once
// The antenna lists of the coverage, interference, route, network and
// pattern viewer dialogs.
class QComboBox;

namespace coverage {

// Adds "omni.ant" and the antenna folder's pattern files (AntennaPatternNames)
// after the items the list already has. The box keeps its width whatever the
// names; a longer name shows shortened with "…", whole in the tool-tip.
void FillAntennaCombo(QComboBox* combo);

} // namespace coverage
