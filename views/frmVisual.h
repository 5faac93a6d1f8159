#pragma once
// The visual coverage dialog: observer, sensor and target heights, target
// mode, azimuth and radial ranges, outline and fill, elevation-angle window.
// "Draw" stores the values, clamped, into the network's line-of-sight
// settings and visualSettings(), closes the dialog, and the caller draws.
#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class RangeBoxPair;
class QPushButton;
class QRadioButton;

class frmVisual : public QDialog {
    Q_OBJECT
public:
    explicit frmVisual(QWidget* owner = nullptr);

    QComboBox* Combo1 = nullptr;
    // Text1 sensor height, Text2 target, Text3..Text5 azimuth minimum,
    // maximum, step, Text6 and Text7 radial range, Text8 and Text9 the
    // elevation-angle window. Index 0 is unused.
    std::array<QLineEdit*, 10> Text{};
    std::array<QRadioButton*, 2> Option2{};
    std::array<QCheckBox*, 4> Check1{};       // 1 contour, 2 fill, 3 solid
    std::array<QPushButton*, 3> Command2{};   // 1 contour colour, 2 fill colour
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Apply = nullptr;
    QPushButton* Cancel = nullptr;

    // The colours held while the dialog is open (program colours).
    std::array<int, 3> colour{};

    // "Draw": stores the dialog and accepts it.
    void storeAndAccept();

private:
    void setColour(int index, int programColour);
    void optionClicked(int index);

    RangeBoxPair* radialBoxes = nullptr;      // Text6 and Text7
    RangeBoxPair* elevationBoxes = nullptr;   // Text8 and Text9
};

// Tools > Visual coverage: finds the 2D map picture (or offers to draw one),
// shows the dialog and draws when asked.
void OpenVisualCoverage(QWidget* owner);
