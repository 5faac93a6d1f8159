#pragma once
// "Interference Radio coverage": the wanted transmitter, the interferer and
// the mobile receiver with a net all three share; the antenna of each
// transmitter; the minimum signal, the required S/I or, for simulcast, the
// acceptable delay with each transmitter's take-off time; the three colours,
// the block size and the drawing options. Draw stores them (link pair,
// coverageState(), the network's coverage settings, eight settings keys),
// closes and runs the interference plot.
#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace coverage {

class frmInterference : public QDialog {
    Q_OBJECT
public:
    explicit frmInterference(QWidget* parent = nullptr);

    // What Draw runs once the dialog has closed; the interference plot
    // unless a caller (a test) sets another.
    std::function<void()> runPlot;

    QGroupBox* Frame4 = nullptr;
    std::array<QRadioButton*, 4> Option1{};   // S-Unit, dBm, microvolts, dB microvolts per metre
    QLabel* Label11 = nullptr;
    QLineEdit* Text1 = nullptr;   // minimum signal
    QLabel* Label14 = nullptr;
    QLineEdit* Text2 = nullptr;   // minimum S/I
    QLabel* Label6 = nullptr;
    QLineEdit* Text3 = nullptr;   // draw size
    QCheckBox* Check3 = nullptr;  // time delay
    QLabel* Label8 = nullptr;
    QLineEdit* Text6 = nullptr;   // maximum delay
    std::array<QFrame*, 3> Shape1{};         // met, not met, acceptable delay
    std::array<QPushButton*, 3> Command1{};  // their "Color" buttons
    QLabel* Label19 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label15 = nullptr;

    QGroupBox* Frame2 = nullptr;   // wanted / Tx #1
    QLabel* Label4 = nullptr;
    std::array<QComboBox*, 3> Combo1{};   // wanted, interferer, mobile
    QLabel* Label10 = nullptr;
    QComboBox* Combo4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLabel* Label22 = nullptr;
    QLineEdit* Text10 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* Command4 = nullptr;
    QLabel* Label18 = nullptr;
    QLineEdit* Text7 = nullptr;

    QGroupBox* Frame5 = nullptr;   // interferer / Tx #2
    QLabel* Label9 = nullptr;
    QLabel* Label13 = nullptr;
    QComboBox* Combo5 = nullptr;
    QLabel* Label12 = nullptr;
    QLineEdit* Text5 = nullptr;
    QLabel* Label21 = nullptr;
    QLineEdit* Text9 = nullptr;
    QCheckBox* Check2 = nullptr;
    QPushButton* Command5 = nullptr;
    QLabel* Label20 = nullptr;
    QLineEdit* Text8 = nullptr;

    QGroupBox* Frame6 = nullptr;   // mobile
    QLabel* Label16 = nullptr;
    QLabel* Label7 = nullptr;
    QComboBox* Combo6 = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* Check8 = nullptr;
    QCheckBox* Check6 = nullptr;
    QCheckBox* Check7 = nullptr;
    QCheckBox* Check4 = nullptr;
    QGroupBox* Frame3 = nullptr;
    std::array<QRadioButton*, 2> Option3{};   // all picture, selection

    QPushButton* Command2 = nullptr;   // Draw
    QPushButton* Command3 = nullptr;   // Cancel
    QPushButton* Command6 = nullptr;   // Swap

    // The net of each entry of the net list.
    const std::vector<int>& netMap() const { return m_netMap; }
    std::int32_t swatchColour(int k) const { return m_colours[std::size_t(k)]; }
    void setSwatchColour(int k, std::int32_t colour);

    void draw();
    void swap();

private:
    void chooseUnits();
    void chooseNet();
    void loadAntennaSettings();
    void showAntennaSettings();
    void choosePattern(int frame);
    void showMinimumSignal(int unit);
    void checkMinimumSignal();
    void showTimeDelay();
    void useNetworkAntennas();
    void chooseColour(int k);
    int unitOfFrame(int frame) const;

    std::array<int, 3> m_units{};   // wanted, interferer, mobile; 0 = none
    std::vector<int> m_netMap;
    std::array<std::int32_t, 3> m_colours{};
    int m_signalUnit = 1;
    bool m_filling = false;
};

// Opens the dialog modally over `owner`.
void ShowInterferenceDialog(QWidget* owner);
// Tools > Radio coverage > Interference: over the active picture window when
// it is geo-referenced (Pictype 1 or 2), which becomes CurrentPicture;
// nothing otherwise.
void OpenInterferenceCoverage(QWidget* owner);

} // namespace coverage
