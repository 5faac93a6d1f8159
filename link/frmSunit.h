#pragma once
// frmSunit ("S-Unit options"): the scale of every S-meter reading, chosen
// from two presets or entered: per band (below 30 MHz, from 30 MHz) an S9
// level in microvolts, or readings relative to the receiver threshold, and a
// step in dB per S-unit. The picture shows the scale marks with the level of
// each mark in microvolts. "OK" stores the scale into the settings SU1..SU4,
// where the next conversion reads it; "Cancel" and Esc change nothing.
//
// Opened modally over the main window (Options > S-Unit).
#include "link/SUnitScale.h"

#include <QDialog>

#include <array>

class PictureBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmSunit : public QDialog {
    Q_OBJECT
public:
    explicit frmSunit(QWidget* parent = nullptr);

    // Draws the scale marks into Picture1.
    void draw();
    // Writes the level of each mark (µV) under it, or nothing on a scale
    // relative to the receiver threshold.
    void update();

    // The working values of the boxes Text1(1) .. Text1(4): S9 level and step
    // below 30 MHz, S9 level and step from 30 MHz.
    const radiolink::SUnitScale& workingValues() const { return m_working; }

    QGroupBox* Frame1 = nullptr;                 // "Fx >= 30MHz"
    QGroupBox* Frame2 = nullptr;                 // "Fx < 30MHz"
    QGroupBox* Frame3 = nullptr;                 // presets
    QGroupBox* Frame4 = nullptr;                 // scale mode
    // Index 1..4 as the working values; 0 unused.
    std::array<QLineEdit*, 5> Text1{};
    QLabel* Label2 = nullptr;                    // S9 level caption, from 30 MHz
    QLabel* Label3 = nullptr;                    // S9 level caption, below 30 MHz
    std::array<QLabel*, 2> Label4{};             // step captions: from 30 MHz (0), below (1)
    // "Relative to receiver sensitivity" (0), "Absolute" (1).
    std::array<QRadioButton*, 2> Option1{};
    // "Velatra default values" (0), "IARU Region 1 standard" (1), "Custom" (2).
    std::array<QRadioButton*, 3> Option2{};
    PictureBox* Picture1 = nullptr;
    // Mark levels: 1..12 below 30 MHz, 21..32 from 30 MHz; 13 and 33 name
    // the bands. Other indexes are null.
    std::array<QLabel*, 34> Label5{};
    QPushButton* Command1 = nullptr;             // OK
    QPushButton* Command2 = nullptr;             // Cancel

private:
    void presetChosen(radiolink::SUnitPreset preset);
    void scaleModeChosen();
    void boxEdited(int index);
    void confirm();
    radiolink::SUnitScaleMode scaleMode() const;
    float& workingValue(int index);
    // Picture1's drawing scale: x from 0.3 to 14, y from 0 (top) to 8.
    QPointF toPixels(double x, double y) const;
    void placeLabel(QLabel* label, double centreX, double top);

    radiolink::SUnitScale m_working;
    bool m_busy = false;   // set while the dialog fills its own boxes
};
