#pragma once
// frmCoor ("Coordinates options"): chooses the second coordinate system in
// which positions are shown and entered besides latitude and longitude, and
// the fields of the status bar's cursor read-out. "Apply" switches the grid
// system at once and stores the settings Coor and CursLabel.
#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

class frmCoor : public QDialog {
    Q_OBJECT
public:
    // `statusBarCaption`: the caption of the View menu's "Status Bar" item,
    // which titles the read-out fields.
    explicit frmCoor(QWidget* parent = nullptr,
                     const QString& statusBarCaption = QStringLiteral("Status Bar"));

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    // "QRA", "UTM", "MGRS", "GEOSYS.DAT".
    std::array<QRadioButton*, 4> Option1{};
    // "LAT-LON", the chosen system, "X Y", "Elevation", "Land cover":
    // bit 2^i of CursLabel for box i.
    std::array<QCheckBox*, 5> Check1{};
    QPushButton* Command1 = nullptr;   // Apply
    QPushButton* Command2 = nullptr;   // Cancel

    const QString& chosenGridSystem() const { return ChosenGridSystem; }

private:
    void optionClicked(int index);
    void apply();

    QString ChosenGridSystem;   // caption of the option last chosen
};
