#pragma once
// Edit > Fit map to units: a map area that holds the network. The centre is
// the middle of the box of the placed, enabled units (those of shown nets
// when any is placed, else all of them); the north-south size holds the box
// in both directions for a map of the current grid's shape, with 10 % added.
#include <QString>

#include <optional>

class QWidget;

namespace mainwindow {

struct ProposedMap {
    float centreLon_deg = 0;
    float centreLat_deg = 0;
    float size_deg = 0;       // at least 0.01
    QString heightText;       // km, "0.00"
};

// nullopt when there is no grid of at least two columns and two rows.
std::optional<ProposedMap> ProposeMapForUnits();

// Opens the map properties dialog with the proposed centre and height, modal
// over `owner`. Nothing happens when no map can be proposed.
void FitMapToUnits(QWidget* owner);

} // namespace mainwindow
